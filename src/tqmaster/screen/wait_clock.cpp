// The system's wait clock. Its sleep goes in short steps so that a Ctrl+C during a long
// wait shuts the program down from the waiting thread, as the session's waits do.
#include "tqmaster/screen/wait_clock.h"

#include <algorithm>
#include <ctime>
#include <thread>

#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"

namespace tq::screen {
namespace {

constexpr std::chrono::milliseconds kInterruptCheck{50};

class SystemClock final : public WaitClock {
  public:
    std::int64_t now_seconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }

    void sleep(std::chrono::milliseconds duration) override {
        auto end = std::chrono::steady_clock::now() + duration;
        for (;;) {
            if (interrupt_pending()) quit_on_interrupt();
            auto now = std::chrono::steady_clock::now();
            if (now >= end) return;
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(end - now, kInterruptCheck));
        }
    }
};

}  // namespace

WaitClock &wait_clock() {
    static SystemClock system_clock;
    WaitClock *installed = master().waits.clock;
    return installed ? *installed : system_clock;
}

}  // namespace tq::screen
