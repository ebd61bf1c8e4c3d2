// GetTickCount and Sleep on the monotonic clock, so that a change of the wall clock never
// makes a time-out end early or late.
#include <errno.h>
#include <sched.h>
#include <time.h>
#include <windows.h>

#include <cstdint>

DWORD GetTickCount(void) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
    return DWORD(ms);  // wraps at 32 bits, as the tick count does after 49.7 days
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();  // gives up the rest of the time slice, as Sleep(0) does
        return;
    }
    if (milliseconds == INFINITE) {
        const timespec hour{3600, 0};
        for (;;) clock_nanosleep(CLOCK_MONOTONIC, 0, &hour, nullptr);
    }
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    // An absolute deadline, so that signals that interrupt the wait do not lengthen it.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}
