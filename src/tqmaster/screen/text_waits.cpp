// The library's time-out and the waits for a text to appear on the screen or to leave it.
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/screen/text_search.h"
#include "tqmaster/screen/wait_loop.h"

namespace tq::screen {
namespace {

// Polls the screen once a second until the contains-search gives `wanted`; the text is
// searched literally, never used as a format.
short wait_for_text(const char *text, unsigned short seconds, short wanted, int message,
                    short error_number) {
    std::string searched = text ? text : "";
    WaitPlan plan{.limit = WaitLimit::seconds(seconds),
                  .on_expiry = [&] { report_expiry(message, error_number, {searched.c_str()}); }};
    WaitEnd end = wait_until(plan, [&] {
        short found = screen_contains(searched);
        if (found == -1) return Poll::kFailed;
        return found == wanted ? Poll::kMet : Poll::kNotYet;
    });
    return wait_status(end);
}

}  // namespace
}  // namespace tq::screen

extern "C" {

void tqSetTimeOut(unsigned short seconds) {
    tq::LibraryCall call;
    tq::master().waits.timeout_seconds = seconds;
}

unsigned short tqGetTimeOut(void) {
    tq::LibraryCall call;
    return static_cast<unsigned short>(tq::master().waits.timeout_seconds);
}

short tqWaitForScreen(const char *text, unsigned short seconds) {
    tq::LibraryCall call;
    return tq::screen::wait_for_text(text, seconds, 1, 242, 1080);
}

short tqWaitUntilGone(const char *text, unsigned short seconds) {
    tq::LibraryCall call;
    return tq::screen::wait_for_text(text, seconds, 0, 243, 1081);
}

}  // extern "C"
