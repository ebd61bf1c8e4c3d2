// The older API's console functions: screens, modules and protocols under their old names,
// the return-code and screen-hook options, and typing on a console with old key codes.
#include <cstdarg>
#include <cstdio>

#include "tqcompat.h"
#include "tqmaster/core/compat_text.h"
#include "tqmaster/core/console_screens.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/old_key_table.h"
#include "tqmaster/core/reporting.h"

namespace tq::compat {
namespace {

// How many keys the slave looks at a time: all at once, or a few for slow programs.
constexpr int kPeekAll = 0xFFFFF;
// Used for every mode other than 0, including key-by-key.
constexpr int kPeekFew = 20;
// Makes Type send each character as its own TypeKey call.
constexpr short kKeyByKey = 2;

// Only slave types 3 (server console) and 7 accept the console typing functions.
bool on_console() { return console::shows_console_screens(master().slaves.slave_type); }

// Mode 0 lets the slave see all keys at once; any other mode lets it see 20.
short set_peeks(short mode) { return tqSetNumPeeks(mode == 0 ? kPeekAll : kPeekFew); }

}  // namespace
}  // namespace tq::compat

using tq::master;

extern "C" {

short RegisterScreen(const char *screen_name) {
    tq::LibraryCall call;
    return tqSwitchScreen(screen_name);
}

short RegisterScreenAndZVX(const char *screen_name, const char *module_name) {
    tq::LibraryCall call;
    return tqSwitchScreenAndZVX(screen_name, module_name);
}

short LoadZVX(const char *command) {
    tq::LibraryCall call;
    return tqLoadZVX(command);
}

short UnLoadZVX(const char *command) {
    tq::LibraryCall call;
    return tqUnloadZVX(command);
}

short BindProtocol(const char *command) {
    tq::LibraryCall call;
    return tqBindProtocol(command);
}

short UnBindProtocol(const char *command) {
    tq::LibraryCall call;
    return tqUnbindProtocol(command);
}

short RegisterCTestScriptZVX(const char *script) {
    (void)script;
    return 0;
}

short GetReturnCodeOption(void) {
    tq::LibraryCall call;
    // Reads 1 for every error mode except 1, so a mode set by other code also reads as option 1.
    return tqGetErrorMode() != 1 ? 1 : 0;
}

short SetReturnCodeOption(short option) {
    tq::LibraryCall call;
    // Option 1 maps to error mode 3; any other value, including 0, maps to mode 1.
    tqSetErrorMode(option == 1 ? 3 : 1);
    return 0;
}

short SetScreenHook(short install) {
    tq::LibraryCall call;
    return tqInstallScreenHook(install == 1 ? FormityHook : nullptr);
}

short GetScreenHook(void) {
    tq::LibraryCall call;
    // Reports 1 when the hook is installed, and also when it has run before, even if it has since
    // been removed.
    return master().screen.hook == FormityHook || master().formity.hook_ran ? 1 : 0;
}

short TypeKey(short mode, unsigned int old_key) {
    tq::LibraryCall call;
    // The old code is mapped before the console check, so a failed check still returns the
    // 227/1012 result.
    unsigned int key = old_key > 255 ? tq::keys::key_from_old_code(old_key) : old_key;
    if (!tq::compat::on_console()) return tq::fail_with(227, 1012);
    if (tq::compat::set_peeks(mode) != 0) return -1;
    return tqTypeInt(key);
}

short Type(short mode, const char *format, ...) {
    tq::LibraryCall call;
    TQ_COMPAT_FORMATTED(text, format, format);
    if (!tq::compat::on_console()) return tq::fail_with(227, 1012);
    // Each byte is read as unsigned char, so values above 127 are never negative, and TypeKey
    // leaves them unmapped; the first key that fails stops the rest.
    if (mode == tq::compat::kKeyByKey) {
        for (unsigned char c : text)
            if (TypeKey(tq::compat::kKeyByKey, c) != 0) return -1;
        return 0;
    }
    // Other modes send the whole text in one call after the peek count is set.
    if (tq::compat::set_peeks(mode) != 0) return -1;
    return tqType("%s", text.c_str());
}

}  // extern "C"
