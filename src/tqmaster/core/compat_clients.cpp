// The older API's client functions, which name a slave by its advertised name, and its
// error lines with optional screen and quit.
#include <cstdarg>
#include <string>

#include "tqcompat.h"
#include "tqmaster/core/compat_text.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/old_key_table.h"
#include "tqmaster/core/reporting.h"
#include "text/dbcs.h"

namespace tq::compat {
namespace {

// The registered slave of an advertised name; -1 (after the failure) when there is none.
short client_index(const char *name) {
    // A null or empty name goes straight to MyMasterQuit(1096), and its result is what the caller
    // gets back as the index.
    if (!name || !*name) return MyMasterQuit(1096);
    short index = tqTryToGetFirstSlaveIDUsingName(name);
    // An unknown name reports message 376 with the name under error 1115, and fail_with's result
    // is returned.
    if (index == -1) return fail_with(376, 1115, {name});
    return index;
}

// Makes the named slave current (connected); 0, or -1 after the failure.
short make_current(const char *name) {
    short index = client_index(name);
    // client_index has already reported the failure, so it is passed on without a second message.
    if (index == -1) return -1;
    const auto &slaves = master().slaves;
    // Already current and connected: no switch is made, so the connection is left as it is.
    if (slaves.current == index && slaves.connected) return 0;
    if (tqSwitchSlave(index) != 0) return fail_with(375, 1116, {name});
    return 0;
}

short search_client_screen(const char *name, const std::string &text) {
    if (make_current(name) != 0) return -1;
    // The caller's text is already formatted; passing it through "%s" keeps any '%' in it from
    // being read as a format again.
    return tqScreenContainsString("%s", text.c_str());
}

short log_error_line(const std::string &text, const char *client, int screen_flag,
                     int quit_flag) {
    tqLogError("%s", text.c_str());
    if (screen_flag) {
        // The named client is made current first so the screen shown is that client's; if the
        // switch fails, it is reported and the screen is still shown.
        if (client) make_current(client);
        show_screen_after_error();
    }
    // Quitting comes last, after the line is logged and any screen shown.
    if (quit_flag) tqMasterQuit(1);
    return 0;
}

}  // namespace
}  // namespace tq::compat

using tq::master;

extern "C" {

char *AttachClient(const char *name) {
    tq::LibraryCall call;
    std::string wanted = name ? name : "";
    // Upper-cases a private copy, so the caller's text is not changed; every later lookup uses the
    // upper-cased name.
    tq::text::upper_in_place(wanted.data());
    short index = tqTryToGetFirstSlaveIDUsingName(wanted.c_str());
    if (index == -1) {
        // An unknown name gets one slave locked under it; fewer than one locked reports 371/1113.
        // A second failed lookup after the lock returns null with no further message.
        if (tqLockSlaves(wanted.c_str(), 1, 0) < 1) {
            tq::fail_with(371, 1113, {wanted.c_str()});
            return nullptr;
        }
        index = tqTryToGetFirstSlaveIDUsingName(wanted.c_str());
        if (index == -1) return nullptr;
    }
    // The full name lives in the shared compat state, so the returned pointer stays valid until
    // the next AttachClient writes over it.
    auto &full_name = master().compat.attached_name;
    if (tqGetSlaveName(index, full_name.data()) != 0) return nullptr;
    // Message 372 is logged before the switch and 373 only after the switch succeeds.
    tq::log_library_text(tq::message(372, {full_name.data()}));
    if (tqSwitchSlave(index) != 0) {
        tq::fail_with(374, 1114);
        return nullptr;
    }
    tq::log_library_text(tq::message(373));
    return full_name.data();
}

short DisconnectFromClient(const char *name) {
    tq::LibraryCall call;
    short index = name && *name ? tqTryToGetFirstSlaveIDUsingName(name) : -1;
    // Only the current slave's connection is shut down; an unknown name, or another slave's,
    // returns 0 and does nothing.
    if (index == -1 || index != master().slaves.current) return 0;
    return tqShutDownConnection();
}

char *GetClientScreenText(const char *name) {
    tq::LibraryCall call;
    if (tq::compat::make_current(name) != 0) return nullptr;
    return tqGetScreenText();
}

short ClientScreenContainsPhrase(const char *name, const char *format, ...) {
    tq::LibraryCall call;
    TQ_COMPAT_FORMATTED(text, format, format);
    return tq::compat::search_client_screen(name, text);
}

short ClientScreenContainsString(const char *name, const char *format, ...) {
    tq::LibraryCall call;
    TQ_COMPAT_FORMATTED(text, format, format);
    return tq::compat::search_client_screen(name, text);
}

short ClientType(const char *name, const char *format, ...) {
    tq::LibraryCall call;
    TQ_COMPAT_FORMATTED(text, format, format);
    // A failed switch is reported by make_current, but the typing still goes ahead.
    tq::compat::make_current(name);  // the older API types on whichever slave is current
    return tqType("%s", text.c_str());
}

short ClientTypeKey(const char *name, unsigned int old_key) {
    tq::LibraryCall call;
    tq::compat::make_current(name);
    // Codes above 255 are old key codes mapped through the old key table; 0 to 255 are sent as
    // they stand.
    return tqTypeInt(old_key > 255 ? tq::keys::key_from_old_code(old_key) : old_key);
}

short LogError(const char *format, int unused1, int screen_flag, int unused2, int quit_flag,
               ...) {
    tq::LibraryCall call;
    (void)unused1;
    (void)unused2;
    // The variable arguments follow quit_flag, the last named parameter, so va_start is anchored
    // there and not on the format.
    TQ_COMPAT_FORMATTED(text, format, quit_flag);
    return tq::compat::log_error_line(text, nullptr, screen_flag, quit_flag);
}

short LogClientError(const char *name, const char *format, int unused1, int screen_flag,
                     int unused2, int quit_flag, ...) {
    tq::LibraryCall call;
    (void)unused1;
    (void)unused2;
    TQ_COMPAT_FORMATTED(text, format, quit_flag);
    // Same as LogError, but a requested screen is taken from the named client.
    return tq::compat::log_error_line(text, name, screen_flag, quit_flag);
}

}  // extern "C"
