// The shared wait loop: every wait on a slave's screen tests the screen image, sleeps,
// fetches a new screen and tests again until its test is met or its limit is reached. The
// text and prompt waits, the waits that compare with stored screens and the text-UI waits
// differ only in their test, their poll interval, their limit and their expiry report.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "tqmaster/screen/screen_failure.h"

namespace tq::screen {

// What one test of the screen image found.
enum class Poll { kMet, kNotYet, kFailed };

// How a wait ended: its test was met, its limit was reached (after the expiry report), or a
// test or a screen fetch failed (the error number is theirs).
enum class WaitEnd { kMet, kExpired, kFailed };

struct WaitLimit {
    enum class Kind {
        kSeconds,      // reached when the current second is at or past the start second + amount
        kPastSeconds,  // reached when it is more than amount seconds past the start second
        kTests,        // reached after amount tests (0: before the first)
    };
    Kind kind = Kind::kSeconds;
    std::int64_t amount = 0;

    static WaitLimit seconds(std::int64_t n) { return {Kind::kSeconds, n}; }
    static WaitLimit past_seconds(std::int64_t n) { return {Kind::kPastSeconds, n}; }
    static WaitLimit tests(std::int64_t n) { return {Kind::kTests, n}; }
};

struct WaitPlan {
    WaitLimit limit;
    std::chrono::milliseconds interval{1000};  // slept before each new screen
    // Where the limit is looked at: before every test (a limit reached at the start fails
    // before any test), or only after a test that was not met, before the sleep.
    bool limit_before_test = true;
    // Run on each new screen before it is tested, e.g. to copy the defined window again;
    // false fails the wait.
    std::function<bool()> on_new_screen{};
    // The expiry report (message and error number), run once when the limit is reached.
    std::function<void()> on_expiry{};
};

// Runs the wait. The first test reads the image already held; every later one follows a
// sleep of the plan's interval and a new screen.
WaitEnd wait_until(const WaitPlan &plan, const std::function<Poll()> &test);

// 0 when the wait was met, -1 otherwise: the result of the waits that fail on expiry.
inline short wait_status(WaitEnd end) { return end == WaitEnd::kMet ? 0 : -1; }

// An expiry report: message `number` with its arguments at the level that shows the screen
// in the error log, then the failure with `error_number`.
inline short report_expiry(int number, short error_number, MessageArgs args = {}) {
    return fail_showing_screen(number, error_number, args);
}

}  // namespace tq::screen
