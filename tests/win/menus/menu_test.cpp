// Menus on a private desktop: their state as any process reads it, failures on dead
// handles, the system menu following its window's state, and the keyboard menu loop of an
// application in another process, watched by a send-message hook.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/absolute_mouse.h"
#include "support/private_desktop.h"

namespace {

using namespace std::chrono_literals;

// One private desktop serves the whole test program and is made on the first call; tests and Frame
// call this before making windows so the windows land on it.
w32test::PrivateDesktop& desktop() {
    static w32test::PrivateDesktop d;
    return d;
}

// keybd_event feeds the desktop's input stream, so the keys go to whichever window has the
// keyboard focus.
void key(BYTE vk, bool down) { keybd_event(vk, 0, down ? 0 : KEYEVENTF_KEYUP, 0); }
void tap(BYTE vk) {
    key(vk, true);
    key(vk, false);
}
// A key with a modifier held (0 for none).
void chord(BYTE modifier, BYTE vk) {
    if (modifier) key(modifier, true);
    tap(vk);
    if (modifier) key(modifier, false);
}

// A visible frame of this thread, destroyed with the object.
struct Frame {
    HWND hwnd = nullptr;
    explicit Frame(DWORD style, HMENU menu = nullptr) {
        desktop();
        // The class is registered once per process, and the result is kept so every later Frame
        // can still check it.
        static bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = "MenuTestOwner";
            return RegisterClass(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        hwnd = CreateWindow("MenuTestOwner", "Owner", style, 20, 20, 300, 200, nullptr, menu, nullptr, nullptr);
    }
    ~Frame() { DestroyWindow(hwnd); }
};

// ---- menu state --------------------------------------------------------------------------

struct Built {
    HMENU bar, file, recent;
};

// Bar: File pop-up at 0, command 2 at 1. File: Open 11, separator, Recent pop-up, disabled Close
// 13. Recent: One 31, grayed and checked Two 32. The bar holds File, which holds Recent.
Built build() {
    Built b{CreateMenu(), CreatePopupMenu(), CreatePopupMenu()};
    AppendMenu(b.recent, MF_STRING, 31, "&One");
    AppendMenu(b.recent, MF_STRING | MF_GRAYED | MF_CHECKED, 32, "&Two");
    AppendMenu(b.file, MF_STRING, 11, "&Open\tCtrl+O");
    AppendMenu(b.file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(b.file, MF_POPUP, reinterpret_cast<UINT_PTR>(b.recent), "&Recent");
    AppendMenu(b.file, MF_STRING | MF_DISABLED, 13, "&Close");
    AppendMenu(b.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(b.file), "&File");
    AppendMenu(b.bar, MF_STRING, 2, "!&Go");
    return b;
}

TEST(MenuState, ReadsFlagsIdsAndTextsByPositionAndNestedCommand) {
    desktop();
    Built b = build();
    struct Case {
        const char* what;
        UINT state;
        UINT expected;
    };
    // Item 32 is found from the bar although it sits in Recent, two pop-ups down. Recent has 2
    // entries, so File's pop-up entry at position 2 reads 2 in its high byte. The bar has 2
    // entries, so position 2 is past its end.
    const Case cases[] = {
        {"grayed and checked, found by command two pop-ups down", GetMenuState(b.bar, 32, MF_BYCOMMAND), 0x000B},
        {"disabled only", GetMenuState(b.file, 13, MF_BYCOMMAND), MF_DISABLED},
        {"a separator", GetMenuState(b.file, 1, MF_BYPOSITION), MF_SEPARATOR},
        {"a pop-up entry: its count in the high byte", GetMenuState(b.file, 2, MF_BYPOSITION), (2u << 8) | MF_POPUP},
        {"a missing command", GetMenuState(b.bar, 99, MF_BYCOMMAND), static_cast<UINT>(-1)},
        {"a position past the end", GetMenuState(b.bar, 2, MF_BYPOSITION), static_cast<UINT>(-1)},
        {"the ID of a pop-up entry", GetMenuItemID(b.file, 2), static_cast<UINT>(-1)},
        {"the ID of a command", GetMenuItemID(b.bar, 1), 2u},
        {"the count", static_cast<UINT>(GetMenuItemCount(b.file)), 4u},
    };
    for (const Case& c : cases) EXPECT_EQ(c.state, c.expected) << c.what;

    char text[8];
    // The text is 12 characters; with 8 bytes of room, 7 are copied and a terminator added, so the
    // call answers 7.
    EXPECT_EQ(GetMenuString(b.file, 11, text, sizeof text, MF_BYCOMMAND), 7);
    EXPECT_STREQ(text, "&Open\tC") << "cut to the buffer, terminated";
    EXPECT_EQ(GetMenuString(b.file, 0, nullptr, 0, MF_BYPOSITION), 12) << "the length without a buffer";
    EXPECT_EQ(GetSubMenu(b.file, 2), b.recent);
    EXPECT_EQ(GetSubMenu(b.file, 0), nullptr);

    // State changes answer the state before. EnableMenuItem answers one of MF_ENABLED,
    // MF_DISABLED and MF_GRAYED, though the state of a grayed item holds both bits.
    struct Enable {
        UINT to, before, state_after;
    };
    // The rows run in order on item 32, which starts grayed, and each row's expected answer is the
    // state the row before left. The third row grays a disabled item and gets MF_DISABLED back;
    // the fourth grays it again and gets MF_GRAYED.
    const Enable enables[] = {
        {MF_ENABLED, MF_GRAYED, 0},
        {MF_DISABLED, MF_ENABLED, MF_DISABLED},
        {MF_GRAYED, MF_DISABLED, MF_GRAYED | MF_DISABLED},
        {MF_GRAYED, MF_GRAYED, MF_GRAYED | MF_DISABLED},
        {MF_ENABLED, MF_GRAYED, 0},
    };
    for (const Enable& e : enables) {
        EXPECT_EQ(EnableMenuItem(b.bar, 32, MF_BYCOMMAND | e.to), e.before) << "to " << e.to;
        EXPECT_EQ(GetMenuState(b.bar, 32, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), e.state_after) << "to " << e.to;
    }
    // The answer is the old check state; afterwards item 32 is enabled and unchecked, so its whole
    // state is 0.
    EXPECT_EQ(CheckMenuItem(b.bar, 32, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    EXPECT_EQ(GetMenuState(b.bar, 32, MF_BYCOMMAND), 0u);
    EXPECT_EQ(EnableMenuItem(b.bar, 99, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));

    // A pop-up may not hold a menu it lies in.
    EXPECT_FALSE(AppendMenu(b.recent, MF_POPUP, reinterpret_cast<UINT_PTR>(b.bar), "Loop"));
    EXPECT_FALSE(AppendMenu(b.recent, MF_POPUP, reinterpret_cast<UINT_PTR>(b.recent), "Self"));

    // Position 2 of File is the Recent entry.
    EXPECT_TRUE(DeleteMenu(b.file, 2, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(b.recent)) << "DeleteMenu destroys the pop-up it removes";
    EXPECT_TRUE(DestroyMenu(b.bar));
    EXPECT_FALSE(IsMenu(b.file)) << "a destroyed menu takes its pop-ups along";
}

TEST(MenuState, DeadHandleGetsTheErrorResult) {
    desktop();
    HMENU dead = CreatePopupMenu();
    ASSERT_TRUE(AppendMenu(dead, MF_STRING, 1, "x"));
    ASSERT_TRUE(DestroyMenu(dead));
    struct Case {
        const char* call;
        bool failed;
    };
    auto failed_with_menu_error = [](bool failed) { return failed && GetLastError() == ERROR_INVALID_MENU_HANDLE; };
    // A braced initializer evaluates its elements in order, so each GetLastError reads the error
    // of the call in its own row. The last three rows check only the failing result, not the error
    // code.
    const Case cases[] = {
        {"GetMenuItemCount", failed_with_menu_error(GetMenuItemCount(dead) == -1)},
        {"GetMenuState", failed_with_menu_error(GetMenuState(dead, 0, MF_BYPOSITION) == static_cast<UINT>(-1))},
        {"GetMenuItemID", failed_with_menu_error(GetMenuItemID(dead, 0) == static_cast<UINT>(-1))},
        {"AppendMenu", failed_with_menu_error(!AppendMenu(dead, MF_STRING, 2, "y"))},
        {"EnableMenuItem", failed_with_menu_error(EnableMenuItem(dead, 1, MF_GRAYED) == static_cast<UINT>(-1))},
        {"DestroyMenu", failed_with_menu_error(!DestroyMenu(dead))},
        {"GetMenuString", failed_with_menu_error(GetMenuString(dead, 1, nullptr, 0, MF_BYCOMMAND) == 0)},
        {"GetSubMenu", GetSubMenu(dead, 0) == nullptr},
        {"IsMenu", !IsMenu(dead)},
        {"TrackPopupMenu", !TrackPopupMenu(dead, 0, 0, 0, 0, GetDesktopWindow(), nullptr)},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.failed) << c.call;

    Frame frame(WS_OVERLAPPEDWINDOW);
    // SetMenu rejects the dead handle too and leaves the same error.
    EXPECT_FALSE(SetMenu(frame.hwnd, dead));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST(MenuState, BarTakesRoomFromTheClientAreaAndDiesWithItsWindow) {
    desktop();
    // Only the bar is kept; File and Recent belong to it.
    HMENU bar = build().bar;
    ASSERT_NE(bar, nullptr);
    HMENU kept = nullptr;
    {
        Frame frame(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        // A child placed at 7, 9 in the client area before the bar is set.
        HWND child = CreateWindow("Static", "x", WS_CHILD | WS_VISIBLE, 7, 9, 20, 10, frame.hwnd, nullptr, nullptr, nullptr);
        RECT before{}, after{};
        GetClientRect(frame.hwnd, &before);
        ASSERT_TRUE(SetMenu(frame.hwnd, bar));
        RECT child_box{};
        GetWindowRect(child, &child_box);
        POINT at{child_box.left, child_box.top};
        ScreenToClient(frame.hwnd, &at);
        EXPECT_EQ(at.x, 7);
        EXPECT_EQ(at.y, 9) << "children keep their place in the client area";
        EXPECT_EQ(GetMenu(frame.hwnd), bar);
        GetClientRect(frame.hwnd, &after);
        // GetClientRect starts at 0, 0, so the drop in bottom is the height lost: one row of
        // SM_CYMENU for this single-line bar.
        EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
        // The handle outlives the scope so the bar can be checked after the Frame's destructor has
        // run.
        kept = bar;
    }
    EXPECT_FALSE(IsMenu(kept)) << "a window's bar is destroyed with the window";
}

// One window state and the enabled or grayed state expected of each listed system command;
// commands not listed are not checked.
struct SystemCase {
    const char* name;
    DWORD style;
    int show;
    std::vector<std::pair<UINT, bool>> enabled;  // command, whether enabled
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const SystemCase& c, std::ostream* os) { *os << c.name; }

class SystemMenu : public ::testing::TestWithParam<SystemCase> {};

TEST_P(SystemMenu, StandardItemsFollowTheWindowsState) {
    const SystemCase& c = GetParam();
    Frame frame(c.style);
    ShowWindow(frame.hwnd, c.show);
    // FALSE asks for the window's own system menu rather than resetting it to the default.
    HMENU system = GetSystemMenu(frame.hwnd, FALSE);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(GetSystemMenu(frame.hwnd, FALSE), system) << "the same handle each time";
    for (auto [command, enabled] : c.enabled) {
        UINT state = GetMenuState(system, command, MF_BYCOMMAND);
        ASSERT_NE(state, static_cast<UINT>(-1)) << std::hex << command;
        // Only the grayed bit decides: an item counts as enabled when MF_GRAYED is clear.
        EXPECT_EQ((state & MF_GRAYED) == 0, enabled) << std::hex << "command 0x" << command;
    }
}

INSTANTIATE_TEST_SUITE_P(
    States, SystemMenu,
    ::testing::Values(
        SystemCase{"normal", WS_OVERLAPPEDWINDOW, SW_SHOWNORMAL,
                   {{SC_RESTORE, false}, {SC_MOVE, true}, {SC_SIZE, true}, {SC_MINIMIZE, true}, {SC_MAXIMIZE, true}, {SC_CLOSE, true}}},
        SystemCase{"maximised", WS_OVERLAPPEDWINDOW, SW_SHOWMAXIMIZED,
                   {{SC_RESTORE, true}, {SC_MOVE, false}, {SC_SIZE, false}, {SC_MAXIMIZE, false}, {SC_CLOSE, true}}},
        SystemCase{"minimised", WS_OVERLAPPEDWINDOW, SW_SHOWMINIMIZED,
                   {{SC_RESTORE, true}, {SC_SIZE, false}, {SC_MINIMIZE, false}, {SC_MAXIMIZE, true}}},
        SystemCase{"dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, SW_SHOWNORMAL,
                   {{SC_RESTORE, false}, {SC_MOVE, true}, {SC_SIZE, false}, {SC_MINIMIZE, false}, {SC_MAXIMIZE, false}}}),
    [](const auto& info) {
        // gtest takes only letters, digits and underscores in parameter names, so spaces become
        // underscores.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(MenuState, NoSystemMenuWithoutTheStyle) {
    Frame frame(WS_POPUP | WS_CAPTION);
    // Without WS_SYSMENU the window has no system menu at all.
    EXPECT_EQ(GetSystemMenu(frame.hwnd, FALSE), nullptr);
}

// TrackPopupMenu runs its own loop in the calling thread: here keys come from a second thread
// once the pop-up shows, right-aligned at the point given.
TEST(TrackPopup, ReturnsTheCommandChosenByKeys) {
    Frame frame(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetForegroundWindow(frame.hwnd);
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 41, "&First");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 42, "&Second");
    RECT shown{};
    // TrackPopupMenu blocks this thread until a choice or a close, so a second thread waits for
    // the pop-up window, notes where it appeared and sends the keys.
    std::thread player([&] {
        HWND popup = nullptr;
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!((popup = FindWindow("#32768", nullptr)) && IsWindowVisible(popup)) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);  // polling a condition with a bound
        if (popup) GetWindowRect(popup, &shown);
        // The pop-up opens with nothing highlighted: the first Down reaches First, the second
        // skips the separator to Second, and Return chooses 42.
        for (BYTE vk : {VK_DOWN, VK_DOWN, VK_RETURN}) chord(0, vk);
    });
    // TPM_RETURNCMD makes the call answer the chosen ID instead of sending WM_COMMAND to the
    // owner; TPM_RIGHTALIGN puts the pop-up's right edge at x 300.
    UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTALIGN | TPM_RETURNCMD, 300, 100, 0, frame.hwnd, nullptr));
    // Joined before the checks because the player thread writes shown.
    player.join();
    EXPECT_EQ(chosen, 42u) << "the separator is passed over";
    EXPECT_EQ(shown.right, 300);
    EXPECT_EQ(shown.top, 100);
    EXPECT_EQ(FindWindow("#32768", nullptr), nullptr) << "the pop-up is gone";
    DestroyMenu(menu);
}

// A key no item claims asks the owner (WM_MENUCHAR), whose answer picks, closes or ignores.
LRESULT menu_char_answer = 0;
LRESULT CALLBACK menu_char_owner(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MENUCHAR) return menu_char_answer;
    return DefWindowProc(hwnd, msg, wp, lp);
}

TEST(TrackPopup, UnclaimedKeyIsAnsweredByTheOwner) {
    desktop();
    WNDCLASS wc{};
    wc.lpfnWndProc = menu_char_owner;
    wc.lpszClassName = "MenuCharOwner";
    ASSERT_TRUE(RegisterClass(&wc));
    HWND owner = CreateWindow("MenuCharOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 200, 100, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    SetForegroundWindow(owner);
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 41, "&First");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 42, "&Second");
    struct Case {
        const char* answer_name;
        LRESULT answer;
        UINT chosen;
    };
    // The low word is a position: 2 is Second, past First and the separator, hence 42. MNC_CLOSE
    // ends the menu with nothing chosen, so the answer is 0.
    const Case cases[] = {{"MNC_EXECUTE the third item", MAKELRESULT(2, MNC_EXECUTE), 42},
                          {"MNC_CLOSE", MAKELRESULT(0, MNC_CLOSE), 0}};
    for (const Case& c : cases) {
        menu_char_answer = c.answer;
        std::thread player([] {
            HWND popup = nullptr;
            auto deadline = std::chrono::steady_clock::now() + 10s;
            while (!((popup = FindWindow("#32768", nullptr)) && IsWindowVisible(popup)) &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(5ms);  // polling a condition with a bound
            // Neither First nor Second has Z as its mnemonic, so the menu asks the owner.
            chord(0, 'Z');
        });
        UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 50, 50, 0, owner, nullptr));
        player.join();
        EXPECT_EQ(chosen, c.chosen) << c.answer_name;
    }
    DestroyMenu(menu);
    DestroyWindow(owner);
}

// ---- the keyboard menu loop of another process ---------------------------------------------

// The application, started with the hook recording; its output tells what it received.
class MenuApp {
  public:
    MenuApp() {
        desktop();
        // The section is made before the hook or the application exist, so the hook in the other
        // process can open it by name. A newly created page-file mapping is zero-filled, so the
        // count starts at 0, and 4096 bytes hold the count and 250 pairs (2004 bytes).
        section_ = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "w32-test-menuselect");
        words_ = static_cast<uint32_t*>(MapViewOfFile(section_, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        HINSTANCE module = LoadLibrary("w32menuselecthook.dll");
        EXPECT_NE(module, nullptr);
        // The cast goes through a plain function pointer type because the type GetProcAddress
        // returns and HOOKPROC differ in signature.
        auto proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(module, "RecordMenuSelect")));
        // Thread 0 with the DLL's module makes the hook desktop-wide, so the DLL is loaded into
        // the application's process and records its WM_MENUSELECT messages there.
        hook_ = SetWindowsHookEx(WH_CALLWNDPROC, proc, module, 0);
        EXPECT_NE(hook_, nullptr);
        app_ = &desktop().start_app("w32_menu_app");
        frame_ = desktop().wait_for_window("MenuTestFrame", "Menu Test");
        EXPECT_TRUE(frame_ && desktop().wait_for_text(app_->output(), "ready"));
        // Keyboard input goes to the foreground window, so the keys the tests send reach the
        // application.
        SetForegroundWindow(frame_);
    }
    ~MenuApp() {
        // Unhooking comes first, so no new records are written while the section is being
        // released.
        if (hook_) UnhookWindowsHookEx(hook_);
        if (words_) UnmapViewOfFile(words_);
        if (section_) CloseHandle(section_);
    }
    HWND frame() const { return frame_; }
    // Waits, through the desktop helper, for the line to appear in the application's output file.
    bool said(const std::string& line) { return desktop().wait_for_line(app_->output(), line); }
    std::string output() const {
        std::ifstream in(app_->output());
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The WM_MENUSELECT messages the hook saw: (wParam, lParam).
    std::vector<std::pair<uint32_t, uint32_t>> selects() const {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // The count is read first, and the hook writes each pair before raising the count, so the
        // first n pairs are complete.
        uint32_t n = std::atomic_ref<uint32_t>(words_[0]).load();
        for (uint32_t i = 0; i < n; ++i) out.emplace_back(words_[1 + 2 * i], words_[2 + 2 * i]);
        return out;
    }

  private:
    HANDLE section_ = nullptr;
    uint32_t* words_ = nullptr;
    HHOOK hook_ = nullptr;
    w32test::AppProcess* app_ = nullptr;
    HWND frame_ = nullptr;
};

// Truncated to 32 bits, as the hook stores lParam, so handles compare equal to the recorded ones.
uint32_t handle(HMENU m) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m)); }

