// The form's multi-line edit driven from another process: its lines answered through the
// EM_ line messages, scrolling by its own scroll bar, by EM_SCROLL and to follow the caret,
// and Enter breaking a line.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "form_host.h"
#include "ids.h"
#include "support/child_process.h"

namespace {

using lists_test::Form;

std::string line_of(HWND edit, int line) {
    char buffer[64] = {};
    WORD size = sizeof buffer - 1;
    std::memcpy(buffer, &size, sizeof size);
    LRESULT n = SendMessage(edit, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer));
    return std::string(buffer, static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
}

LRESULT first_visible(HWND edit) { return SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0); }

TEST(FormEdit, LinesAnswerAnotherProcess) {
    Form form;
    HWND notes = form.item(IDC_NOTES);
    EXPECT_EQ(SendMessage(notes, EM_GETLINECOUNT, 0, 0), 5);
    struct Line {
        int line;
        const char* text;
        LRESULT index;
    };
    for (Line l : {Line{0, "First line", 0}, Line{1, "Second line", 12}, Line{4, "Fifth line", 50}}) {
        EXPECT_EQ(line_of(notes, l.line), l.text);
        EXPECT_EQ(SendMessage(notes, EM_LINEINDEX, static_cast<WPARAM>(l.line), 0), l.index);
        EXPECT_EQ(SendMessage(notes, EM_LINEFROMCHAR, static_cast<WPARAM>(l.index + 1), 0), l.line);
        EXPECT_EQ(SendMessage(notes, EM_LINELENGTH, static_cast<WPARAM>(l.index), 0), static_cast<LRESULT>(std::strlen(l.text)));
    }
    EXPECT_EQ(SendMessage(notes, EM_LINEINDEX, 5, 0), -1);
    EXPECT_EQ(line_of(notes, 9), "");
}

TEST(FormEdit, ScrollsByItsScrollBarAndToTheCaret) {
    Form form;
    HWND notes = form.item(IDC_NOTES);
    ASSERT_TRUE(GetWindowLong(notes, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(first_visible(notes), 0);
    lists_test::click_down_arrow(notes);
    ASSERT_GE(form.wait_line(Form::command(IDC_NOTES, EN_VSCROLL, "EN_VSCROLL", notes)), 0);
    EXPECT_EQ(first_visible(notes), 1);
    EXPECT_EQ(SendMessage(notes, EM_SCROLL, SB_PAGEUP, 0), MAKELRESULT(static_cast<WORD>(-1), TRUE));
    EXPECT_EQ(first_visible(notes), 0);

    // The caret sent to the end brings the last line into view; Enter adds a line below it.
    lists_test::focus(form.frame(), notes);
    lists_test::tap(VK_END, VK_CONTROL);
    ASSERT_TRUE(tqtest::wait_until([&] { return first_visible(notes) > 0; }));
    LRESULT at_end = first_visible(notes);
    lists_test::tap(VK_RETURN);
    lists_test::tap('Z');
    ASSERT_TRUE(tqtest::wait_until([&] { return SendMessage(notes, EM_GETLINECOUNT, 0, 0) == 6; }));
    ASSERT_TRUE(tqtest::wait_until([&] { return line_of(notes, 5) == "z"; }));
    EXPECT_EQ(first_visible(notes), at_end + 1);
    EXPECT_EQ(lists_test::text_of(notes), std::string(DEMOFORM_NOTES_TEXT) + "\r\nz");
    // Up keeps the column as far as the line allows.
    lists_test::tap(VK_UP);
    DWORD start = 0, end = 0;
    ASSERT_TRUE(tqtest::wait_until([&] {
        SendMessage(notes, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return start == 51u;  // column 1 of "Fifth line"
    }));
}

}  // namespace

namespace {

// Without ES_AUTOHSCROLL a multi-line edit wraps a long line at its width; the lines the EM_
// messages count are the wrapped ones, the text stays as it was given.
TEST(FormEdit, LongLinesWrapAtTheWidth) {
    Form form;
    HWND notes = form.item(IDC_NOTES);
    ASSERT_FALSE(GetWindowLong(notes, GWL_STYLE) & ES_AUTOHSCROLL);
    const std::string text = "one two three four five six seven eight nine ten eleven twelve\r\nend";
    ASSERT_TRUE(SendMessage(notes, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())));
    LRESULT count = SendMessage(notes, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(count, 2);
    std::string joined;
    for (int i = 0; i + 1 < count; ++i) {
        std::string line = line_of(notes, i);
        EXPECT_FALSE(line.empty()) << i;
        EXPECT_NE(line.front(), ' ') << "line " << i << " starts with the blank that closed the one before";
        joined += line;
    }
    EXPECT_EQ(joined, text.substr(0, text.find('\r')));
    EXPECT_EQ(line_of(notes, static_cast<int>(count - 1)), "end");
    EXPECT_EQ(lists_test::text_of(notes), text);
}

}  // namespace
