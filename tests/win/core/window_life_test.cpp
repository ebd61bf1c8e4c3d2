// Windows across processes as they come and go: owned windows of another process ending
// with their owner, where activation goes next, a desktop that disappears, idleness, and
// absolute mouse positions. Real processes on a private desktop.
#include "support/absolute_mouse.h"
#include "support/file_text.h"
#include "support/private_desktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using w32test::PrivateDesktop;

struct Peer {
    HWND hwnd = nullptr;
    std::filesystem::path log;
};

Peer start_peer(PrivateDesktop& desktop, const std::string& name, const std::string& mode = "") {
    Peer p;
    p.log = desktop.file(name + ".log");
    std::vector<std::string> args{"Peer" + name, name, p.log.string()};
    if (!mode.empty()) args.push_back(mode);
    desktop.start_app("w32peer", args);
    p.hwnd = desktop.wait_for_window(("Peer" + name).c_str(), name.c_str());
    EXPECT_TRUE(desktop.wait_for_text(p.log, "ready"));
    return p;
}

pid_t pid_of(HWND h) {
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    return static_cast<pid_t>(pid);
}

// Serves this thread's messages until `done` holds or the limit passes.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    MSG m;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST(WindowLife, AnOwnedBoxOfAnotherProcessEndsWhenItsOwnersProcessDies) {
    PrivateDesktop desktop;
    Peer owner = start_peer(desktop, "Owner");
    auto& shower = desktop.start_app("w32_msgbox_program", {"Orphan", "owned elsewhere", "0", "owned-by", "Owner"});
    HWND box = desktop.wait_for_window("#32770", "Orphan");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), owner.hwnd);
    ASSERT_EQ(::kill(pid_of(owner.hwnd), SIGKILL), 0);
    // The box went with its owner, and the thread that showed it left its modal loop.
    EXPECT_TRUE(shower.wait_exit(10s));
    EXPECT_FALSE(IsWindow(box));
    EXPECT_NE(tqtest::read_file(shower.output().string()).find("answer "), std::string::npos);
}

// The windows of the activation cases: two of this process's top-level windows W1 (with a
// child) and W2, a pop-up P owned by W1, and another application's window between them.
struct Scene {
    HWND w1 = nullptr, child = nullptr, w2 = nullptr, popup = nullptr, topmost = nullptr;
    Peer other;
};

// W1 gives the focus to its child when activated, then lets DefWindowProc do its part.
LRESULT CALLBACK scene_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ACTIVATE && LOWORD(wp) != WA_INACTIVE) {
        if (HWND child = GetDlgItem(hwnd, 7)) SetFocus(child);
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

struct ActivationCase {
    const char* name;
    std::function<void(Scene&)> act;
    std::function<HWND(Scene&)> active;  // the window active afterwards
    std::function<HWND(Scene&)> focus;   // where the focus is afterwards (nullptr: not checked)
    std::function<HWND(Scene&)> first;   // first in z-order afterwards (nullptr: not checked)
};

void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }

class Activation : public ::testing::TestWithParam<ActivationCase> {};