TEST(MenuLoop, ItemThreePopupsDeepChosenByAltLettersAndArrows) {
    MenuApp app;
    ASSERT_NE(app.frame(), nullptr);
    // The application's menus, read from this process.
    HMENU bar = GetMenu(app.frame());
    HMENU file = GetSubMenu(bar, 0);
    // Recent is File's fourth entry, at position 3, after New, Open and a separator.
    HMENU recent = GetSubMenu(file, 3);
    HMENU deeper = GetSubMenu(recent, 0);
    ASSERT_TRUE(bar && file && recent && deeper);
    char text[200];
    ASSERT_EQ(GetMenuString(bar, 1, text, sizeof text, MF_BYPOSITION), 5);
    EXPECT_STREQ(text, "&Edit");

    tap(VK_MENU);
    tap('F');
    // The highlight is readable from here while the pop-up is open.
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Polls until New (101) shows the highlight, which means the File pop-up is open and the loop
    // has caught up with the keys.
    while (!(GetMenuState(file, 101, MF_BYCOMMAND) & MF_HILITE) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);  // polling a condition with a bound
    EXPECT_TRUE(GetMenuState(bar, 0, MF_BYPOSITION) & MF_HILITE);
    EXPECT_TRUE(GetMenuState(file, 101, MF_BYCOMMAND) & MF_HILITE);
    EXPECT_NE(FindWindow("#32768", nullptr), nullptr) << "the pop-up is a window of its own class";

    // R opens Recent, D opens Deeper at Alpha, two Downs reach Gamma 303, and Return chooses it.
    tap('R');
    tap('D');
    tap(VK_DOWN);
    tap(VK_DOWN);
    tap(VK_RETURN);
    ASSERT_TRUE(app.said("command 303")) << app.output();

    using Select = std::pair<uint32_t, uint32_t>;
    // One record per highlight change: pop-up entries report their position with MF_POPUP, and
    // commands report their ID. The last record, a 0xFFFF flag word with no menu, marks the end of
    // the loop.
    const std::vector<Select> expected{
        {MAKELONG(0, MF_POPUP | MF_HILITE), handle(bar)},     // Alt: the first bar entry
        {MAKELONG(101, MF_HILITE), handle(file)},             // F opens File at its first item
        {MAKELONG(3, MF_POPUP | MF_HILITE), handle(file)},    // R: the Recent entry, by position
        {MAKELONG(0, MF_POPUP | MF_HILITE), handle(recent)},  // ... which opens at Deeper
        {MAKELONG(301, MF_HILITE), handle(deeper)},           // D opens Deeper
        {MAKELONG(302, MF_HILITE), handle(deeper)},
        {MAKELONG(303, MF_HILITE), handle(deeper)},
        {MAKELONG(0, 0xFFFF), 0},                              // closed
    };
    EXPECT_EQ(app.selects(), expected);
    EXPECT_FALSE(GetMenuState(bar, 0, MF_BYPOSITION) & MF_HILITE) << "no highlight is left behind";
    EXPECT_FALSE(GetMenuState(deeper, 303, MF_BYCOMMAND) & MF_HILITE);
}

