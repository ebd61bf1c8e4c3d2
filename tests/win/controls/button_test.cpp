// Buttons and statics on a private desktop: clicks by mouse messages, Space and BM_CLICK,
// the check cycles of the automatic styles, radio groups, double clicks, states, dialog
// codes and hit testing.
#include <gtest/gtest.h>
#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

#include "control_host.h"

namespace {

using controls_test::ParentWindow;

// Both messages go straight to the button's window procedure, so they skip hit testing and the
// input queue. SendMessage returns only after the message is handled, so any BN_CLICKED the button
// sent to the parent is already in received() when mouse_click returns. The default point (4, 4)
// lies inside any control made with add's default 160 by 24 size.
void mouse_click(HWND button, int x = 4, int y = 4) {
    SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// One button style, and the check state expected after each click of a series. The length of
// checks_after_clicks sets how many clicks the test makes.
struct ClickCase {
    const char* name;
    DWORD style;
    std::vector<LRESULT> checks_after_clicks;  // BM_GETCHECK after each click
};

// Test names and failure messages show the case by its name.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

// Carries no state. Each case builds its own parent window, so every case starts with an empty
// notification list.
class ButtonClicks : public ::testing::TestWithParam<ClickCase> {};

// Each click sends one BN_CLICKED, and the parent already reads the new check state in it.
TEST_P(ButtonClicks, CheckCycleAndOneNotificationPerClick) {
    ParentWindow parent;
    HWND button = parent.add("Button", "b", GetParam().style, 101);
    ASSERT_NE(button, nullptr);
    // After each click the test asserts that received() has exactly i + 1 entries. This proves one
    // notification per click, not just at least one.
    for (std::size_t i = 0; i < GetParam().checks_after_clicks.size(); ++i) {
        mouse_click(button);
        LRESULT expected = GetParam().checks_after_clicks[i];
        EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), expected) << "after click " << i + 1;
        ASSERT_EQ(parent.received().size(), i + 1);
        const auto& n = parent.received().back();
        EXPECT_EQ(n.id, 101);
        EXPECT_EQ(n.code, BN_CLICKED);
        // n.check was read with BM_GETCHECK while the parent handled WM_COMMAND. If it equals the
        // later BM_GETCHECK, the button set its new state before it notified.
        EXPECT_EQ(n.check, expected) << "state seen by the parent at click " << i + 1;
    }
}

