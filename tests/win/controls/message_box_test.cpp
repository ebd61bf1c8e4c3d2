// MessageBox on a private desktop: what each type shows, the owner disabled while the box
// runs, centring, the desktop's record, and the ways the box ends, from another thread of
// the test and from the test while the box belongs to another process.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "control_host.h"

namespace {

using controls_test::desktop;
using controls_test::pump_until;

// One child control of a box as read back from it: window class, control id, window text and style
// bits.
struct Child {
    std::string cls;
    int id;
    std::string text;
    DWORD style;
};

// Lists the box's direct children in sibling order, from GW_CHILD through GW_HWNDNEXT, so the
// buttons can be compared with a case's expected list in order; class names are cut to 31
// characters by the buffer.
std::vector<Child> children_of(HWND box) {
    std::vector<Child> out;
    for (HWND h = GetWindow(box, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char cls[32] = {};
        GetClassName(h, cls, sizeof cls);
        out.push_back({cls, GetDlgCtrlID(h), controls_test::text_of(h),
                       static_cast<DWORD>(GetWindowLong(h, GWL_STYLE))});
    }
    return out;
}

// Pumps this thread's messages until a dialog-class ("#32770") window with this caption exists and
// is visible, then returns the handle last found; callers assert it is not null.
HWND wait_for_box(const char* caption) {
    HWND box = nullptr;
    pump_until([&] { return (box = FindWindow("#32770", caption)) && IsWindowVisible(box); });
    return box;
}

// One box type: the buttons expected in sibling order as (id, text), the id whose style is
// BS_DEFPUSHBUTTON, and what MessageBox returns when WM_CLOSE ends the box.
struct BoxCase {
    const char* name;
    UINT type;
    std::vector<std::pair<int, std::string>> buttons;
    int default_id;
    int close_result;  // 0: closing does nothing
};

// Test names and failure messages show the case by its name.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class MessageBoxTypes : public ::testing::TestWithParam<BoxCase> {};

// The box runs on a second thread of the test; its owner belongs to the first, which keeps
// serving its messages meanwhile.
TEST_P(MessageBoxTypes, ShowsTheButtonsAndEndsAsClosedOrChosen) {
    // The box is given a child of the owner as its parent, so the test also shows that it settles
    // on that child's top-level window.
    const BoxCase& c = GetParam();
    controls_test::ParentWindow owner;
    HWND child = owner.add("Button", "inside", BS_PUSHBUTTON, 1);
    const std::string caption = std::string("Box ") + c.name;
    std::atomic<bool> ended{false};
    int answer = -1;
    // answer is written before ended is set, and is read only after join, so the main thread never
    // reads it while the runner writes it.
    std::thread runner([&] {
        answer = MessageBox(child, "Line one\nline two", caption.c_str(), c.type);
        ended = true;
    });

    HWND box = wait_for_box(caption.c_str());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetWindow(box, GW_OWNER), owner.hwnd()) << "owned by the owner's top-level window";
    // While the box runs, the owner stays disabled; the test checks that it is enabled again after
    // the box ends.
    EXPECT_FALSE(IsWindowEnabled(owner.hwnd()));

    auto children = children_of(box);
    std::vector<std::pair<int, std::string>> buttons;
    int default_id = 0;
    bool has_text = false;
    for (auto& ch : children) {
        if (ch.cls == "Static" && ch.text == "Line one\nline two") has_text = true;
        if (ch.cls != "Button") continue;
        buttons.emplace_back(ch.id, ch.text);
        // The low four style bits hold the button kind; only the button marked BS_DEFPUSHBUTTON
        // counts as the default.
        if ((ch.style & 0x0F) == BS_DEFPUSHBUTTON) default_id = ch.id;
    }
    EXPECT_TRUE(has_text);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(default_id, c.default_id);

    RECT r{};
    GetWindowRect(box, &r);
    // Integer halves of the window and screen edges must agree within one pixel in each axis.
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);

    // Closing first; when that does nothing, the default button's command ends it.
    SendMessage(box, WM_CLOSE, 0, 0);
    // When close_result is nonzero, the WM_CLOSE above has already ended the box; otherwise this
    // command to the default button ends it.
    SendMessage(box, WM_COMMAND, MAKEWPARAM(c.default_id, BN_CLICKED), 0);
    EXPECT_TRUE(pump_until([&] { return ended.load(); }));
    runner.join();
    // For ok_cancel, close_result is IDCANCEL, so the answer is IDCANCEL even though OK is the
    // default; for yes_no_second it is 0, so the answer is IDNO.
    EXPECT_EQ(answer, c.close_result ? c.close_result : c.default_id);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd()));
    // Once the box has ended, its window must be destroyed and its owner enabled again.
    EXPECT_FALSE(IsWindow(box));
}

