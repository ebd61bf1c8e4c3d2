// The shared wait loop.
#include "tqmaster/screen/wait_loop.h"

#include "tqmaster.h"
#include "tqmaster/screen/wait_clock.h"

namespace tq::screen {
namespace {

// The two second kinds differ only at the boundary: with amount 2 and a start second of 100,
// kSeconds is reached at second 102 but kPastSeconds only at 103. kTests counts the tests already
// run.
bool limit_reached(const WaitLimit &limit, std::int64_t start_second, std::int64_t tests) {
    switch (limit.kind) {
        case WaitLimit::Kind::kSeconds:
            return wait_clock().now_seconds() >= start_second + limit.amount;
        case WaitLimit::Kind::kPastSeconds:
            return wait_clock().now_seconds() > start_second + limit.amount;
        case WaitLimit::Kind::kTests:
            return tests >= limit.amount;
    }
    // Only a kind outside the three listed gets here, and it ends the wait at once rather than
    // looping.
    return true;
}

}  // namespace

WaitEnd wait_until(const WaitPlan &plan, const std::function<Poll()> &test) {
    const std::int64_t start_second = wait_clock().now_seconds();
    std::int64_t tests = 0;
    auto expire = [&plan] {
        if (plan.on_expiry) plan.on_expiry();
        return WaitEnd::kExpired;
    };
    for (;;) {
        if (plan.limit_before_test && limit_reached(plan.limit, start_second, tests))
            return expire();
        Poll found = test();
        ++tests;
        if (found == Poll::kMet) return WaitEnd::kMet;
        if (found == Poll::kFailed) return WaitEnd::kFailed;
        // With the limit checked only here, a wait whose limit was reached at the start still runs
        // one test.
        if (!plan.limit_before_test && limit_reached(plan.limit, start_second, tests))
            return expire();
        wait_clock().sleep(plan.interval);
        // A non-zero result from the screen fetch ends the wait as failed before the hook or the
        // next test sees the screen.
        if (tqGetScreen() != 0) return WaitEnd::kFailed;
        if (plan.on_new_screen && !plan.on_new_screen()) return WaitEnd::kFailed;
    }
}

}  // namespace tq::screen
