// The demonstration form's menus and dialogs, driven by played keys from this process: the
// Find dialog opened from the menu and closed with Enter, a command three pop-ups deep, the
// accelerator, the system-menu item it adds, and its Yes/No/Cancel box found, read and
// answered from here.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <ostream>
#include <string>
#include <vector>

#include "ids.h"
#include "support/private_desktop.h"

namespace {

// Plays one key press or release through keybd_event with scan code 0, so it reaches whichever
// window has the focus.
void key(BYTE vk, bool down) { keybd_event(vk, 0, down ? 0 : KEYEVENTF_KEYUP, 0); }
// A modifier of 0 means none, so {0, 'F'} is a plain tap; otherwise the modifier is held down
// around the key and released last.
void chord(BYTE modifier, BYTE vk) {
    if (modifier) key(modifier, true);
    key(vk, true);
    key(vk, false);
    if (modifier) key(modifier, false);
}
// Plays each pair in order as one chord.
void keys(const std::vector<std::pair<BYTE, BYTE>>& list) {
    for (auto [modifier, vk] : list) chord(modifier, vk);
}

// A window found as soon as it exists may still be getting its children: it is complete
// once shown.
bool wait_shown(HWND h) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!IsWindowVisible(h) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling a condition with a bound
    // Returns the final state, so a window that never shows gives false after the deadline instead
    // of waiting forever.
    return IsWindowVisible(h);
}

// Each test starts its own demoform on a private desktop, logging to a fresh file, and every check
// reads that log or the form's windows from this process.
class DemoForm : public ::testing::Test {
  protected:
    void SetUp() override {
        log_ = desktop_.file("form.log");
        desktop_.start_app("demoform", {"/log", log_.string()});
        frame_ = desktop_.wait_for_window(DEMOFORM_CLASS, DEMOFORM_TITLE);
        ASSERT_NE(frame_, nullptr) << desktop_.server_log();
        // Keys are played only after the form has logged "ready ", so none are sent before it can
        // take them.
        ASSERT_TRUE(desktop_.wait_for_text(log_, "ready "));
        // Played keys go to the foreground window, so the frame is brought forward before any test
        // types.
        SetForegroundWindow(frame_);
    }
    // Waits for the text to show up in the form's log and tells whether it did.
    bool logged(const std::string& text) { return desktop_.wait_for_text(log_, text); }
    w32test::PrivateDesktop desktop_;
    std::filesystem::path log_;
    HWND frame_ = nullptr;
};

TEST_F(DemoForm, FindDialogFromTheMenuFilledInAndClosedWithEnter) {
    // Alt+F opens the File menu and F then picks its Find item.
    keys({{VK_MENU, 'F'}, {0, 'F'}});
    // Typed keys go where the focus is when they are taken: wait for the edit to have it.
    ASSERT_TRUE(logged("WM_COMMAND id=300 code=256 name=EN_SETFOCUS")) << desktop_.server_log();
    // Shift+A, B and C type "Abc"; Alt+C sets the case box (the log shows case=1); Enter presses
    // the default button, so the dialog ends with 1.
    keys({{VK_SHIFT, 'A'}, {0, 'B'}, {0, 'C'}, {VK_MENU, 'C'}, {0, VK_RETURN}});
    EXPECT_TRUE(logged("find text=Abc case=1"));
    EXPECT_TRUE(logged("dialog FIND result=1"));
}

// One walk: a name used as the test's name, the chords to play, and the log line that must follow.
struct Walk {
    const char* name;
    std::vector<std::pair<BYTE, BYTE>> keys;
    const char* logged;
};
// Lets googletest print a Walk by its name in failure messages instead of its raw bytes.
void PrintTo(const Walk& w, std::ostream* os) { *os << w.name; }

class DemoFormWalk : public DemoForm, public ::testing::WithParamInterface<Walk> {};

TEST_P(DemoFormWalk, ReachesTheApplication) {
    keys(GetParam().keys);
    EXPECT_TRUE(logged(GetParam().logged));
}