INSTANTIATE_TEST_SUITE_P(
    Types, MessageBoxTypes,
    ::testing::Values(
        BoxCase{"ok", MB_OK, {{IDOK, "OK"}}, IDOK, IDOK},
        BoxCase{"ok_cancel", MB_OKCANCEL | MB_ICONQUESTION, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDOK, IDCANCEL},
        BoxCase{"yes_no_cancel_second", MB_YESNOCANCEL | MB_DEFBUTTON2,
                {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}, IDNO, IDCANCEL},
        BoxCase{"yes_no_second", MB_YESNO | MB_DEFBUTTON2 | MB_ICONHAND, {{IDYES, "&Yes"}, {IDNO, "&No"}}, IDNO, 0},
        BoxCase{"abort_retry_ignore_third", MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
                {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}, IDIGNORE, 0},
        BoxCase{"retry_cancel", MB_RETRYCANCEL, {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}, IDRETRY, IDCANCEL},
        // A default beyond the buttons falls back to the first.
        BoxCase{"ok_third_default", MB_OK | MB_DEFBUTTON3, {{IDOK, "OK"}}, IDOK, IDOK}),
    [](const auto& info) { return std::string(info.param.name); });

// desktop() runs first so the call happens with the test desktop set up; a type value with no
// matching button set makes MessageBox return 0.
TEST(MessageBox, UnknownTypeFails) {
    desktop();
    EXPECT_EQ(MessageBox(nullptr, "text", "caption", 7), 0);
}

// ---- a box in another process ----------------------------------------------------------

enum class Action { Command, ClickNo, BmClickRetry, Enter, Escape, LetterR, TabSpace, TabEnter };

struct RemoteCase {
    const char* name;
    UINT type;
    Action action;
    int answer;
};

// Test names and failure messages show the case by its name.
void PrintTo(const RemoteCase& c, std::ostream* os) { *os << c.name; }

class RemoteMessageBox : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(RemoteMessageBox, EndsWithTheChosenAnswer) {
    const RemoteCase& c = GetParam();
    const std::string caption = std::string("Remote ") + c.name;
    // The type goes to the program in decimal, which its base-0 strtoul parses; "owner" makes it
    // create its own owner window.
    auto& app = desktop().start_app("w32_msgbox_program",
                                    {caption, "Save the changes?", std::to_string(c.type), "owner"});
    HWND box = wait_for_box(caption.c_str());
    ASSERT_NE(box, nullptr) << "no box from pid " << app.pid();
    // The program titles its owner window "owner of " plus the caption, so the test can find it
    // from this process.
    HWND owner = FindWindow(nullptr, ("owner of " + caption).c_str());
    ASSERT_NE(owner, nullptr);
    EXPECT_FALSE(IsWindowEnabled(owner));
    // The desktop's msgboxes listing must contain one line with the pid, the caption and the text,
    // separated by tabs.
    EXPECT_NE(desktop().ctl({"msgboxes"}).out.find(std::to_string(app.pid()) + "\t" + caption +
                                                   "\tSave the changes?"),
              std::string::npos);

    using namespace controls_test;
    // Each action reaches the box in a different way: a direct WM_COMMAND, a real click at the
    // centre of the No button, BM_CLICK sent to the Retry button, or key taps that go to whichever
    // button has focus.
    switch (c.action) {
    case Action::Command: SendMessage(box, WM_COMMAND, IDYES, 0); break;
    case Action::ClickNo: click_screen(centre_of(GetDlgItem(box, IDNO))); break;
    case Action::BmClickRetry: SendMessage(GetDlgItem(box, IDRETRY), BM_CLICK, 0, 0); break;
    case Action::Enter: tap(VK_RETURN); break;
    case Action::Escape: tap(VK_ESCAPE); break;
    case Action::LetterR: tap('R'); break;
    case Action::TabSpace:
        tap(VK_TAB);
        tap(VK_SPACE);
        break;
    case Action::TabEnter:
        tap(VK_TAB);
        tap(VK_RETURN);
        break;
    }
    // The program's exit code is MessageBox's return value, so it holds the id of the button that
    // ended the box.
    ASSERT_TRUE(app.wait_exit(std::chrono::seconds(10)));
    EXPECT_EQ(app.exit_code(), c.answer);
}

// In tab_space, Tab moves focus from OK to Cancel and Space presses Cancel; escape_only_button
// shows that Escape ends a box whose only button is OK.
INSTANTIATE_TEST_SUITE_P(
    Actions, RemoteMessageBox,
    ::testing::Values(RemoteCase{"command", MB_YESNOCANCEL, Action::Command, IDYES},
                      RemoteCase{"click", MB_YESNO, Action::ClickNo, IDNO},
                      RemoteCase{"bm_click", MB_RETRYCANCEL, Action::BmClickRetry, IDRETRY},
                      RemoteCase{"enter_default", MB_YESNO | MB_DEFBUTTON2, Action::Enter, IDNO},
                      RemoteCase{"escape_cancel", MB_YESNOCANCEL, Action::Escape, IDCANCEL},
                      RemoteCase{"escape_only_button", MB_OK, Action::Escape, IDOK},
                      RemoteCase{"mnemonic", MB_ABORTRETRYIGNORE, Action::LetterR, IDRETRY},
                      RemoteCase{"tab_space", MB_OKCANCEL, Action::TabSpace, IDCANCEL},
                      // Enter presses the focused button, not the default one.
                      RemoteCase{"tab_enter_focused", MB_YESNO, Action::TabEnter, IDNO}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
