// Timers of the calling thread: WM_TIMER for a window's timer, the TIMERPROC called through
// DispatchMessage (only for a timer it set), new IDs for timers without a window, and no more
// WM_TIMER once a timer is killed or its window destroyed.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <map>
#include <utility>

#include "support/child_process.h"
#include "support/private_desktop.h"

namespace {

std::map<std::pair<HWND, UINT_PTR>, int> fired;

int fired_count(HWND hwnd, UINT_PTR id) { return fired[std::make_pair(hwnd, id)]; }
std::map<UINT_PTR, int> proc_calls;

LRESULT CALLBACK counting_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        ++fired[{hwnd, wp}];
        return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

void CALLBACK timer_proc(HWND, UINT msg, UINT_PTR id, DWORD) {
    if (msg == WM_TIMER) ++proc_calls[id];
}

void pump() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

bool pump_until(const std::function<bool()>& done) {
    return tqtest::wait_until([&] {
        pump();
        return done();
    });
}

HWND make_window() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = counting_proc;
        wc.lpszClassName = "TimerHost";
        registered = RegisterClass(&wc) != 0;
    }
    return CreateWindow("TimerHost", "timers", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

TEST(Timers, WindowTimersFireUntilKilled) {
    w32test::PrivateDesktop desktop;
    HWND a = make_window();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(SetTimer(a, 7, 5, nullptr), 7u);
    EXPECT_EQ(SetTimer(a, 8, 5, timer_proc), 8u);
    ASSERT_TRUE(pump_until([&] { return fired_count(a, 7) >= 2 && proc_calls[8] >= 2; }));
    EXPECT_EQ(fired_count(a, 8), 0);  // a timer with a procedure goes to the procedure

    EXPECT_TRUE(KillTimer(a, 7));
    EXPECT_FALSE(KillTimer(a, 7));
    int seven = fired_count(a, 7);
    // Another timer firing several times shows time passing without the killed one.
    int eight = proc_calls[8];
    ASSERT_TRUE(pump_until([&] { return proc_calls[8] >= eight + 3; }));
    EXPECT_EQ(fired_count(a, 7), seven);

    // A destroyed window's timers go with it.
    HWND b = make_window();
    SetTimer(b, 9, 5, nullptr);
    ASSERT_TRUE(pump_until([&] { return fired_count(b, 9) >= 1; }));
    DestroyWindow(b);
    int nine = fired_count(b, 9);
    eight = proc_calls[8];
    ASSERT_TRUE(pump_until([&] { return proc_calls[8] >= eight + 3; }));
    EXPECT_EQ(fired_count(b, 9), nine);
    EXPECT_FALSE(KillTimer(b, 9));
    KillTimer(a, 8);
    DestroyWindow(a);
}

TEST(Timers, ThreadTimersGetTheirOwnIds) {
    w32test::PrivateDesktop desktop;
    UINT_PTR first = SetTimer(nullptr, 0, 5, timer_proc);
    UINT_PTR second = SetTimer(nullptr, 0, 5, timer_proc);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    // An ID that names an existing thread timer resets that timer instead of adding one.
    EXPECT_EQ(SetTimer(nullptr, first, 5, timer_proc), first);
    ASSERT_TRUE(pump_until([&] { return proc_calls[first] >= 1 && proc_calls[second] >= 1; }));
    EXPECT_TRUE(KillTimer(nullptr, first));
    EXPECT_TRUE(KillTimer(nullptr, second));
}

// A WM_TIMER that no SetTimer of this thread made has its lParam from whoever posted it: it
// is never called as a procedure.
TEST(Timers, PostedTimerMessageCallsNoProcedure) {
    w32test::PrivateDesktop desktop;
    HWND a = make_window();
    ASSERT_TRUE(PostMessage(a, WM_TIMER, 5, 0x1234));
    ASSERT_TRUE(PostMessage(a, WM_TIMER, 6, reinterpret_cast<LPARAM>(timer_proc)));  // a procedure, but no timer
    pump();
    EXPECT_EQ(proc_calls[6], 0);
    DestroyWindow(a);
}

TEST(Timers, AnotherThreadsWindowIsRefused) {
    w32test::PrivateDesktop desktop;
    auto& peer = desktop.start_app(w32test::program_path("w32peer"),
                                   {"PeerTimer", "Peer", desktop.file("peer.log").string()});
    (void)peer;
    HWND other = desktop.wait_for_window("PeerTimer", "Peer");
    ASSERT_NE(other, nullptr);
    SetLastError(0);
    EXPECT_EQ(SetTimer(other, 1, 5, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(KillTimer(other, 1));
}

}  // namespace
