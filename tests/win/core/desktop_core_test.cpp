// The desktop with real processes: sends between processes that send back, marshalled
// texts, named sections, a desktop-wide hook module, journal playback and record, double
// clicks and task switching.
#include "support/absolute_mouse.h"
#include "support/file_text.h"
#include "support/private_desktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using w32test::PrivateDesktop;

// The test process's own window, for messages sent back to it.
LRESULT CALLBACK test_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_USER + 2) return 41;
    return DefWindowProc(hwnd, msg, wp, lp);
}

HWND make_test_window() {
    WNDCLASS wc{};
    wc.lpfnWndProc = test_proc;
    wc.lpszClassName = "CoreTestWindow";
    RegisterClass(&wc);
    return CreateWindow("CoreTestWindow", "test", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                        nullptr);
}

struct Peer {
    HWND hwnd;
    std::filesystem::path log;
};

Peer start_peer(PrivateDesktop& desktop, const std::string& name, bool dblclk = false,
                std::vector<std::string> extra = {}) {
    auto log = desktop.file(name + ".log");
    std::vector<std::string> args{"Peer" + name, name, log.string()};
    if (dblclk) args.push_back("dblclk");
    args.insert(args.end(), extra.begin(), extra.end());
    desktop.start_app("w32peer", args);
    HWND h = desktop.wait_for_window(("Peer" + name).c_str(), name.c_str());
    EXPECT_NE(h, nullptr) << name;
    // Found as soon as it exists; "ready" says it is shown and active as well.
    EXPECT_TRUE(desktop.wait_for_text(log, "ready")) << name;
    return {h, log};
}

// The lines of a log that `keep` accepts, in order.
std::vector<std::string> log_lines(const std::filesystem::path& log,
                                   const std::function<bool(const std::string&)>& keep) {
    std::vector<std::string> lines;
    std::istringstream text(tqtest::read_file(log.string()));
    for (std::string line; std::getline(text, line);)
        if (keep(line)) lines.push_back(line);
    return lines;
}

// A peer's lines that name key or mouse messages.
std::vector<std::string> events(const std::filesystem::path& log) {
    return log_lines(log, [](const std::string& line) {
        return line.rfind("ready", 0) != 0 && line.find("FOCUS") == std::string::npos &&
               line != "hanging";
    });
}

TEST(DesktopCore, SendAcrossProcessesThatSendsBackCompletes) {
    PrivateDesktop desktop;
    HWND mine = make_test_window();
    ASSERT_NE(mine, nullptr);
    Peer peer = start_peer(desktop, "Nested");
    // The peer answers by sending to this window while this thread waits in SendMessage.
    EXPECT_EQ(SendMessage(peer.hwnd, WM_USER + 1, reinterpret_cast<WPARAM>(mine), 0), 42);
}

TEST(DesktopCore, TextsTravelBetweenProcesses) {
    PrivateDesktop desktop;
    Peer peer = start_peer(desktop, "Texts");
    char text[64] = "untouched";
    EXPECT_EQ(GetWindowText(peer.hwnd, text, sizeof text), 5);
    EXPECT_STREQ(text, "Texts");
    ASSERT_TRUE(SetWindowText(peer.hwnd, "Renamed by the test"));
    EXPECT_EQ(SendMessage(peer.hwnd, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(text)), 7);
    EXPECT_STREQ(text, "Renamed");  // cut to the buffer, terminated
    EXPECT_EQ(GetWindowTextLength(peer.hwnd), 19);
    EXPECT_EQ(FindWindow(nullptr, "Renamed by the test"), peer.hwnd);
    char cls[32];
    GetClassName(peer.hwnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "PeerTexts");
}

