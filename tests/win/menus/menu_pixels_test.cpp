// What menus and message boxes look like, pixel for pixel against reference images: a menu
// bar, an open pop-up under it, and a message box with its icon and buttons.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <thread>

#include "pixels/screen_capture.h"
#include "support/private_desktop.h"

namespace {

using pixels_test::capture;
using pixels_test::compare_with_reference;
using w32test::PrivateDesktop;

// Blocks until the private desktop reports idle within 10 seconds, so a capture does not catch a
// half-drawn window; a failed ASSERT here returns from this helper only.
void settle(PrivateDesktop& desktop) {
    auto idle = desktop.ctl({"wait-idle", "--timeout", "10000"});
    ASSERT_EQ(idle.exit_status, 0) << idle.err;
}

RECT rect_of(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
}

void tap(BYTE vk) {
    keybd_event(vk, 0, 0, 0);
    keybd_event(vk, 0, KEYEVENTF_KEYUP, 0);
}

TEST(MenuPixels, BarAndOpenPopupMatchTheirReferences) {
    PrivateDesktop desktop;
    auto& app = desktop.start_app("w32_menu_app");
    HWND frame = desktop.wait_for_window("MenuTestFrame", "Menu Test");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(desktop.wait_for_text(app.output(), "ready"));
    SetForegroundWindow(frame);
    settle(desktop);
    // An empty string means the capture matched the reference; otherwise it describes the
    // difference.
    std::string difference = compare_with_reference(capture(rect_of(frame)).image, "menu_bar");
    EXPECT_TRUE(difference.empty()) << difference;

    // Alt enters the bar and F opens File, whose pop-up is a window of class #32768.
    tap(VK_MENU);
    tap('F');
    HWND popup = nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!((popup = FindWindow("#32768", nullptr)) && IsWindowVisible(popup)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling a condition with a bound
    ASSERT_NE(popup, nullptr);
    settle(desktop);
    RECT both = rect_of(frame), under = rect_of(popup);
    // The capture covers both the frame and the pop-up hanging below it.
    UnionRect(&both, &both, &under);
    difference = compare_with_reference(capture(both).image, "menu_popup");
    EXPECT_TRUE(difference.empty()) << difference;
    // The first Escape closes the pop-up and the second leaves the bar.
    tap(VK_ESCAPE);
    tap(VK_ESCAPE);
}

TEST(MenuPixels, MessageBoxMatchesItsReference) {
    PrivateDesktop desktop;
    std::atomic<bool> ended{false};
    // MessageBox blocks until the box closes, so it runs on its own thread while this one finds
    // and captures it.
    std::thread runner([&] {
        MessageBox(nullptr, "Save the order before closing?", "Order Entry", MB_YESNOCANCEL | MB_ICONQUESTION);
        ended = true;
    });
    HWND box = desktop.wait_for_window("#32770", "Order Entry");
    ASSERT_NE(box, nullptr);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!IsWindowVisible(box) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling a condition with a bound
    settle(desktop);
    std::string difference = compare_with_reference(capture(rect_of(box)).image, "message_box");
    EXPECT_TRUE(difference.empty()) << difference;
    // Cancel ends the box, so the runner's MessageBox call returns and join can finish.
    PostMessage(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    runner.join();
    EXPECT_TRUE(ended);
}

}  // namespace
