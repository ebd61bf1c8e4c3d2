// The process and time functions: the version the programs see, the tick count, Sleep, and
// the per-thread error code and thread id.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

// With W32_VERSION unset, GetVersion reports 3.51; a setting replaces that only when it is exactly
// two dot-separated numbers that each fit a byte, so "x.y", "300.1", "4", "" and "4.0.1" all fall
// back to 3.51.
TEST(Process, VersionAndItsOverride) {
    struct Case {
        std::optional<std::string> setting;
        BYTE major;
        BYTE minor;
    };
    const Case cases[] = {
        {std::nullopt, 3, 51}, {"4.0", 4, 0}, {"3.10", 3, 10}, {"x.y", 3, 51},
        {"300.1", 3, 51},      {"4", 3, 51},  {"", 3, 51},     {"4.0.1", 3, 51},
    };
    // The variable is read on every GetVersion call, so each case sees its own setting; it is
    // removed afterwards so later tests get the default.
    for (const auto &c : cases) {
        if (c.setting)
            setenv("W32_VERSION", c.setting->c_str(), 1);
        else
            unsetenv("W32_VERSION");
        const DWORD version = GetVersion();
        // The major version is the low byte of the low word and the minor the high byte, so "3.10"
        // must come back as 3 and 10.
        EXPECT_EQ(LOBYTE(LOWORD(version)), c.major) << c.setting.value_or("(unset)");
        EXPECT_EQ(HIBYTE(LOWORD(version)), c.minor) << c.setting.value_or("(unset)");
    }
    unsetenv("W32_VERSION");
}

TEST(Process, TickCountFollowsTheMonotonicClock) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds from the monotonic clock, truncated to 32 bits as the tick count is.
    const DWORD expected = DWORD(uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000);
    // GetTickCount runs after the clock was read, so the unsigned difference is small and not
    // negative; the DWORD cast keeps the check right across a 32-bit wrap.
    EXPECT_LE(DWORD(GetTickCount() - expected), 50u);

    const DWORD before = GetTickCount();
    Sleep(30);
    EXPECT_GE(DWORD(GetTickCount() - before), 30u);
}

// The error code and thread id belong to each thread: a new thread starts with ERROR_SUCCESS, and
// its SetLastError leaves this thread's ERROR_ACCESS_DENIED alone.
TEST(Process, ErrorCodeAndThreadIdPerThread) {
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD other_error = 0;
    DWORD other_thread = 0;
    std::thread([&] {
        other_error = GetLastError();
        SetLastError(ERROR_INVALID_PARAMETER);
        other_thread = GetCurrentThreadId();
    }).join();
    EXPECT_EQ(other_error, DWORD(ERROR_SUCCESS));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Thread and process ids are the kernel's own tid and pid.
    EXPECT_EQ(GetCurrentThreadId(), DWORD(gettid()));
    EXPECT_NE(other_thread, GetCurrentThreadId());
    EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
}

TEST(Process, SettingsThatHaveNoEffect) {
    EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS));
    // A known class is accepted and an unrecognised value is refused.
    EXPECT_FALSE(SetPriorityClass(GetCurrentProcess(), 0x12345));
    const UINT before = SetErrorMode(SEM_FAILCRITICALERRORS);
    // SetErrorMode returns the mode it replaces, so the second call gives back the first call's
    // mode and restores the starting one.
    EXPECT_EQ(SetErrorMode(before), UINT(SEM_FAILCRITICALERRORS));
}

}  // namespace