TEST_P(Activation, GoesWhereWin32SendsIt) {
    PrivateDesktop desktop;
    WNDCLASS wc{};
    wc.lpfnWndProc = scene_proc;
    wc.lpszClassName = "SceneWindow";
    ASSERT_TRUE(RegisterClass(&wc));
    Scene s;
    s.w1 = CreateWindow("SceneWindow", "W1", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 150, nullptr,
                        nullptr, nullptr, nullptr);
    s.child = CreateWindow("SceneWindow", "child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, s.w1,
                           reinterpret_cast<HMENU>(7), nullptr, nullptr);
    s.w2 = CreateWindow("SceneWindow", "W2", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 200, 150, nullptr,
                        nullptr, nullptr, nullptr);
    s.other = start_peer(desktop, "Other");
    s.popup = CreateWindow("SceneWindow", "P", WS_POPUP | WS_BORDER | WS_VISIBLE, 300, 300, 100, 80, s.w1,
                           nullptr, nullptr, nullptr);
    ASSERT_TRUE(s.w1 && s.child && s.w2 && s.other.hwnd && s.popup);
    GetParam().act(s);
    HWND expected = GetParam().active(s);
    EXPECT_TRUE(pump_until([&] { return GetForegroundWindow() == expected; }))
        << "foreground " << GetForegroundWindow() << ", expected " << expected;
    if (GetParam().focus) {
        HWND focus = GetParam().focus(s);
        EXPECT_TRUE(pump_until([&] { return GetFocus() == focus; })) << "focus " << GetFocus();
    }
    if (GetParam().first) {
        EXPECT_EQ(GetWindow(s.w1, GW_HWNDFIRST), GetParam().first(s));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Activation,
    ::testing::Values(
        // Destroying an active owned window activates its owner, though another
        // application lies between them.
        ActivationCase{"destroyed_owned_window_activates_its_owner",
                       [](Scene& s) {
                           ASSERT_TRUE(SetForegroundWindow(s.popup));
                           ASSERT_TRUE(DestroyWindow(s.popup));
                       },
                       [](Scene& s) { return s.w1; }, [](Scene& s) { return s.child; }, nullptr},
        ActivationCase{"hidden_owned_window_activates_its_owner",
                       [](Scene& s) {
                           ASSERT_TRUE(SetForegroundWindow(s.popup));
                           ShowWindow(s.popup, SW_HIDE);
                       },
                       [](Scene& s) { return s.w1; }, [](Scene& s) { return s.child; }, nullptr},
        // Hiding an unowned active window activates the top of the rest, not the lowest.
        ActivationCase{"hidden_window_hands_over_to_the_topmost_of_the_rest",
                       [](Scene& s) {
                           ShowWindow(s.popup, SW_HIDE);
                           ASSERT_TRUE(SetForegroundWindow(s.w2));
                           ASSERT_TRUE(SetForegroundWindow(s.other.hwnd));
                           ASSERT_TRUE(SetForegroundWindow(s.w1));
                           ShowWindow(s.w1, SW_HIDE);
                       },
                       [](Scene& s) { return s.other.hwnd; }, nullptr, nullptr},
        // The focus a window procedure gives its child on activation stays there.
        ActivationCase{"activation_keeps_the_focus_the_procedure_gave",
                       [](Scene& s) { ASSERT_TRUE(SetForegroundWindow(s.w1)); }, [](Scene& s) { return s.w1; },
                       [](Scene& s) { return s.child; }, nullptr},
        // Raising a window keeps a topmost one above it.
        ActivationCase{"raised_window_stays_below_a_topmost_one",
                       [](Scene& s) {
                           s.topmost = CreateWindowEx(WS_EX_TOPMOST, "SceneWindow", "T", WS_POPUP | WS_VISIBLE, 500,
                                                      10, 50, 50, nullptr, nullptr, nullptr, nullptr);
                           ASSERT_TRUE(SetForegroundWindow(s.w2));
                       },
                       [](Scene& s) { return s.w2; }, nullptr, [](Scene& s) { return s.topmost; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WindowLife, GetMessageReturnsZeroOnEveryCallOnceTheDesktopIsGone) {
    PrivateDesktop desktop;
    Peer peer = start_peer(desktop, "Outliving", "outlive");
    ASSERT_EQ(::kill(desktop.server_pid(), SIGKILL), 0);
    EXPECT_TRUE(desktop.wait_for_line(peer.log, "ended 0 then 0 0 0")) << tqtest::read_file(peer.log.string());
}

TEST(WindowLife, WaitIdleWaitsForABusyApplication) {
    PrivateDesktop desktop;
    Peer busy = start_peer(desktop, "Busy");
    ASSERT_TRUE(PostMessage(busy.hwnd, WM_USER + 11, 0, 0));
    ASSERT_TRUE(desktop.wait_for_text(busy.log, "sleeping"));
    // Busy with a posted message: not idle, so the wait runs out.
    auto busy_wait = desktop.ctl({"wait-idle", "--timeout", "1000"});
    EXPECT_EQ(busy_wait.exit_status, 1) << busy_wait.out << busy_wait.err;
    std::ofstream(busy.log.string() + ".wake").put('\n');
    ASSERT_TRUE(desktop.wait_for_text(busy.log, "awake"));
    // A message sent to it and answered from its wait leaves it waiting.
    SendMessage(busy.hwnd, WM_USER + 12, 0, 0);
    auto idle_wait = desktop.ctl({"wait-idle", "--timeout", "10000"});
    EXPECT_EQ(idle_wait.exit_status, 0) << idle_wait.out << idle_wait.err;
}

TEST(WindowLife, AbsoluteMousePositionsAreNormalizedAcrossTheScreen) {
    PrivateDesktop desktop;
    Peer peer = start_peer(desktop, "Pointer");
    RECT r;
    GetWindowRect(peer.hwnd, &r);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // The middle of the screen, as 32768 on both axes.
    mouse_event(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 32768, 32768, 0, 0);
    POINT cursor{};
    EXPECT_TRUE(pump_until([&] {
        GetCursorPos(&cursor);
        return cursor.x == GetSystemMetrics(SM_CXSCREEN) / 2 && cursor.y == GetSystemMetrics(SM_CYSCREEN) / 2;
    })) << cursor.x << "," << cursor.y;
    w32test::mouse_at(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, at.x, at.y);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    POINT client = at;
    ScreenToClient(peer.hwnd, &client);
    EXPECT_TRUE(desktop.wait_for_line(peer.log, "LBUTTONDOWN " + std::to_string(client.x) + " " +
                                                    std::to_string(client.y)))
        << tqtest::read_file(peer.log.string());
}

}  // namespace