// The lambda names each case, so a failure reads like
// Styles/ButtonClicks.CheckCycleAndOneNotificationPerClick/auto_three_state. That case walks 0 → 1
// → 2 → 0 → 1: unchecked, checked, indeterminate, unchecked, checked. The auto radio stays at 1 on
// its second click, so clicking a checked radio button does not uncheck it.
INSTANTIATE_TEST_SUITE_P(
    Styles, ButtonClicks,
    ::testing::Values(ClickCase{"push", BS_PUSHBUTTON, {0, 0}},
                      ClickCase{"default_push", BS_DEFPUSHBUTTON, {0, 0}},
                      // The plain styles leave their state to the application.
                      ClickCase{"check_box", BS_CHECKBOX, {0, 0}},
                      ClickCase{"three_state", BS_3STATE, {0, 0}},
                      ClickCase{"radio", BS_RADIOBUTTON, {0, 0}},
                      ClickCase{"auto_check_box", BS_AUTOCHECKBOX, {1, 0, 1}},
                      ClickCase{"auto_three_state", BS_AUTO3STATE, {1, 2, 0, 1}},
                      ClickCase{"auto_radio", BS_AUTORADIOBUTTON, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The button is 80 pixels wide, so client x = 200 lies outside it. The press takes capture, focus
// and the pushed look. The move off the button drops the pushed look. The release out there frees
// the capture, sends nothing and leaves the check box unchecked.
TEST(Button, PressTakesTheCaptureAndReleaseOutsideIsNoClick) {
    ParentWindow parent;
    HWND button = parent.add("Button", "b", BS_AUTOCHECKBOX, 102, 10, 10, 80, 24);
    SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(GetCapture(), button);
    EXPECT_TRUE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(GetFocus(), button);
    // Dragged off the button: no longer shown pushed.
    SendMessage(button, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
    EXPECT_FALSE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_TRUE(parent.received().empty());
    EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

// In a key message's lParam, bit 30 (0x40000000) says the key was already down, which marks a
// repeat. Bits 30 and 31 together (0xC0000000) mark a release. The repeated WM_KEYDOWN must
// neither notify nor start a second click.
TEST(Button, SpaceDownAndUpIsOneClickEvenWithKeyRepeat) {
    ParentWindow parent;
    HWND button = parent.add("Button", "b", BS_PUSHBUTTON, 103);
    SendMessage(button, WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(button, WM_KEYDOWN, VK_SPACE, 0x40000000);  // auto-repeat
    EXPECT_TRUE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_TRUE(parent.received().empty());
    SendMessage(button, WM_KEYUP, VK_SPACE, 0xC0000000);
    EXPECT_EQ(parent.codes_from(button), std::vector<int>{BN_CLICKED});
    // A release without a press, and a press ended by losing the focus, are no clicks.
    SendMessage(button, WM_KEYUP, VK_SPACE, 0xC0000000);
    SendMessage(button, WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(button, WM_KILLFOCUS, 0, 0);
    SendMessage(button, WM_KEYUP, VK_SPACE, 0xC0000000);
    EXPECT_EQ(parent.codes_from(button), std::vector<int>{BN_CLICKED});
}

TEST(Button, BmClickClicks) {
    ParentWindow parent;
    HWND button = parent.add("Button", "b", BS_AUTOCHECKBOX, 104);
    // BM_CLICK acts like a real click: the automatic check box goes from unchecked to checked, and
    // the parent hears one BN_CLICKED.
    SendMessage(button, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(parent.codes_from(button), std::vector<int>{BN_CLICKED});
}

// The codes the parent expects from the four messages. In every case the first press and release
// give BN_CLICKED. The double click and release then give either a second BN_CLICKED or
// BN_DOUBLECLICKED.
struct DoubleClickCase {
    const char* name;
    DWORD style;
    std::vector<int> codes;  // for down, up, double click, up
};

// Test names and failure messages show the case by its name.
void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << c.name; }

class ButtonDoubleClicks : public ::testing::TestWithParam<DoubleClickCase> {};

TEST_P(ButtonDoubleClicks, Notifications) {
    ParentWindow parent;
    HWND button = parent.add("Button", "b", GetParam().style, 105);
    // WM_LBUTTONDBLCLK stands where the second WM_LBUTTONDOWN of a double click would be.
    SendMessage(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    SendMessage(button, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    EXPECT_EQ(parent.codes_from(button), GetParam().codes);
}

// Push buttons and automatic check boxes treat the double click as one more click. Radio,
// automatic radio, user and owner-draw buttons report BN_DOUBLECLICKED instead.
INSTANTIATE_TEST_SUITE_P(
    Styles, ButtonDoubleClicks,
    ::testing::Values(DoubleClickCase{"push", BS_PUSHBUTTON, {BN_CLICKED, BN_CLICKED}},
                      DoubleClickCase{"check_box", BS_AUTOCHECKBOX, {BN_CLICKED, BN_CLICKED}},
                      DoubleClickCase{"radio", BS_RADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
                      DoubleClickCase{"auto_radio", BS_AUTORADIOBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
                      DoubleClickCase{"user", BS_USERBUTTON, {BN_CLICKED, BN_DOUBLECLICKED}},
                      DoubleClickCase{"owner_draw", BS_OWNERDRAW, {BN_CLICKED, BN_DOUBLECLICKED}}),
    [](const auto& info) { return std::string(info.param.name); });

// Two groups of automatic radio buttons: a click checks its button and unchecks the others
// of its own group only. A check box inside the group is left alone.
TEST(Button, AutoRadioUnchecksItsGroupOnly) {
    // Controls are created in this order and stacked from top to bottom. The first group runs from
    // a (WS_GROUP) through b, box and c. The second group starts at d and holds e. The test relies
    // on groups following this creation order.
    ParentWindow parent;
    HWND a = parent.add("Button", "a", BS_AUTORADIOBUTTON | WS_GROUP, 201, 10, 10);
    HWND b = parent.add("Button", "b", BS_AUTORADIOBUTTON, 202, 10, 40);
    HWND box = parent.add("Button", "x", BS_AUTOCHECKBOX, 203, 10, 70);
    HWND c = parent.add("Button", "c", BS_AUTORADIOBUTTON, 204, 10, 100);
    HWND d = parent.add("Button", "d", BS_AUTORADIOBUTTON | WS_GROUP, 205, 10, 130);
    HWND e = parent.add("Button", "e", BS_AUTORADIOBUTTON, 206, 10, 160);
    // At the start a and d, one in each group, are checked. box is checked too, so the test can
    // show that radio clicks leave it alone.
    for (HWND h : {a, box, d}) SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);

    // Clicking c unchecks a but leaves box and the other group's d as they were: {0, 0, 1, 1, 1,
    // 0}.
    mouse_click(c);
    // Reads the states in creation order, so each vector position matches one control.
    auto checks = [&] {
        std::vector<LRESULT> v;
        for (HWND h : {a, b, box, c, d, e}) v.push_back(SendMessage(h, BM_GETCHECK, 0, 0));
        return v;
    };
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 0, 1, 1, 1, 0}));
    // Clicking e unchecks only d. c in the first group stays checked.
    mouse_click(e);
    EXPECT_EQ(checks(), (std::vector<LRESULT>{0, 0, 1, 1, 0, 1}));
    // Clicking a unchecks c, the last checked radio button of the first group.
    mouse_click(a);
    EXPECT_EQ(checks(), (std::vector<LRESULT>{1, 0, 1, 0, 0, 1}));
}

TEST(Button, StatesAndSetCheck) {
    ParentWindow parent;
    HWND push = parent.add("Button", "p", BS_PUSHBUTTON, 301, 10, 10);
    HWND three = parent.add("Button", "t", BS_3STATE, 302, 10, 40);
    HWND two = parent.add("Button", "c", BS_CHECKBOX, 303, 10, 70);

    // A push button keeps no check state, so BM_SETCHECK has no effect on it.
    SendMessage(push, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
    // A two-state check box cannot hold BST_INDETERMINATE. The test expects it to report
    // BST_CHECKED instead.
    SendMessage(two, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), BST_CHECKED);

    // BM_SETSTATE sets and clears only the pushed look. Clearing it again before SetFocus means
    // the next BM_GETSTATE equals BST_FOCUS exactly.
    SendMessage(push, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0), BST_PUSHED);
    SendMessage(push, BM_SETSTATE, FALSE, 0);
    SetFocus(push);
    EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0), BST_FOCUS);
    // Moving the focus takes BST_FOCUS from the push button. The three-state box's BM_GETSTATE
    // carries its check value BST_INDETERMINATE in the low bits, together with BST_FOCUS.
    SetFocus(three);
    EXPECT_EQ(SendMessage(push, BM_GETSTATE, 0, 0), 0);
    EXPECT_EQ(SendMessage(three, BM_GETSTATE, 0, 0), BST_INDETERMINATE | BST_FOCUS);
}

// One button style and the WM_GETDLGCODE answer expected for it.
struct DialogCodeCase {
    DWORD style;
    LRESULT code;
};

TEST(Button, DialogCodesFollowTheStyleAndBmSetStyle) {
    ParentWindow parent;
    const DialogCodeCase cases[] = {
        {BS_PUSHBUTTON, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
        {BS_DEFPUSHBUTTON, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
        {BS_CHECKBOX, DLGC_BUTTON},
        {BS_AUTOCHECKBOX, DLGC_BUTTON},
        {BS_3STATE, DLGC_BUTTON},
        {BS_RADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_AUTORADIOBUTTON, DLGC_BUTTON | DLGC_RADIOBUTTON},
        {BS_GROUPBOX, DLGC_STATIC},
    };
    // The prefix increment gives the cases ids 401 to 408.
    int id = 400;
    for (const auto& c : cases) {
        // Every style gets BS_LEFTTEXT as well, to show that the dialog code depends on the button
        // type alone. Masking GWL_STYLE with 0xFF keeps the BS_ type and BS_LEFTTEXT and drops
        // WS_CHILD and WS_VISIBLE, which add always sets.
        HWND h = parent.add("Button", "b", c.style | BS_LEFTTEXT, ++id);
        EXPECT_EQ(SendMessage(h, WM_GETDLGCODE, 0, 0), c.code) << "style " << c.style;
        EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & 0xFF, LONG(c.style | BS_LEFTTEXT));
    }
    // The dialog manager moves the default between push buttons with BM_SETSTYLE; the other
    // style bits stay.
    HWND push = parent.add("Button", "p", BS_PUSHBUTTON | BS_LEFTTEXT, 450);
    // The lParam TRUE asks for a redraw. Only the type bits may change: the test then checks that
    // BS_LEFTTEXT and WS_VISIBLE are still set.
    SendMessage(push, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    EXPECT_EQ(GetWindowLong(push, GWL_STYLE) & 0xFF, LONG(BS_DEFPUSHBUTTON | BS_LEFTTEXT));
    EXPECT_EQ(SendMessage(push, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLong(push, GWL_STYLE) & WS_VISIBLE);
}

TEST(Button, GroupBoxAndStaticAreTransparentToTheMouse) {
    ParentWindow parent;
    // The group box at (10, 10), 200 by 100, covers the push button at (20, 30). The label at (10,
    // 150) does not contain the test point. The test still expects HTTRANSPARENT from it when the
    // message is sent directly.
    HWND group = parent.add("Button", "group", BS_GROUPBOX, 501, 10, 10, 200, 100);
    HWND push = parent.add("Button", "push", BS_PUSHBUTTON, 502, 20, 30, 80, 24);
    HWND label = parent.add("Static", "label", SS_LEFT, 503, 10, 150, 100, 20);
    // centre_of gives screen coordinates, which is what WM_NCHITTEST carries in its lParam. So the
    // same value is sent to all three controls.
    POINT inside = controls_test::centre_of(push);
    LPARAM at = MAKELPARAM(inside.x, inside.y);
    EXPECT_EQ(SendMessage(group, WM_NCHITTEST, 0, at), HTTRANSPARENT);
    EXPECT_EQ(SendMessage(label, WM_NCHITTEST, 0, at), HTTRANSPARENT);
    EXPECT_EQ(SendMessage(push, WM_NCHITTEST, 0, at), HTCLIENT);
    // A group box takes no clicks itself.
    mouse_click(group);
    EXPECT_TRUE(parent.received().empty());
    // The desktop routes a hardware click through the group box (above the button in
    // z-order) to the button inside it.
    controls_test::click_screen(inside);
    EXPECT_TRUE(controls_test::pump_until([&] { return !parent.codes_from(push).empty(); }));
    EXPECT_EQ(parent.codes_from(push), std::vector<int>{BN_CLICKED});
}

TEST(Button, HardwareClickReachesTheButton) {
    ParentWindow parent;
    HWND button = parent.add("Button", "OK", BS_PUSHBUTTON, 601, 40, 40, 100, 30);
    // The parent window made itself the foreground window when it was created. So a real click at
    // the button's centre reaches the button with no further setup.
    controls_test::click_screen(controls_test::centre_of(button));
    EXPECT_TRUE(controls_test::pump_until([&] { return !parent.codes_from(button).empty(); }));
    EXPECT_EQ(parent.codes_from(button), std::vector<int>{BN_CLICKED});
}

TEST(Static, KeepsTextStyleAndIcon) {
    ParentWindow parent;
    HWND label = parent.add("Static", "&Name:", SS_CENTER | SS_NOPREFIX, 701);
    // SS_NOPREFIX only changes how the text is drawn. The stored text keeps its ampersand.
    EXPECT_EQ(controls_test::text_of(label), "&Name:");
    // The low byte of the style holds the SS_ alignment bits and SS_NOPREFIX. WS_CHILD and
    // WS_VISIBLE are masked off.
    EXPECT_EQ(GetWindowLong(label, GWL_STYLE) & 0xFF, SS_CENTER | SS_NOPREFIX);
    EXPECT_TRUE(SetWindowText(label, "Slave Information"));
    EXPECT_EQ(controls_test::text_of(label), "Slave Information");
    EXPECT_EQ(SendMessage(label, WM_GETDLGCODE, 0, 0), DLGC_STATIC);

    HWND picture = parent.add("Static", "", SS_ICON, 702);
    // With a null instance, LoadIcon returns one of the system's shared icons.
    HICON icon = LoadIcon(nullptr, IDI_ASTERISK);
    // STM_SETICON returns the icon it replaces. The first call gets 0, since the control had none.
    // The final call with 0 gets back the asterisk icon it removes.
    EXPECT_EQ(SendMessage(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0), 0);
    EXPECT_EQ(SendMessage(picture, STM_GETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(SendMessage(picture, STM_SETICON, 0, 0), reinterpret_cast<LRESULT>(icon));
}

}  // namespace