TEST(DesktopCore, NamedSectionsAreZeroFilledSharedAndEndWithTheirHolders) {
    PrivateDesktop desktop;
    EXPECT_EQ(OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, "absent"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE a = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 24, "tqshmemmap");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* view = static_cast<uint32_t*>(MapViewOfFile(a, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(view[i], 0u);
    view[2] = 0xC0FFEE;
    HANDLE b = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 24, "tqshmemmap");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    auto* other = static_cast<uint32_t*>(MapViewOfFile(b, FILE_MAP_READ, 0, 0, 0));
    EXPECT_EQ(other[2], 0xC0FFEEu);
    UnmapViewOfFile(other);
    CloseHandle(b);
    // The view still holds the section after its handle is closed.
    CloseHandle(a);
    HANDLE c = OpenFileMapping(FILE_MAP_READ, FALSE, "tqshmemmap");
    EXPECT_NE(c, nullptr);
    CloseHandle(c);
    UnmapViewOfFile(view);
    // Last holder gone: the name is free and a new section starts zero-filled.
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "tqshmemmap"), nullptr);
    HANDLE d = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 24, "tqshmemmap");
    auto* fresh = static_cast<uint32_t*>(MapViewOfFile(d, FILE_MAP_READ, 0, 0, 0));
    EXPECT_EQ(fresh[2], 0u);
    UnmapViewOfFile(fresh);
    CloseHandle(d);
}

TEST(DesktopCore, ANamedSectionLivesWhileAPeerStillHoldsIt) {
    PrivateDesktop desktop;
    HANDLE mine = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, "held-by-two");
    ASSERT_NE(mine, nullptr);
    auto* view = static_cast<uint32_t*>(MapViewOfFile(mine, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    view[3] = 0xBEEF;
    // The peer opens the same section (creating it finds it) and keeps it mapped.
    auto log = desktop.file("Holder.log");
    auto& holder = desktop.start_app("w32peer", {"PeerHolder", "Holder", log.string(), "section", "held-by-two"});
    ASSERT_TRUE(desktop.wait_for_text(log, "ready"));
    UnmapViewOfFile(view);
    CloseHandle(mine);
    // Released here, still held there: the name and the contents stay.
    HANDLE again = OpenFileMapping(FILE_MAP_READ, FALSE, "held-by-two");
    ASSERT_NE(again, nullptr);
    auto* seen = static_cast<uint32_t*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen[3], 0xBEEFu);
    UnmapViewOfFile(seen);
    CloseHandle(again);
    // Its last holder gone, the section ends.
    holder.kill_hard();
    auto deadline = std::chrono::steady_clock::now() + 10s;
    HANDLE left = nullptr;
    while ((left = OpenFileMapping(FILE_MAP_READ, FALSE, "held-by-two")) && std::chrono::steady_clock::now() < deadline) {
        CloseHandle(left);
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(left, nullptr);
}

TEST(DesktopCore, GlobalMessageHookCountsInEveryProcess) {
    PrivateDesktop desktop;
    HANDLE counter = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, "w32-test-hook-count");
    auto* count = static_cast<std::atomic<uint32_t>*>(MapViewOfFile(counter, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(count, nullptr);
    HINSTANCE module = LoadLibrary("w32counthook.dll");
    ASSERT_NE(module, nullptr);
    auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(module, MAKEINTRESOURCE(1))));
    ASSERT_NE(proc, nullptr);
    HHOOK hook = SetWindowsHookEx(WH_GETMESSAGE, proc, module, 0);
    ASSERT_NE(hook, nullptr);
    std::vector<Peer> peers{start_peer(desktop, "One"), start_peer(desktop, "Two"), start_peer(desktop, "Three")};
    for (auto& p : peers)
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(PostMessage(p.hwnd, WM_USER + 7, i, 0));
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (count->load() < 15 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);  // polling a condition with a bound
    EXPECT_EQ(count->load(), 15u);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    // A send-message hook runs in the receiving process, before its window procedure.
    auto sent = reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(module, "CountSent")));
    HHOOK sent_hook = SetWindowsHookEx(WH_CALLWNDPROC, sent, module, 0);
    ASSERT_NE(sent_hook, nullptr);
    for (auto& p : peers) SendMessage(p.hwnd, WM_USER + 8, 0, 0);
    EXPECT_EQ(count[1].load(), 3u);
    EXPECT_TRUE(UnhookWindowsHookEx(sent_hook));
    UnmapViewOfFile(count);
    CloseHandle(counter);
}

