// Typing a command once its prompt stands left of the cursor: at most one test a second,
// as many as the library's time-out has seconds.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/typing.h"
#include "tqmaster/screen/prompt_waits.h"
#include "tqmaster/screen/wait_loop.h"

namespace tq::screen {
namespace {

// A command text is formatted into a buffer of this size; a longer one is cut.
constexpr std::size_t kCommandBuffer = 512;

short wait_for_prompt(const char *prompt) {
    std::string wanted = prompt ? prompt : "";
    WaitPlan plan{
        .limit = WaitLimit::tests(master().waits.timeout_seconds),
        .on_expiry = [&] {
            std::string actual = tqGetTextBeforeCursor();
            report_expiry(215, 1030, {wanted.c_str(), actual.c_str()});
        }};
    WaitEnd end = wait_until(plan, [&] {
        short at_prompt = tqIsTextBeforeCursor(wanted.c_str());
        if (at_prompt == -1) return Poll::kFailed;
        return at_prompt == 1 ? Poll::kMet : Poll::kNotYet;
    });
    return wait_status(end);
}

}  // namespace

short type_at_prompt(const char *prompt, std::string_view command) {
    if (wait_for_prompt(prompt) != 0) return -1;
    return keys::type_literal(command, true);
}

}  // namespace tq::screen

extern "C" {

short tqCmdTypeInt(const char *prompt, unsigned int key) {
    tq::LibraryCall call;
    if (tq::screen::wait_for_prompt(prompt) != 0) return -1;
    return tqTypeInt(key);
}

short tqCmdType(const char *prompt, const char *format, ...) {
    tq::LibraryCall call;
    // Formatted into the command buffer, then typed as it stands.
    char command[tq::screen::kCommandBuffer] = "";
    va_list args;
    va_start(args, format);
    if (format) std::vsnprintf(command, sizeof command, format, args);
    va_end(args);
    return tq::screen::type_at_prompt(prompt, command);
}

}  // extern "C"
