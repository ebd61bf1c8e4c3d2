// The standard controls' classes are registered in every process on its first connection.
#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"

#include <mutex>

namespace w32::controls {
// Defined with the controls; weak so that the core links on its own.
__attribute__((weak)) void register_standard_classes();
}  // namespace w32::controls

namespace w32::client {

void register_system_classes_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (w32::controls::register_standard_classes) w32::controls::register_standard_classes();
    });
}

void record_message_box(HWND box, const char* caption, const char* text) {
    wire::Writer w(wire::Op::MessageBoxShown);
    w.u32(from_hwnd(box)).str(caption ? caption : "").str(text ? text : "");
    request(w);
}

}  // namespace w32::client