// System-menu selects carry MF_SYSMENU and the very handle GetSystemMenu gives.
TEST(MenuLoop, SystemMenuSelectsCarryTheSystemMenuHandle) {
    MenuApp app;
    ASSERT_NE(app.frame(), nullptr);
    HMENU system = GetSystemMenu(app.frame(), FALSE);
    ASSERT_NE(system, nullptr);
    // Alt+Space opens the system menu and Down goes from Restore to Move. The first Escape backs
    // out to the system box and the second closes the loop.
    chord(VK_MENU, VK_SPACE);
    chord(0, VK_DOWN);
    chord(0, VK_ESCAPE);
    chord(0, VK_ESCAPE);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Nothing is chosen and the application prints nothing for this walk, so the test waits for
    // the five records instead.
    while (app.selects().size() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);  // polling a condition with a bound
    using Select = std::pair<uint32_t, uint32_t>;
    const uint32_t sys = MF_SYSMENU | MF_HILITE;
    const std::vector<Select> expected{
        {MAKELONG(0, MF_POPUP | sys), handle(system)},                        // the system box
        {MAKELONG(SC_RESTORE, MF_GRAYED | MF_DISABLED | sys), handle(system)},  // opened at Restore
        {MAKELONG(SC_MOVE, sys), handle(system)},                             // Down
        {MAKELONG(0, MF_POPUP | sys), handle(system)},                        // Esc: back on the box
        {MAKELONG(0, 0xFFFF), 0},                                             // Esc: closed
    };
    EXPECT_EQ(app.selects(), expected);
}

