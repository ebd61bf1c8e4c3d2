// GetMessage wakes for a message that arrives while it waits even when a sent message's
// handler takes another off the queue meanwhile (the queue's length is then what it was).
#include "support/private_desktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using w32test::PrivateDesktop;

constexpr UINT kPark = WM_USER + 50;    // posted, left in the queue, outside the wait's filter
constexpr UINT kStir = WM_USER + 51;    // sent by another thread while GetMessage waits

LRESULT CALLBACK stir_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kStir) {
        // The key arrives (routed to this window, the focus) before the hardware call returns;
        // then the parked message is taken: one in, one out.
        keybd_event('K', 37, 0, 0);
        MSG parked;
        return PeekMessage(&parked, nullptr, kPark, kPark, PM_REMOVE) ? 1 : 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

long figure(PrivateDesktop& desktop, const std::string& name) {
    const std::string stats = desktop.ctl({"stats"}).out;
    auto at = stats.find(name + " ");
    if (at == std::string::npos || (at > 0 && stats[at - 1] != '\n')) return -1;
    return std::stol(stats.substr(at + name.size() + 1));
}

TEST(QueueWake, AKeyArrivingWhileAHandlerTakesAnotherMessageEndsTheWait) {
    PrivateDesktop desktop;
    WNDCLASS wc{};
    wc.lpfnWndProc = stir_proc;
    wc.lpszClassName = "QueueWakeWindow";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND window = CreateWindow("QueueWakeWindow", "wake", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 80,
                               nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SetForegroundWindow(window));
    SetFocus(window);
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    ASSERT_TRUE(PostMessage(window, kPark, 0, 0));
    // Bounds the wait should the key be missed: it is taken at the latest when this is due.
    SetTimer(window, 1, 5000, nullptr);
    LRESULT stirred = 0;
    std::thread stirrer([&] { stirred = SendMessage(window, kStir, 0, 0); });
    ASSERT_TRUE(GetMessage(&m, nullptr, WM_KEYFIRST, WM_KEYLAST));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('K'));
    // Taking the next message says the key was taken, in time.
    PeekMessage(&m, nullptr, 0, 0, PM_REMOVE);
    stirrer.join();
    EXPECT_EQ(stirred, 1);
    EXPECT_EQ(figure(desktop, "input-not-taken"), 0);
    KillTimer(window, 1);
}

}  // namespace
