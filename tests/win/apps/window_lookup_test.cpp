// A test process finds the windows of demonstration applications on its private desktop by
// class, title and control ID, and reads their texts across the process boundary.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ids.h"
#include "support/private_desktop.h"

namespace {

using w32test::PrivateDesktop;

// Reads through GetWindowText into a 256-byte buffer. A zero or negative count yields an empty
// string, so a failed read compares as "".
std::string window_text(HWND hwnd) {
    char text[256] = {};
    int n = GetWindowText(hwnd, text, sizeof text);
    return std::string(text, n > 0 ? size_t(n) : 0);
}

// The text as the window's own procedure gives it, marshalled back from its process.
std::string sent_text(HWND hwnd) {
    char text[256] = {};
    LRESULT n = SendMessage(hwnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    // The count WM_GETTEXT returns must equal the length of the string copied into the buffer, so
    // the reply's length and text agree after crossing the process boundary.
    EXPECT_EQ(n, LRESULT(std::char_traits<char>::length(text)));
    return text;
}

// GetClassName's result is not checked, so a failure yields "", and a class name longer than 63
// characters would be cut.
std::string class_of(HWND hwnd) {
    char name[64] = {};
    GetClassName(hwnd, name, sizeof name);
    return name;
}

// Each test owns a PrivateDesktop; the applications it starts and the lookups it makes all happen
// on that desktop.
class WindowLookup : public ::testing::Test {
  protected:
    // demoframes started the way an application starts another one.
    HWND start_frames() {
        auto log = desktop.file("frames.log");
        std::string line = w32test::program_path("demoframes") + " /log " + log.string();
        // WinExec returns a value above 31 on success, hence the check against 32.
        EXPECT_GE(WinExec(line.c_str(), SW_SHOWNORMAL), 32u);
        // The "ready " line in the log is awaited first so that all of demoframes' windows exist
        // before any lookup, not just the first frame.
        EXPECT_TRUE(desktop.wait_for_text(log, "ready ")) << desktop.server_log();
        return desktop.wait_for_window(DEMOFRAME_CLASS, DEMOFRAME_FIRST_TITLE);
    }
    PrivateDesktop desktop;
};

TEST_F(WindowLookup, FramesByClassAndTitle) {
    HWND first = start_frames();
    ASSERT_NE(first, nullptr);
    // A null class makes FindWindow match the title alone.
    HWND second = FindWindow(nullptr, DEMOFRAME_SECOND_TITLE);
    // A window of another class shares the first frame's title, so the class is what tells the two
    // apart in the earlier class-and-title lookup.
    HWND namesake = FindWindow(DEMOFRAME_OTHER_CLASS, DEMOFRAME_FIRST_TITLE);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(namesake, nullptr);
    EXPECT_EQ(class_of(second), DEMOFRAME_CLASS);
    EXPECT_NE(namesake, first);
    EXPECT_EQ(window_text(namesake), window_text(first));

    DWORD pid = 0;
    GetWindowThreadProcessId(first, &pid);
    // The frame belongs to another process, so every text read in these tests crosses a process
    // boundary.
    EXPECT_NE(pid, GetCurrentProcessId());

    struct State {
        const char* title;
        bool visible, iconic, zoomed;
    };
    for (const State& s : {State{DEMOFRAME_HIDDEN_TITLE, false, false, false},
                           State{DEMOFRAME_MINIMISED_TITLE, true, true, false},
                           State{DEMOFRAME_MAXIMISED_TITLE, true, false, true}}) {
        SCOPED_TRACE(s.title);
        HWND frame = FindWindow(DEMOFRAME_STATE_CLASS, s.title);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(bool(IsWindowVisible(frame)), s.visible);
        EXPECT_EQ(bool(IsIconic(frame)), s.iconic);
        EXPECT_EQ(bool(IsZoomed(frame)), s.zoomed);
    }
    HWND popup = FindWindow(DEMOFRAME_POPUP_CLASS, DEMOFRAME_POPUP_TITLE);
    ASSERT_NE(popup, nullptr);
    // The popup's owner, read through GW_OWNER, must be the first frame.
    EXPECT_EQ(GetWindow(popup, GW_OWNER), first);
}

TEST_F(WindowLookup, NestedChildrenByIdAndTextWithTheirTexts) {
    HWND frame = start_frames();
    ASSERT_NE(frame, nullptr);
    struct Case {
        std::vector<int> ids;  // GetDlgItem from the frame down
        const char* text;
    };
    // IDC_OPEN occurs at depth 1 and depth 3, and IDC_LEAF sits under two different parents with
    // different texts. GetDlgItem must therefore search only the direct children of the window it
    // is given.
    const Case cases[] = {
        {{IDC_OPEN}, DEMOFRAME_OPEN_TEXT},
        {{IDC_OPEN, IDC_DETAILS}, DEMOFRAME_DETAILS_TEXT},
        {{IDC_OPEN, IDC_DETAILS, IDC_OPEN}, DEMOFRAME_OPEN_TEXT},
        {{IDC_OPEN, IDC_DETAILS, IDC_LEAF}, DEMOFRAME_LEAF_TEXT},
        {{IDC_DETAILS}, DEMOFRAME_DETAILS_TEXT},
        {{IDC_DETAILS, IDC_LEAF}, DEMOFRAME_OPEN_LATER_TEXT},
    };
    std::vector<HWND> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.ids));
        HWND hwnd = frame;
        // A null found along the way stays null, so a missing intermediate child fails the ASSERT
        // below instead of querying a null window.
        for (int id : c.ids) hwnd = hwnd ? GetDlgItem(hwnd, id) : nullptr;
        ASSERT_NE(hwnd, nullptr);
        EXPECT_EQ(GetDlgCtrlID(hwnd), c.ids.back());
        EXPECT_EQ(window_text(hwnd), c.text);
        EXPECT_EQ(sent_text(hwnd), c.text);
        // Every path must reach a distinct window, even where two windows share an ID and a text.
        for (HWND other : seen) EXPECT_NE(hwnd, other);
        seen.push_back(hwnd);
    }
    // FindWindowEx looks at direct children only: the first "&Open" is the depth-1 one.
    HWND open = FindWindowEx(frame, nullptr, DEMOFRAME_PANEL_CLASS, DEMOFRAME_OPEN_TEXT);
    EXPECT_EQ(open, GetDlgItem(frame, IDC_OPEN));
    // Searching on from the first match finds nothing, so only one direct child has this class and
    // text.
    EXPECT_EQ(FindWindowEx(frame, open, DEMOFRAME_PANEL_CLASS, DEMOFRAME_OPEN_TEXT), nullptr);
    EXPECT_EQ(FindWindowEx(frame, nullptr, DEMOFRAME_PANEL_CLASS, DEMOFRAME_LEAF_TEXT), nullptr);
}

TEST_F(WindowLookup, FormControlTextsAcrossProcesses) {
    auto log = desktop.file("form.log");
    desktop.start_app("demoform", {"/log", log.string()});
    HWND form = desktop.wait_for_window(DEMOFORM_CLASS, DEMOFORM_TITLE);
    ASSERT_NE(form, nullptr) << desktop.server_log();
    // The log is awaited after the window appears so that the controls' texts are set before they
    // are read.
    ASSERT_TRUE(desktop.wait_for_text(log, "ready "));
    struct Case {
        int id;
        const char* text;
    };
    for (const Case& c : {Case{IDC_NAME, DEMOFORM_NAME_TEXT}, Case{IDC_TOTAL, DEMOFORM_TOTAL_TEXT},
                          Case{IDC_NOTES, DEMOFORM_NOTES_TEXT}, Case{IDC_OK, "OK"},
                          Case{IDC_NAME_LABEL, "&Name:"}}) {
        SCOPED_TRACE(c.id);
        HWND control = GetDlgItem(form, c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(window_text(control), c.text);
        EXPECT_EQ(sent_text(control), c.text);
    }
    // Besides the texts, the disabled state of IDC_PRINT must also be visible from this process.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(form, IDC_PRINT)));
}

}  // namespace