// The mouse: a press on the bar opens the entry under it, a press on an item chooses it.
TEST(MenuLoop, MousePressesOpenTheBarEntryAndChooseTheItem) {
    MenuApp app;
    ASSERT_NE(app.frame(), nullptr);
    POINT client{0, 0};
    ClientToScreen(app.frame(), &client);
    // Halfway up the bar row just above the client area; 10 pixels in from the left lands on File,
    // the first entry.
    int bar_y = client.y - GetSystemMetrics(SM_CYMENU) / 2;
    w32test::mouse_at(MOUSEEVENTF_MOVE, client.x + 10, bar_y);
    w32test::mouse_at(MOUSEEVENTF_LEFTDOWN, client.x + 10, bar_y);
    w32test::mouse_at(MOUSEEVENTF_LEFTUP, client.x + 10, bar_y);
    HWND popup = nullptr;
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!((popup = FindWindow("#32768", nullptr)) && IsWindowVisible(popup)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);  // polling a condition with a bound
    ASSERT_NE(popup, nullptr) << app.output();
    RECT box{};
    GetWindowRect(popup, &box);
    // A point near the pop-up's top left, on its first item, New (101).
    w32test::mouse_at(MOUSEEVENTF_MOVE, box.left + 20, box.top + 8);
    w32test::mouse_at(MOUSEEVENTF_LEFTDOWN, box.left + 20, box.top + 8);
    w32test::mouse_at(MOUSEEVENTF_LEFTUP, box.left + 20, box.top + 8);
    EXPECT_TRUE(app.said("command 101")) << app.output();
    auto selects = app.selects();
    ASSERT_FALSE(selects.empty());
    // The first record is the bar's File entry, marked as chosen by the mouse.
    EXPECT_EQ(selects.front(), std::make_pair(static_cast<uint32_t>(MAKELONG(0, MF_POPUP | MF_HILITE | MF_MOUSESELECT)),
                                              handle(GetMenu(app.frame()))));
}

