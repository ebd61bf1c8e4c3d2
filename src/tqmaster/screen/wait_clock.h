// The clock every screen wait reads and the sleep it takes between polls. The library uses
// the wall clock in whole seconds and real sleeps; a test puts its own clock in the master
// state to run long waits without spending their time.
#pragma once

#include <chrono>
#include <cstdint>

namespace tq::screen {

class WaitClock {
  public:
    virtual ~WaitClock() = default;
    // The current wall-clock time in whole seconds.
    virtual std::int64_t now_seconds() = 0;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

// The clock the waits use now: the one a test installed, else the system's.
WaitClock &wait_clock();

}  // namespace tq::screen
