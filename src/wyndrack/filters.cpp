// The desktop-wide hooks that keep the tracking block: two message hooks, loaded into
// every process of the desktop, note the focus window and the menu being selected; the
// journal record hook, in the test's own process, notes a Shift pressed by the user.
#include <windows.h>

#include "wyndrack.h"
#include "wyndrack/library_state.h"
#include "wyndrack/module_handle.h"
#include "wyndrack/tracking_block.h"

namespace wr {
namespace {

// Runs `update` on the block: the test's own mapping, or in another process a mapping
// opened for this one call (nothing happens when no test holds the block).
template <class Update>
void with_block(Update update) {
    if (TrackingBlock* block = library().tracking.block()) return update(*block);
    TrackingMapping mapping;
    if (mapping.open()) update(*mapping.block());
}

void note_message(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS:
        with_block([&](TrackingBlock& b) { b.focus_window = field_from_handle(window); });
        break;
    case WM_MENUSELECT:
        with_block([&](TrackingBlock& b) {
            if (lParam) {
                b.menu_handle = static_cast<uint32_t>(static_cast<uintptr_t>(lParam));
                b.menu_window = field_from_handle(window);
                b.menu_active = 1;
            } else {
                b.menu_handle = 0;
                b.menu_window = 0;
                b.menu_active = 0;
            }
        });
        break;
    case WM_DESTROY:
        with_block([&](TrackingBlock& b) {
            uint32_t expected = field_from_handle(window);
            b.modal_window.compare_exchange_strong(expected, 0);
        });
        break;
    default:
        break;
    }
    (void)wParam;
}

HHOOK& installed(int index) { return library().filter_hooks[static_cast<std::size_t>(index)]; }

}  // namespace
}  // namespace wr

using namespace wr;

extern "C" {

LRESULT GetMessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && lParam) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        note_message(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    }
    return CallNextHookEx(installed(0), code, wParam, lParam);
}

LRESULT SendMessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code >= 0 && lParam) {
        const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        note_message(call->hwnd, call->message, call->wParam, call->lParam);
    }
    return CallNextHookEx(installed(1), code, wParam, lParam);
}

LRESULT RecordFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && lParam) {
        const EVENTMSG* event = reinterpret_cast<const EVENTMSG*>(lParam);
        if (event->message == WM_KEYDOWN && (event->paramL & 0xFF) == VK_SHIFT)
            with_block([](TrackingBlock& b) { b.hot_key = 1; });
    }
    return CallNextHookEx(installed(2), code, wParam, lParam);
}

short InstallFilter(void) {
    LibraryState& lib = library();
    if (!lib.tracking.block() && !lib.tracking.create()) return -1;
    lib.filters_removed = false;
    HINSTANCE module = library_module();
    const struct {
        int type;
        HOOKPROC proc;
    } hooks[] = {{WH_GETMESSAGE, GetMessageFilter},
                 {WH_CALLWNDPROC, SendMessageFilter},
                 {WH_JOURNALRECORD, RecordFilter}};
    for (int i = 0; i < 3; ++i) {
        if (installed(i)) continue;
        installed(i) = SetWindowsHookEx(hooks[i].type, hooks[i].proc, module, 0);
        if (!installed(i)) return -1;
    }
    return 0;
}

void RemoveFilter(void) {
    LibraryState& lib = library();
    if (lib.filters_removed) return;
    lib.filters_removed = true;
    for (int i = 0; i < 3; ++i) {
        if (installed(i)) UnhookWindowsHookEx(installed(i));
        installed(i) = nullptr;
    }
    lib.tracking.release();
}

}  // extern "C"