struct WalkCase {
    const char* name;
    std::vector<std::pair<BYTE, BYTE>> keys;  // modifier held (0 for none), key
    const char* line;
};
void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class MenuWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(MenuWalk, EndsWithTheCommand) {
    MenuApp app;
    ASSERT_NE(app.frame(), nullptr);
    // Only the application's output is checked, not the selects, so any path that ends in the
    // expected command passes.
    for (auto [modifier, vk] : GetParam().keys) chord(modifier, vk);
    EXPECT_TRUE(app.said(GetParam().line)) << app.output();
}

// In Edit, Cut is grayed and highlighted first, and Copy and Clear both use C: the first C
// highlights Copy and the second Clear. Escape from Recent leaves File open on the Recent entry,
// so Down passes the separator to Exit 109.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuWalk,
    ::testing::Values(
        WalkCase{"alt_letter_opens_the_bar_entry", {{VK_MENU, 'F'}, {0, 'O'}}, "command 102"},
        WalkCase{"equal_mnemonics_take_turns", {{VK_MENU, 'E'}, {0, 'C'}, {0, 'C'}, {0, VK_RETURN}}, "command 203"},
        WalkCase{"grayed_item_is_not_chosen", {{VK_MENU, 'E'}, {0, VK_RETURN}, {0, VK_DOWN}, {0, VK_RETURN}}, "command 202"},
        WalkCase{"right_moves_along_the_bar", {{VK_MENU, 'F'}, {0, VK_RIGHT}, {0, VK_DOWN}, {0, VK_RETURN}}, "command 202"},
        WalkCase{"escape_backs_out_one_level", {{VK_MENU, 'F'}, {0, 'R'}, {0, VK_ESCAPE}, {0, VK_DOWN}, {0, VK_RETURN}}, "command 109"},
        WalkCase{"alt_space_opens_the_system_menu", {{VK_MENU, VK_SPACE}, {0, 'C'}}, "syscommand 0xf060"},
        WalkCase{"accelerator_is_a_command_with_code_1", {{VK_CONTROL, 'N'}}, "accelerator 101"},
        WalkCase{"left_from_the_first_entry_reaches_the_system_menu", {{VK_MENU, 'F'}, {0, VK_LEFT}, {0, 'C'}}, "syscommand 0xf060"}),
    [](const auto& info) { return std::string(info.param.name); });