// Playback of a queue of events, as a test library plays typed text.
std::vector<EVENTMSG> queue;
size_t next_event = 0;
HHOOK playback = nullptr;
std::atomic<bool> played_all{false};

LRESULT CALLBACK play(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_GETNEXT) {
        *reinterpret_cast<EVENTMSG*>(lp) = queue[next_event];
        return 0;
    }
    if (code == HC_SKIP) {
        if (++next_event == queue.size()) {
            UnhookWindowsHookEx(playback);
            played_all = true;
        }
        return 0;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

void play_and_wait(std::vector<EVENTMSG> events) {
    queue = std::move(events);
    next_event = 0;
    played_all = false;
    playback = SetWindowsHookEx(WH_JOURNALPLAYBACK, play, GetModuleHandle(nullptr), 0);
    ASSERT_NE(playback, nullptr);
    // Playing starts once this thread is back in the library, with the handle stored.
    auto deadline = std::chrono::steady_clock::now() + 20s;
    MSG m;
    while (!played_all && std::chrono::steady_clock::now() < deadline) {
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(played_all);
}

EVENTMSG key(UINT message, BYTE vk, BYTE scan) {
    return EVENTMSG{message, static_cast<UINT>(scan << 8 | vk), 1, GetTickCount(), nullptr};
}

// The key logger's lines for key and character messages.
std::vector<std::string> key_lines(const std::filesystem::path& log) {
    return log_lines(log, [](const std::string& line) {
        return line.rfind("WM_KEY", 0) == 0 || line.rfind("WM_CHAR", 0) == 0 || line.rfind("WM_SYS", 0) == 0;
    });
}

// The key logger started with `log`, in the foreground with the keyboard focus.
void start_focused_key_logger(PrivateDesktop& desktop, const std::filesystem::path& log) {
    desktop.start_app("demokeys", {"/log", log.string()});
    HWND logger = desktop.wait_for_window("DemoKeys", "Key Logger");
    ASSERT_NE(logger, nullptr);
    ASSERT_TRUE(SetForegroundWindow(logger));
    ASSERT_TRUE(desktop.wait_for_text(log, "WM_SETFOCUS"));
}

TEST(DesktopInput, PlaybackTypesTextEnterAndAnAltNumberIntoTheKeyLogger) {
    PrivateDesktop desktop;
    auto log = desktop.file("keys.log");
    ASSERT_NO_FATAL_FAILURE(start_focused_key_logger(desktop, log));
    // "Ab", Enter, and character 13 as Alt with 0, 1, 3 on the keypad.
    play_and_wait({key(WM_KEYDOWN, VK_SHIFT, 42), key(WM_KEYDOWN, 'A', 30), key(WM_KEYUP, 'A', 30),
                   key(WM_KEYUP, VK_SHIFT, 42), key(WM_KEYDOWN, 'B', 48), key(WM_KEYUP, 'B', 48),
                   key(WM_KEYDOWN, VK_RETURN, 28), key(WM_KEYUP, VK_RETURN, 28),
                   key(WM_SYSKEYDOWN, VK_MENU, 56), key(WM_SYSKEYDOWN, VK_NUMPAD0, 82),
                   key(WM_SYSKEYUP, VK_NUMPAD0, 82), key(WM_SYSKEYDOWN, VK_NUMPAD1, 79),
                   key(WM_SYSKEYUP, VK_NUMPAD1, 79), key(WM_SYSKEYDOWN, VK_NUMPAD3, 81),
                   key(WM_SYSKEYUP, VK_NUMPAD3, 81), key(WM_SYSKEYUP, VK_MENU, 56)});
    ASSERT_TRUE(desktop.wait_for_text(log, "WM_SYSKEYUP wParam=0x12 lParam=0xc0380001\nWM_CHAR"));
    // lParam: repeat 1, scan code in bits 16-23, Alt held in bit 29, key-up in bits 30-31.
    std::vector<std::string> expected{
        "WM_KEYDOWN wParam=0x10 lParam=0x002a0001",    "WM_KEYDOWN wParam=0x41 lParam=0x001e0001",
        "WM_CHAR wParam=0x41 lParam=0x001e0001",       "WM_KEYUP wParam=0x41 lParam=0xc01e0001",
        "WM_KEYUP wParam=0x10 lParam=0xc02a0001",      "WM_KEYDOWN wParam=0x42 lParam=0x00300001",
        "WM_CHAR wParam=0x62 lParam=0x00300001",       "WM_KEYUP wParam=0x42 lParam=0xc0300001",
        "WM_KEYDOWN wParam=0x0d lParam=0x001c0001",    "WM_CHAR wParam=0x0d lParam=0x001c0001",
        "WM_KEYUP wParam=0x0d lParam=0xc01c0001",      "WM_SYSKEYDOWN wParam=0x12 lParam=0x20380001",
        "WM_SYSKEYDOWN wParam=0x60 lParam=0x20520001", "WM_SYSKEYUP wParam=0x60 lParam=0xe0520001",
        "WM_SYSKEYDOWN wParam=0x61 lParam=0x204f0001", "WM_SYSKEYUP wParam=0x61 lParam=0xe04f0001",
        "WM_SYSKEYDOWN wParam=0x63 lParam=0x20510001", "WM_SYSKEYUP wParam=0x63 lParam=0xe0510001",
        "WM_SYSKEYUP wParam=0x12 lParam=0xc0380001",   "WM_CHAR wParam=0x0d lParam=0xc0380001"};
    EXPECT_EQ(key_lines(log), expected);
}

std::atomic<int> recorded_keys{0};
std::atomic<int> recorded_played{0};
LRESULT CALLBACK record(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION) {
        auto* e = reinterpret_cast<EVENTMSG*>(lp);
        if ((e->paramL & 0xFF) == 'K') recorded_keys++;
        if ((e->paramL & 0xFF) == 'P') recorded_played++;
        return 0;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST(DesktopInput, RecordHookSeesHardwareKeysButNotPlayedOnes) {
    PrivateDesktop desktop;
    Peer peer = start_peer(desktop, "Record");
    ASSERT_TRUE(SetForegroundWindow(peer.hwnd));
    HHOOK recorder = SetWindowsHookEx(WH_JOURNALRECORD, record, GetModuleHandle(nullptr), 0);
    ASSERT_NE(recorder, nullptr);
    play_and_wait({key(WM_KEYDOWN, 'P', 25), key(WM_KEYUP, 'P', 25)});
    keybd_event('K', 37, 0, 0);
    keybd_event('K', 37, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(desktop.wait_for_text(peer.log, "KEYUP 0x4b"));
    EXPECT_EQ(recorded_keys.load(), 2);
    EXPECT_EQ(recorded_played.load(), 0);
    EXPECT_TRUE(desktop.wait_for_text(peer.log, "KEYUP 0x50"));
    UnhookWindowsHookEx(recorder);
}

EVENTMSG mouse(UINT message, int x, int y, DWORD time) {
    return EVENTMSG{message, static_cast<UINT>(x), static_cast<UINT>(y), time, nullptr};
}

// Clicks at an offset from a starting point and a time; the starting point lies in the
// client area or on the caption.
struct Click {
    int dx = 0, dy = 0;
    DWORD time = 0;
};

struct DoubleClickCase {
    const char* name;
    bool class_takes_double_clicks;
    bool on_caption;
    std::vector<Click> clicks;  // a press and a release each
    std::vector<std::string> expected;
};

void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.name; }

class DoubleClicks : public ::testing::TestWithParam<DoubleClickCase> {};

// A point of the peer's caption, found with the window's own hit test.
POINT caption_point(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    for (int y = r.top; y < r.bottom; ++y) {
        int x = (r.left + r.right) / 2;
        if (SendMessage(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCAPTION) return {x, y};
    }
    return {r.left, r.top};
}

TEST_P(DoubleClicks, ComeWithinTimeAndDistanceAsTheClassAndAreaAllow) {
    const DoubleClickCase& c = GetParam();
    w32test::DesktopOptions options;
    options.double_click_ms = 200;
    PrivateDesktop desktop(options);
    Peer peer = start_peer(desktop, "Clicks", c.class_takes_double_clicks);
    RECT r;
    GetWindowRect(peer.hwnd, &r);
    POINT start = c.on_caption ? caption_point(peer.hwnd) : POINT{r.left + 50, r.top + 60};
    // Played events carry their own times, so the gaps are exact without waiting for them.
    std::vector<EVENTMSG> played;
    for (const Click& k : c.clicks) {
        played.push_back(mouse(WM_LBUTTONDOWN, start.x + k.dx, start.y + k.dy, k.time));
        played.push_back(mouse(WM_LBUTTONUP, start.x + k.dx, start.y + k.dy, k.time + 10));
    }
    play_and_wait(played);
    auto buttons = [&] {
        std::vector<std::string> got;
        for (auto& line : events(peer.log))
            if (line.find("BUTTON") != std::string::npos) got.push_back(line.substr(0, line.find(' ')));
        return got;
    };
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (buttons().size() < c.expected.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(buttons(), c.expected);
}

const std::vector<std::string> kDoubleClicked{"LBUTTONDOWN", "LBUTTONUP", "LBUTTONDBLCLK", "LBUTTONUP"};
const std::vector<std::string> kTwoClicks{"LBUTTONDOWN", "LBUTTONUP", "LBUTTONDOWN", "LBUTTONUP"};

INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleClicks,
    ::testing::Values(
        DoubleClickCase{"within_the_time_and_then_not",
                        true,
                        false,
                        {{0, 0, 1000}, {0, 0, 1150}, {0, 0, 5000}, {0, 0, 5300}},
                        {"LBUTTONDOWN", "LBUTTONUP", "LBUTTONDBLCLK", "LBUTTONUP", "LBUTTONDOWN", "LBUTTONUP",
                         "LBUTTONDOWN", "LBUTTONUP"}},
        // Within half of SM_CXDOUBLECLK by SM_CYDOUBLECLK around the first press, and beyond.
        DoubleClickCase{"within_the_distance", true, false, {{0, 0, 1000}, {2, -2, 1100}}, kDoubleClicked},
        DoubleClickCase{"beyond_the_distance_across", true, false, {{0, 0, 1000}, {3, 0, 1100}}, kTwoClicks},
        DoubleClickCase{"beyond_the_distance_down", true, false, {{0, 0, 1000}, {0, 3, 1100}}, kTwoClicks},
        DoubleClickCase{"client_area_needs_the_class_style", false, false, {{0, 0, 1000}, {0, 0, 1100}},
                        kTwoClicks},
        // Non-client double clicks come whatever the class style.
        DoubleClickCase{"caption_without_the_class_style",
                        false,
                        true,
                        {{0, 0, 1000}, {0, 0, 1100}},
                        {"NCLBUTTONDOWN", "NCLBUTTONUP", "NCLBUTTONDBLCLK", "NCLBUTTONUP"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopInput, AltTabBringsTheOtherApplicationForwardWithTheFocus) {
    PrivateDesktop desktop;
    Peer first = start_peer(desktop, "First");
    Peer second = start_peer(desktop, "Second");
    ASSERT_TRUE(SetForegroundWindow(second.hwnd));
    ASSERT_EQ(GetForegroundWindow(), second.hwnd);
    std::filesystem::resize_file(first.log, 0);
    keybd_event(VK_MENU, 56, 0, 0);
    keybd_event(VK_TAB, 15, 0, 0);
    keybd_event(VK_TAB, 15, KEYEVENTF_KEYUP, 0);
    keybd_event(VK_MENU, 56, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(desktop.wait_for_text(first.log, "SETFOCUS"));
    EXPECT_EQ(GetForegroundWindow(), first.hwnd);
    // Tab itself never reached an application.
    EXPECT_EQ(tqtest::read_file(second.log.string()).find("0x09"), std::string::npos);
}

TEST(DesktopCore, AKilledProcessLeavesNothingHeldAndTheDesktopGoesOn) {
    PrivateDesktop desktop;
    Peer other = start_peer(desktop, "Other");
    Peer doomed = start_peer(desktop, "Doomed", false, {"section", "held-by-doomed"});
    ASSERT_TRUE(desktop.wait_for_text(doomed.log, "ready"));
    HANDLE held = nullptr;
    for (int i = 0; i < 500 && !held; ++i) {  // the section appears just after the window
        held = OpenFileMapping(FILE_MAP_READ, FALSE, "held-by-doomed");
        if (!held) std::this_thread::sleep_for(10ms);
    }
    ASSERT_NE(held, nullptr);
    CloseHandle(held);
    ASSERT_TRUE(SetForegroundWindow(doomed.hwnd));
    SetCapture(doomed.hwnd);  // honoured for another process's window
    ASSERT_EQ(GetCapture(), doomed.hwnd);
    DWORD pid = 0;
    GetWindowThreadProcessId(doomed.hwnd, &pid);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (IsWindow(doomed.hwnd) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(IsWindow(doomed.hwnd));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(OpenFileMapping(FILE_MAP_READ, FALSE, "held-by-doomed"), nullptr);
    // Activation passes to the window that is left, which takes the focus.
    EXPECT_TRUE(desktop.wait_for_text(other.log, "SETFOCUS"));
    EXPECT_EQ(GetForegroundWindow(), other.hwnd);
    char text[16];
    EXPECT_EQ(SendMessage(other.hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 5);
}

TEST(DesktopInput, CaptureSendsTheMouseToItsWindowWherever) {
    PrivateDesktop desktop;
    Peer peer = start_peer(desktop, "Captor");
    SetCapture(peer.hwnd);
    w32test::mouse_at(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, 600, 450);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    ASSERT_TRUE(desktop.wait_for_text(peer.log, "LBUTTONUP"));
    // Client coordinates of a point far outside the window (its client starts near 100,100).
    EXPECT_TRUE(desktop.wait_for_text(peer.log, "LBUTTONDOWN 4"));
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
}

struct SystemKeyCase {
    const char* name;
    std::vector<std::pair<BYTE, bool>> keys;  // key, released
    const char* logged;                        // what the window's top level is told
};

class SystemKeys : public ::testing::TestWithParam<SystemKeyCase> {};

TEST_P(SystemKeys, AskTheTopLevelWindowForTheMenuOrToClose) {
    PrivateDesktop desktop;
    Peer peer = start_peer(desktop, "System");
    ASSERT_TRUE(SetForegroundWindow(peer.hwnd));
    ASSERT_TRUE(desktop.wait_for_text(peer.log, "SETFOCUS"));
    for (auto [vk, up] : GetParam().keys) keybd_event(vk, 0, up ? KEYEVENTF_KEYUP : 0, 0);
    EXPECT_TRUE(desktop.wait_for_text(peer.log, GetParam().logged)) << tqtest::read_file(peer.log.string());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SystemKeys,
    ::testing::Values(
        SystemKeyCase{"alt_alone", {{VK_MENU, false}, {VK_MENU, true}}, "SYSCOMMAND 0xf100 0x0"},
        SystemKeyCase{"alt_space", {{VK_MENU, false}, {VK_SPACE, false}, {VK_SPACE, true}, {VK_MENU, true}},
                      "SYSCOMMAND 0xf100 0x20"},
        SystemKeyCase{"f10", {{VK_F10, false}, {VK_F10, true}}, "SYSCOMMAND 0xf100 0x0"},
        SystemKeyCase{"alt_f4", {{VK_MENU, false}, {VK_F4, false}, {VK_F4, true}, {VK_MENU, true}},
                      "SYSCOMMAND 0xf060 0x0"},
        SystemKeyCase{"ctrl_esc", {{VK_CONTROL, false}, {VK_ESCAPE, false}, {VK_ESCAPE, true}, {VK_CONTROL, true}},
                      "SYSCOMMAND 0xf130 0x0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DesktopInput, APressOnADisabledOwnerBringsItsPopupForward) {
    PrivateDesktop desktop;
    Peer elsewhere = start_peer(desktop, "Elsewhere");  // at (100,100)-(400,300)
    ASSERT_NE(make_test_window(), nullptr);
    HWND owner = CreateWindow("CoreTestWindow", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 320, 200, 120,
                              nullptr, nullptr, nullptr, nullptr);
    HWND popup = CreateWindow("CoreTestWindow", "popup", WS_POPUP | WS_BORDER | WS_VISIBLE, 450, 320, 100, 80,
                              owner, nullptr, nullptr, nullptr);
    ASSERT_TRUE(owner && popup);
    EnableWindow(owner, FALSE);
    ASSERT_TRUE(SetForegroundWindow(elsewhere.hwnd));
    w32test::mouse_at(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, 60, 400);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    MSG m;
    while (GetForegroundWindow() != popup && std::chrono::steady_clock::now() < deadline) {
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(GetForegroundWindow(), popup);
}

TEST(DesktopInput, AHungApplicationDoesNotFreezeTheDesktop) {
    PrivateDesktop desktop;
    Peer hung = start_peer(desktop, "Hung");
    Peer live = start_peer(desktop, "Live");
    ASSERT_TRUE(SetForegroundWindow(hung.hwnd));
    ASSERT_TRUE(PostMessage(hung.hwnd, WM_USER + 10, 0, 0));
    ASSERT_TRUE(desktop.wait_for_text(hung.log, "hanging"));
    keybd_event('X', 45, 0, 0);  // taken by the hung window, never consumed
    keybd_event('X', 45, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(SetForegroundWindow(live.hwnd));
    keybd_event('Y', 21, 0, 0);
    keybd_event('Y', 21, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(desktop.wait_for_text(live.log, "KEYUP 0x59", 20s));
    EXPECT_EQ(GetForegroundWindow(), live.hwnd);
    // The first send it missed marked it hung; the rest of the chain was not waited for.
    std::string notes = desktop.server_log();
    std::size_t missed = 0;
    for (std::size_t at = 0; (at = notes.find("did not answer the desktop in time", at)) != std::string::npos; ++at)
        ++missed;
    EXPECT_EQ(missed, 1u) << notes;
}

// One figure of `w32ctl stats`, or -1 when it is not there.
long stats_figure(PrivateDesktop& desktop, const std::string& name) {
    const std::string stats = desktop.ctl({"stats"}).out;
    auto at = stats.find(name + " ");
    if (at == std::string::npos || (at > 0 && stats[at - 1] != '\n')) return -1;
    return std::stol(stats.substr(at + name.size() + 1));
}

void make_file(const std::filesystem::path& path) { tqtest::write_file(path.string(), ""); }

// A thread that misses a send's time-out counts as hung until it answers: the requests it
// keeps making meanwhile (as one starting up does) do not make the desktop wait for it again.
TEST(DesktopInput, AThreadBusyWithItsOwnRequestsIsWaitedForOnceUntilItAnswers) {
    PrivateDesktop desktop;
    Peer busy = start_peer(desktop, "Busy");
    Peer live = start_peer(desktop, "Live");
    ASSERT_TRUE(PostMessage(busy.hwnd, WM_USER + 14, 0, 0));
    ASSERT_TRUE(desktop.wait_for_text(busy.log, "busy"));
    // Each change of the foreground sends to it; before the next, the desktop has had a
    // request of its since (one more answered).
    auto asked = [&] {
        const std::string text = tqtest::read_file(busy.log.string());
        std::size_t n = 0;
        for (std::size_t at = 0; (at = text.find("asked ", at)) != std::string::npos; ++at) ++n;
        return n;
    };
    auto after_another_request = [&] {
        const std::size_t before = asked();
        EXPECT_TRUE(tqtest::wait_until([&] { return asked() > before + 1; }));
    };
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(SetForegroundWindow(busy.hwnd));
        after_another_request();
        ASSERT_TRUE(SetForegroundWindow(live.hwnd));
        after_another_request();
    }
    EXPECT_EQ(stats_figure(desktop, "sends-unanswered"), 1) << desktop.server_log();
    EXPECT_EQ(stats_figure(desktop, "threads-marked-hung"), 1);
    make_file(busy.log.string() + ".wake");
    EXPECT_TRUE(desktop.wait_for_text(busy.log, "rested"));
}

// A thread in the background that focuses its own window does not take the foreground; when
// it did, threads starting together (each answering its late WM_ACTIVATE with SetFocus)
// passed activation among themselves without end, with a time-out for every busy one.
TEST(DesktopInput, ABackgroundThreadFocusingItsOwnWindowLeavesTheForeground) {
    PrivateDesktop desktop;
    Peer back = start_peer(desktop, "Back");
    Peer front = start_peer(desktop, "Front");
    ASSERT_TRUE(SetForegroundWindow(front.hwnd));
    ASSERT_TRUE(PostMessage(back.hwnd, WM_USER + 15, 0, 0));
    ASSERT_TRUE(desktop.wait_for_text(back.log, "focused itself"));
    EXPECT_EQ(GetForegroundWindow(), front.hwnd);
    // Activated later, it gets the focus then.
    auto focused = [&] {
        const std::string text = tqtest::read_file(back.log.string());
        std::size_t n = 0;
        for (std::size_t at = 0; (at = text.find("SETFOCUS", at)) != std::string::npos; ++at) ++n;
        return n;
    };
    const std::size_t before = focused();
    ASSERT_TRUE(SetForegroundWindow(back.hwnd));
    EXPECT_TRUE(tqtest::wait_until([&] { return focused() > before; }));
}

// A thread that took a key and waits in a send to another thread takes no input until the
// send returns; the desktop does not hold the next events for it (they go on at once, here to
// another window that became the foreground meanwhile).
TEST(DesktopInput, AThreadBlockedInASendDoesNotHoldTheNextKey) {
    PrivateDesktop desktop;
    Peer sleeper = start_peer(desktop, "Sleeper");
    Peer sender = start_peer(desktop, "Sender");
    Peer other = start_peer(desktop, "Other");
    ASSERT_TRUE(SetForegroundWindow(sender.hwnd));
    keybd_event(VK_F9, 67, 0, 0);
    ASSERT_TRUE(desktop.wait_for_text(sleeper.log, "sleeping"));
    keybd_event(VK_F9, 67, KEYEVENTF_KEYUP, 0);
    ASSERT_TRUE(SetForegroundWindow(other.hwnd));
    keybd_event('Z', 44, 0, 0);
    keybd_event('Z', 44, KEYEVENTF_KEYUP, 0);
    EXPECT_TRUE(desktop.wait_for_text(other.log, "KEYUP 0x5a", 20s));
    EXPECT_EQ(stats_figure(desktop, "input-not-taken"), 0) << desktop.server_log();
    make_file(sleeper.log.string() + ".wake");
    EXPECT_TRUE(desktop.wait_for_text(sleeper.log, "awake"));
    EXPECT_TRUE(desktop.wait_for_text(sender.log, "KEYDOWN 0x78"));
}

// Hardware keys typed into the key logger, and the lParam of each message it got.
struct KeyParamCase {
    const char* name;
    std::vector<std::pair<BYTE, bool>> keys;  // key, released
    std::vector<std::string> logged;
};

void PrintTo(const KeyParamCase& c, std::ostream* os) { *os << c.name; }

class KeyParams : public ::testing::TestWithParam<KeyParamCase> {};

TEST_P(KeyParams, CarryRepeatScanAndTransitionBits) {
    PrivateDesktop desktop;
    auto log = desktop.file("keys.log");
    ASSERT_NO_FATAL_FAILURE(start_focused_key_logger(desktop, log));
    for (auto [vk, up] : GetParam().keys) keybd_event(vk, 0, up ? KEYEVENTF_KEYUP : 0, 0);
    ASSERT_TRUE(desktop.wait_for_text(log, GetParam().logged.back()));
    EXPECT_EQ(key_lines(log), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyParams,
    ::testing::Values(
        // An auto-repeated key-down has bit 30 set: the key was down before.
        KeyParamCase{"auto_repeat",
                     {{'A', false}, {'A', false}, {'A', true}},
                     {"WM_KEYDOWN wParam=0x41 lParam=0x001e0001", "WM_CHAR wParam=0x61 lParam=0x001e0001",
                      "WM_KEYDOWN wParam=0x41 lParam=0x401e0001", "WM_CHAR wParam=0x61 lParam=0x401e0001",
                      "WM_KEYUP wParam=0x41 lParam=0xc01e0001"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