// Each Walk becomes one test named by its name; menu picks log code=0, the accelerator code=1, and
// the added system-menu item arrives as WM_SYSCOMMAND.
INSTANTIATE_TEST_SUITE_P(
    Menus, DemoFormWalk,
    ::testing::Values(
        Walk{"three_popups_deep", {{VK_MENU, 'F'}, {0, 'O'}, {0, 'V'}, {0, 'Z'}, {0, VK_DOWN}, {0, VK_RETURN}},
             "WM_COMMAND id=211 code=0 name=menu"},
        Walk{"accelerator", {{VK_CONTROL, 'N'}}, "WM_COMMAND id=200 code=1 name=accelerator"},
        Walk{"bar_entry_with_an_exclamation_mark", {{0, VK_MENU}, {0, VK_LEFT}, {0, VK_LEFT}, {0, VK_DOWN}, {0, 'L'}},
             "WM_COMMAND id=241 code=0 name=menu"},
        Walk{"item_the_application_added_to_its_system_menu", {{VK_MENU, VK_SPACE}, {0, 'A'}},
             "WM_SYSCOMMAND cmd=0x0110"}),
    [](const auto& info) { return std::string(info.param.name); });

// The menu belongs to demoform, yet its handle from GetMenu is read here, in the test's process.
TEST_F(DemoForm, MenuStateReadFromAnotherProcess) {
    HMENU bar = GetMenu(frame_);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(GetMenuItemCount(bar), 4);
    EXPECT_EQ(GetMenuState(bar, IDM_UNDO, MF_BYCOMMAND), 0x000Bu) << "grayed and checked";
    char text[200];
    EXPECT_GT(GetMenuString(bar, 3, text, sizeof text, MF_BYPOSITION), 0);
    EXPECT_STREQ(text, "!Go");
    // An entry that opens a pop-up has no command ID, so GetMenuItemID answers -1.
    EXPECT_EQ(GetMenuItemID(bar, 3), static_cast<UINT>(-1)) << "a pop-up entry";
    ASSERT_GT(GetMenuString(GetSystemMenu(frame_, FALSE), IDM_SYS_ABOUT, text, sizeof text, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, "&About Order Entry");
}

TEST_F(DemoForm, AboutBoxWithItsIconIsFoundAndClosedFromAnotherProcess) {
    keys({{VK_MENU, 'H'}, {0, 'A'}});
    // "#32770" is the dialog class, so the About box is found by class and its title.
    HWND about = desktop_.wait_for_window("#32770", DEMOFORM_ABOUT_TITLE);
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(wait_shown(about));
    HWND icon = GetDlgItem(about, IDC_ABOUT_ICON);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(SendMessage(icon, STM_GETICON, 0, 0), 0) << "the module's icon was loaded";
    // Posting returns at once, and the click's effect is checked through the log line instead.
    PostMessage(GetDlgItem(about, IDOK), BM_CLICK, 0, 0);
    EXPECT_TRUE(logged("dialog ABOUT result=1"));
}

TEST_F(DemoForm, ModelessNotesLeaveTheFormUsable) {
    keys({{VK_MENU, 'H'}, {0, 'N'}});
    HWND notes = desktop_.wait_for_window("#32770", DEMOFORM_NOTES_TITLE);
    ASSERT_NE(notes, nullptr);
    ASSERT_TRUE(wait_shown(notes));
    // A modeless dialog leaves its owner enabled, so the accelerator below still reaches the form.
    EXPECT_TRUE(IsWindowEnabled(frame_)) << "a modeless dialog leaves its owner enabled";
    keys({{VK_CONTROL, 'N'}});
    EXPECT_TRUE(logged("WM_COMMAND id=200 code=1 name=accelerator")) << "the form's loop still runs";
    PostMessage(GetDlgItem(notes, IDCANCEL), BM_CLICK, 0, 0);
    // Clicking Cancel destroys the notes window in the form's own process, so this waits up to ten
    // seconds for the handle to stop naming a window.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (IsWindow(notes) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling a condition with a bound
    EXPECT_FALSE(IsWindow(notes));
}

TEST_F(DemoForm, QuestionBoxIsFoundReadAndAnsweredFromAnotherProcess) {
    keys({{VK_MENU, 'H'}, {0, 'Q'}});
    // The question box carries the form's own title, so it is found by the dialog class and
    // DEMOFORM_TITLE.
    HWND box = desktop_.wait_for_window("#32770", DEMOFORM_TITLE);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(wait_shown(box));
    std::vector<std::string> texts;
    HWND no = nullptr;
    // Walks the box's children in order, collecting every text to find the question and keeping
    // the button whose ID is IDNO.
    for (HWND h = GetWindow(box, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char text[64] = {};
        GetWindowText(h, text, sizeof text);
        texts.emplace_back(text);
        if (GetDlgCtrlID(h) == IDNO) no = h;
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Save the order?"), texts.end());
    ASSERT_NE(no, nullptr);
    PostMessage(no, BM_CLICK, 0, 0);
    // 7 is IDNO, so the log shows the box ended through the No button.
    EXPECT_TRUE(logged("msgbox result=7"));
}

}  // namespace