// A dialog opened from a menu command by keyboard alone, filled in and closed with Enter;
// while it runs, this process finds it and reads what was typed.
TEST(DialogFromMenu, FilledInByKeyboardAndClosedWithEnter) {
    MenuApp app;
    ASSERT_NE(app.frame(), nullptr);
    // Alt+E opens Edit and F chooses Find..., whose command opens the dialog.
    chord(VK_MENU, 'E');
    chord(0, 'F');
    HWND dialog = desktop().wait_for_window("#32770", "Find");
    ASSERT_NE(dialog, nullptr) << app.output();
    // The frame passed to DialogBox is the dialog's owner.
    EXPECT_EQ(GetWindow(dialog, GW_OWNER), app.frame());
    // Keys go where the focus is when they are taken: type once the edit has it.
    ASSERT_TRUE(app.said("find focus")) << app.output();
    // The owner is disabled once the dialog is made, before it shows.
    auto disabled_by = std::chrono::steady_clock::now() + 10s;
    while (IsWindowEnabled(app.frame()) && std::chrono::steady_clock::now() < disabled_by)
        std::this_thread::sleep_for(5ms);  // polling a condition with a bound
    EXPECT_FALSE(IsWindowEnabled(app.frame())) << "the owner is disabled while the dialog runs";
    // keybd_event without Shift types lowercase letters, hence abc below.
    for (BYTE vk : {'A', 'B', 'C'}) chord(0, vk);
    chord(0, VK_TAB);    // to the check box
    chord(0, VK_SPACE);  // checks it
    HWND edit = GetDlgItem(dialog, 100);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    char typed[16] = {};
    // The check box is checked only after the letters, Tab and Space before it were processed, so
    // the edit's text is final once this wait ends.
    while (IsDlgButtonChecked(dialog, 101) != BST_CHECKED && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);  // polling a condition with a bound
    GetWindowText(edit, typed, sizeof typed);
    EXPECT_STREQ(typed, "abc");
    chord(0, VK_RETURN);  // the default button, though the focus is on the check box
    // Find Next prints the edit text and the check box's 1 before the dialog returns 1.
    EXPECT_TRUE(app.said("find abc case 1")) << app.output();
    EXPECT_TRUE(app.said("dialog result 1")) << app.output();
    // Once the dialog closes, the owner is enabled again and the dialog window no longer exists.
    EXPECT_TRUE(IsWindowEnabled(app.frame()));
    EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
