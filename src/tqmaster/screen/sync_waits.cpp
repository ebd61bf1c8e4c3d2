// The synchronisation waits: compare the screen (or the defined window) with a stored one,
// a given number of times with a new screen between, until it matches.
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/comparison_flag.h"
#include "tqmaster/screen/defined_window.h"
#include "tqmaster/screen/snap_compare.h"
#include "tqmaster/screen/wait_loop.h"

namespace tq::screen {
namespace {

struct SyncKind {
    bool window;
    short mismatch_error;  // the comparison's "no match yet"
    int expiry_message;
    short expiry_error;
};

constexpr SyncKind kScreenSync{false, 1050, 240, 1082};
constexpr SyncKind kWindowSync{true, 1052, 241, 1083};

short wait_for_sync(const SyncKind &kind, const char *name, short number, bool attributes,
                    short tries) {
    master().reporting.error_number = 0;
    Comparison last;
    bool compared = false;
    WaitPlan plan;
    plan.limit = WaitLimit::tests(tries <= 0 ? 1 : tries);
    plan.interval = std::chrono::milliseconds(1000);
    if (kind.window) {
        plan.on_new_screen = [] {
            copy_defined_window();
            return true;
        };
    }
    plan.on_expiry = [&] {
        // The side-by-side file shows the last screen compared.
        const std::string difference = compared ? write_difference_file(name, number, last) : "";
        // Logged without the screen: the side-by-side file shows it beside the stored one.
        fail_with(kind.expiry_message, kind.expiry_error,
                  {number, name ? name : "", difference.c_str()});
    };
    auto test = [&] {
        Comparison comparison;
        CompareResult result =
            kind.window ? compare_window_step(name, number, false, attributes, comparison)
                        : compare_screen_step(name, number, attributes, comparison);
        if (result == CompareResult::kMatch) return Poll::kMet;
        if (result == CompareResult::kMismatch &&
            master().reporting.error_number == kind.mismatch_error) {
            last = std::move(comparison);
            compared = true;
            return Poll::kNotYet;
        }
        return Poll::kFailed;
    };
    if (wait_until(plan, test) != WaitEnd::kMet) return -1;
    set_comparison_failed(false);
    return 0;
}

}  // namespace
}  // namespace tq::screen

extern "C" {

short tqWaitForSyncScreen(const char *file_name, short screen_number, short attributes,
                          short tries) {
    tq::LibraryCall call;
    return tq::screen::wait_for_sync(tq::screen::kScreenSync, file_name, screen_number,
                                     attributes != 0, tries);
}

short tqWaitForSyncWindow(const char *file_name, short screen_number, short attributes,
                          short tries) {
    tq::LibraryCall call;
    return tq::screen::wait_for_sync(tq::screen::kWindowSync, file_name, screen_number,
                                     attributes != 0, tries);
}

}  // extern "C"
