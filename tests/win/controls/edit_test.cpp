// The single-line edit on a private desktop: typing, editing keys, selection messages,
// the limit, the clipboard, mouse selection, focus and caret, notifications, the desktop's
// copy of the text, and an application's subclass.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "control_host.h"

namespace {

using controls_test::ParentWindow;
using controls_test::selection_of;
using controls_test::text_of;
using Selection = std::pair<DWORD, DWORD>;

// Each byte becomes one WM_CHAR. The cast to unsigned char keeps bytes above 127 from turning into
// huge WPARAM values. lParam 1 is a repeat count of one. Backspace and other control characters
// reach the edit this way, just as TranslateMessage would deliver them.
void type(HWND edit, const std::string& chars) {
    for (char c : chars) SendMessage(edit, WM_CHAR, static_cast<unsigned char>(c), 1);
}

// lParam 0xC0000001 is a repeat count of one, with the previous-state and transition bits set for
// a release. No WM_CHAR follows, so only keys that act on WM_KEYDOWN, such as arrows, Home, End
// and Delete, do anything.
void keys(HWND edit, std::initializer_list<WPARAM> vks) {
    for (WPARAM vk : vks) {
        SendMessage(edit, WM_KEYDOWN, vk, 1);
        SendMessage(edit, WM_KEYUP, vk, 0xC0000001);
    }
}

// Where the boundary before character n of the edit's text lies: the edit's 2-pixel left
// margin plus the width of the first n characters in the edit's font.
int boundary(HWND edit, const char* text, int n) {
    HDC dc = GetDC(edit);
    auto font = reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT, 0, 0));
    // WM_GETFONT returns null while the edit draws with the system font. In that case the width is
    // measured with ANSI_VAR_FONT. With n = 0 the result is the bare margin, 2.
    SelectObject(dc, font ? font : static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT)));
    SIZE size{};
    GetTextExtentPoint32(dc, text, n, &size);
    ReleaseDC(edit, dc);
    return 2 + size.cx;
}

int count(const std::vector<int>& codes, int code) {
    return static_cast<int>(std::count(codes.begin(), codes.end(), code));
}

// limit 0 means no EM_LIMITTEXT is sent. max_text_notes is the number of EN_MAXTEXT notifications
// expected while typing.
struct TypingCase {
    const char* name;
    DWORD style;
    WPARAM limit;  // 0: the default
    const char* initial;
    const char* typed;
    const char* text;
    int max_text_notes;
};

// Test names and failure messages show the case by its name.
void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class EditTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(EditTyping, ResultingText) {
    const auto& c = GetParam();
    ParentWindow parent;
    HWND edit = parent.add("Edit", c.initial, c.style, 10);
    ASSERT_NE(edit, nullptr);
    if (c.limit) SendMessage(edit, EM_LIMITTEXT, c.limit, 0);
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);  // caret stays at the start
    // Moves the caret to just after the initial text, so typed characters are appended to it.
    SendMessage(edit, EM_SETSEL, std::strlen(c.initial), std::strlen(c.initial));
    type(edit, c.typed);
    EXPECT_EQ(text_of(edit), c.text);
    EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), LRESULT(std::strlen(c.text)));
    // Each character refused at the limit sends one EN_MAXTEXT. With limit 3, typing "abcde"
    // refuses d and e, giving 2.
    EXPECT_EQ(count(parent.codes_from(edit), EN_MAXTEXT), c.max_text_notes);
}

// In limit_then_backspace, "abc" fills the edit and d is refused (1). \b gives "ab" and x gives
// "abx". Then y is refused (2). The literal is split after "\x1b" because a hex escape would
// otherwise swallow the b that follows. read_only changes nothing and reports no EN_MAXTEXT.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTyping,
    ::testing::Values(
        TypingCase{"plain", 0, 0, "", "Hello, world", "Hello, world", 0},
        TypingCase{"appends", 0, 0, "ab", "cd", "abcd", 0},
        TypingCase{"backspace", 0, 0, "", "abx\bc", "abc", 0},
        TypingCase{"backspace_at_start", 0, 0, "", "\b\ba", "a", 0},
        TypingCase{"control_characters_ignored", 0, 0, "", "a\r\t\x1b" "b", "ab", 0},
        TypingCase{"upper_case", ES_UPPERCASE, 0, "", "MiXed 1", "MIXED 1", 0},
        TypingCase{"lower_case", ES_LOWERCASE, 0, "", "MiXed 1", "mixed 1", 0},
        TypingCase{"password_keeps_text", ES_PASSWORD, 0, "", "secret", "secret", 0},
        TypingCase{"limit", 0, 3, "", "abcde", "abc", 2},
        TypingCase{"limit_then_backspace", 0, 3, "", "abcd\bxy", "abx", 2},
        TypingCase{"read_only", ES_READONLY, 0, "fixed", "more\b", "fixed", 0},
        TypingCase{"multi_line_as_single", ES_MULTILINE, 0, "", "one", "one", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Edit, TypingNotifiesUpdateThenChangeAndSetsModify) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "", ES_AUTOHSCROLL, 11);
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    type(edit, "a");
    // EN_UPDATE comes before EN_CHANGE.
    EXPECT_EQ(parent.codes_from(edit), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    EXPECT_TRUE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    // Setting the text is no user change: the flag goes back, the parent still hears of it.
    parent.forget();
    // The text is replaced as a whole. The test expects the modify flag to be cleared and the
    // caret to move to 0.
    SetWindowText(edit, "new");
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
    EXPECT_EQ(parent.codes_from(edit), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(selection_of(edit), Selection(0, 0));
    // A multi-line edit tells no EN_CHANGE for it, as Win32 documents; typing still does.
    HWND lines = parent.add("Edit", "", ES_MULTILINE, 12);
    parent.forget();
    SetWindowText(lines, "one\r\ntwo");
    EXPECT_EQ(parent.codes_from(lines), (std::vector<int>{EN_UPDATE}));
    type(lines, "a");
    // No forget() is called after SetWindowText, so the first EN_UPDATE is the one from setting
    // the text.
    EXPECT_EQ(parent.codes_from(lines), (std::vector<int>{EN_UPDATE, EN_UPDATE, EN_CHANGE}));
    // Keys that change nothing say nothing.
    parent.forget();
    // From the start of "new", Left and Home change nothing. Delete at position 3, the end,
    // changes nothing. Of the four backspaces, three remove characters and the fourth hits the
    // start. That makes three EN_CHANGE.
    keys(edit, {VK_LEFT, VK_HOME});
    SendMessage(edit, EM_SETSEL, 3, 3);
    keys(edit, {VK_DELETE});
    type(edit, "\b\b\b\b");
    EXPECT_EQ(text_of(edit), "");
    EXPECT_EQ(count(parent.codes_from(edit), EN_CHANGE), 3);
    SendMessage(edit, EM_SETMODIFY, FALSE, 0);
    EXPECT_FALSE(SendMessage(edit, EM_GETMODIFY, 0, 0));
}

// The raw start and end sent with EM_SETSEL, and the ordered, clamped selection expected back.
struct SelectCase {
    long start, end;
    Selection selected;
    const char* after_typing_x;  // the caret's side shows where typing goes
};

TEST(Edit, SetSelAndGetSel) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "", 0, 12);
    // {4, 2} comes back ordered as {2, 4}. {1, 100} clamps the end to the length 6. {50, 60}
    // clamps both ends, leaving an empty selection at 6.
    const SelectCase cases[] = {
        {0, -1, {0, 6}, "x"},
        {2, 4, {2, 4}, "abxef"},
        {4, 2, {2, 4}, "abxef"},
        {3, 3, {3, 3}, "abcxdef"},
        {1, 100, {1, 6}, "ax"},
        {50, 60, {6, 6}, "abcdefx"},
        {-1, 0, {6, 6}, "abcdefx"},  // drops the selection, the caret stays (at the end)
    };
    for (const auto& c : cases) {
        SetWindowText(edit, "abcdef");
        // Each round first puts the caret at 6, so the case that drops the selection shows where
        // the caret was left.
        SendMessage(edit, EM_SETSEL, 6, 6);
        SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
        // The 99s prove that EM_GETSEL wrote through both pointers.
        DWORD start = 99, end = 99;
        LRESULT both = SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                   reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(Selection(start, end), c.selected) << c.start << "," << c.end;
        // The return value packs the start into the low word and the end into the high word.
        EXPECT_EQ(both, MAKELRESULT(c.selected.first, c.selected.second));
        EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), both) << "without pointers";
        // A typed character replaces the selection, or is inserted at the caret when nothing is
        // selected.
        type(edit, "x");
        EXPECT_EQ(text_of(edit), c.after_typing_x) << c.start << "," << c.end;
    }
}

TEST(Edit, ReplaceSelRespectsTheLimit) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "hello world", 0, 13);
    // Selects "world" (6 to 11). The replacement leaves the caret after "there", at 11. TRUE lets
    // the change be undone.
    SendMessage(edit, EM_SETSEL, 6, 11);
    SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("there"));
    EXPECT_EQ(text_of(edit), "hello there");
    EXPECT_EQ(selection_of(edit), Selection(11, 11));
    EXPECT_EQ(parent.codes_from(edit), (std::vector<int>{EN_UPDATE, EN_CHANGE}));

    parent.forget();
    // The 11-character text plus 2 of ">>>>" reaches the limit of 13. The rest is dropped, with
    // one EN_MAXTEXT for the whole replacement.
    SendMessage(edit, EM_LIMITTEXT, 13, 0);
    SendMessage(edit, EM_SETSEL, 0, 0);
    SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(">>>>"));
    EXPECT_EQ(text_of(edit), ">>hello there");
    EXPECT_EQ(count(parent.codes_from(edit), EN_MAXTEXT), 1);
    // Text set as a whole is not held to the limit.
    SetWindowText(edit, "a longer text than thirteen");
    EXPECT_EQ(text_of(edit), "a longer text than thirteen");
    // EM_LIMITTEXT 0 lifts the limit.
    SendMessage(edit, EM_LIMITTEXT, 0, 0);
    SendMessage(edit, EM_SETSEL, 0, -1);
    // 40000 characters is far more than the earlier limit of 13. The test expects every one of
    // them to be inserted.
    std::string big(40000, 'z');
    SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(big.c_str()));
    EXPECT_EQ(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0), 40000);
}

TEST(Edit, LineMessages) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "abcdefgh", 0, 14);
    // EM_GETLINE reads the buffer's first WORD as the most characters it may copy. The '#' fill
    // shows whether a terminator was written. With 3, it copies "abc" and buffer[3] stays '#'.
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    WORD max = 3;
    std::memcpy(buffer, &max, sizeof max);
    EXPECT_EQ(SendMessage(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::string(buffer, 4), "abc#") << "no terminator";
    max = sizeof buffer;
    std::memcpy(buffer, &max, sizeof max);
    EXPECT_EQ(SendMessage(edit, EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer)), 8);
    EXPECT_EQ(std::string(buffer, 8), "abcdefgh");

    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 0, 0), 8);
    SendMessage(edit, EM_SETSEL, 2, 5);
    // With -1, EM_LINELENGTH counts the unselected characters on the selection's lines: 8 − 3 = 5.
    EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, static_cast<WPARAM>(-1), 0), 5);
    EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(-1), 0), 0);
    EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);

    char small[4];
    // A 4-byte buffer holds 3 characters and the terminator. The return value is the 3 characters
    // copied.
    EXPECT_EQ(SendMessage(edit, WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_STREQ(small, "abc");
}

// Caret position before the keys, the keys pressed, and the text and selection expected
// afterwards.
struct KeyCase {
    const char* name;
    long caret;
    std::vector<WPARAM> vks;
    const char* text;
    Selection selection;
};

// Test names and failure messages show the case by its name.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class EditKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(EditKeys, MoveAndDelete) {
    const auto& c = GetParam();
    ParentWindow parent;
    HWND edit = parent.add("Edit", "one two", 0, 15);
    // "one two" has 7 characters. Each key goes down and up on its own before the next one.
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(c.caret), c.caret);
    for (WPARAM vk : c.vks) keys(edit, {vk});
    EXPECT_EQ(text_of(edit), c.text);
    EXPECT_EQ(selection_of(edit), c.selection);
}

// delete at 3 removes the space and then "t", giving "onewo". home_then_delete removes the leading
// "o".
INSTANTIATE_TEST_SUITE_P(
    Cases, EditKeys,
    ::testing::Values(KeyCase{"left", 3, {VK_LEFT, VK_LEFT}, "one two", {1, 1}},
                      KeyCase{"left_stops_at_start", 1, {VK_LEFT, VK_LEFT}, "one two", {0, 0}},
                      KeyCase{"right_stops_at_end", 6, {VK_RIGHT, VK_RIGHT}, "one two", {7, 7}},
                      KeyCase{"home", 5, {VK_HOME}, "one two", {0, 0}},
                      KeyCase{"end", 2, {VK_END}, "one two", {7, 7}},
                      KeyCase{"delete", 3, {VK_DELETE, VK_DELETE}, "onewo", {3, 3}},
                      KeyCase{"delete_at_end", 7, {VK_DELETE}, "one two", {7, 7}},
                      KeyCase{"home_then_delete", 4, {VK_HOME, VK_DELETE}, "ne two", {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Edit, ArrowsCollapseASelection) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "abcdef", 0, 16);
    SendMessage(edit, EM_SETSEL, 2, 4);
    // With a selection, Left collapses it to its start (2) and Right to its end (4), without
    // moving one further. Delete removes "cd".
    keys(edit, {VK_LEFT});
    EXPECT_EQ(selection_of(edit), Selection(2, 2));
    SendMessage(edit, EM_SETSEL, 2, 4);
    keys(edit, {VK_RIGHT});
    EXPECT_EQ(selection_of(edit), Selection(4, 4));
    SendMessage(edit, EM_SETSEL, 2, 4);
    keys(edit, {VK_DELETE});
    EXPECT_EQ(text_of(edit), "abef");
}

TEST(Edit, CutCopyPasteClearThroughTheClipboard) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "copy this text", 0, 17, 10, 10);
    HWND other = parent.add("Edit", "[]", 0, 18, 10, 50);

    // Selects "this" (5 to 9). Cutting it leaves two spaces between the remaining words.
    SendMessage(edit, EM_SETSEL, 5, 9);
    SendMessage(edit, WM_CUT, 0, 0);
    EXPECT_EQ(text_of(edit), "copy  text");
    // The clipboard is read directly to check what the cut put there.
    ASSERT_TRUE(OpenClipboard(parent.hwnd()));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "this");
    GlobalUnlock(data);
    CloseClipboard();

    // Pasting at 1 puts "this" inside the brackets and leaves the caret after it, at 5.
    SendMessage(other, EM_SETSEL, 1, 1);
    SendMessage(other, WM_PASTE, 0, 0);
    EXPECT_EQ(text_of(other), "[this]");
    EXPECT_EQ(selection_of(other), Selection(5, 5));

    SendMessage(other, EM_SETSEL, 0, -1);
    // Copying leaves the text as it was. The clipboard now holds "[this]".
    SendMessage(other, WM_COPY, 0, 0);
    EXPECT_EQ(text_of(other), "[this]");
    SendMessage(edit, EM_SETSEL, 5, 5);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(text_of(edit), "copy [this] text");

    SendMessage(edit, EM_SETSEL, 0, 5);
    // WM_CLEAR deletes the selected "copy " without going through the clipboard.
    SendMessage(edit, WM_CLEAR, 0, 0);
    EXPECT_EQ(text_of(edit), "[this] text");
}

TEST(Edit, PasteTakesTheFirstLineAndHonoursTheLimit) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "", 0, 19);
    ASSERT_TRUE(OpenClipboard(parent.hwnd()));
    EmptyClipboard();
    const char text[] = "first line\r\nsecond line";
    // Once SetClipboardData succeeds, the clipboard owns the memory, so it is not freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
    std::memcpy(GlobalLock(memory), text, sizeof text);
    GlobalUnlock(memory);
    ASSERT_NE(SetClipboardData(CF_TEXT, memory), nullptr);
    CloseClipboard();

    // A single-line edit pastes only up to the first line break.
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(text_of(edit), "first line");
    // Ten characters are already there, so a limit of 15 admits only "first" from the next paste,
    // with one EN_MAXTEXT.
    SendMessage(edit, EM_LIMITTEXT, 15, 0);
    SendMessage(edit, WM_PASTE, 0, 0);
    EXPECT_EQ(text_of(edit), "first linefirst");
    EXPECT_EQ(count(parent.codes_from(edit), EN_MAXTEXT), 1);
}

TEST(Edit, ReadOnlyRefusesChangesButCopies) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "locked", 0, 20);
    // EM_SETREADONLY returns nonzero on success and also sets ES_READONLY in the window style.
    EXPECT_TRUE(SendMessage(edit, EM_SETREADONLY, TRUE, 0));
    EXPECT_TRUE(GetWindowLong(edit, GWL_STYLE) & ES_READONLY);
    SendMessage(edit, EM_SETSEL, 0, -1);
    SendMessage(edit, WM_CUT, 0, 0);
    SendMessage(edit, WM_CLEAR, 0, 0);
    keys(edit, {VK_DELETE});
    type(edit, "x\b");
    EXPECT_EQ(text_of(edit), "locked");
    // Copying still works on a read-only edit, so the other edit can paste "locked".
    SendMessage(edit, WM_COPY, 0, 0);
    HWND other = parent.add("Edit", "", 0, 21, 10, 50);
    SendMessage(other, WM_PASTE, 0, 0);
    EXPECT_EQ(text_of(other), "locked");
    SendMessage(edit, EM_SETREADONLY, FALSE, 0);
    EXPECT_FALSE(GetWindowLong(edit, GWL_STYLE) & ES_READONLY);
    // The test expects the selection from EM_SETSEL(0, -1) to have survived the refused edits. So
    // the typed "x" replaces all of the text.
    type(edit, "x");
    EXPECT_EQ(text_of(edit), "x");
}

// Characters sit where their glyphs are drawn: a click places the caret at the nearest
// boundary, a drag extends the selection, a double click takes the word under the pointer.
TEST(Edit, MouseSelection) {
    ParentWindow parent;
    // 17 characters, with two spaces between "beta" and "gamma".
    const char* text = "alpha beta  gamma";
    HWND edit = parent.add("Edit", text, 0, 22, 10, 10, 200, 24);
    auto at = [&](int n) { return boundary(edit, text, n); };
    // One pixel past boundary 3 is nearest to boundary 3. The press also takes focus and capture.
    // The drag ends one pixel before boundary 9 and rounds to 9, so the selection runs from the
    // anchor at 3 to 9. Later, a click at x = 500, past the text, puts the caret at the end, 17.
    SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at(3) + 1, 5));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(GetCapture(), edit);
    EXPECT_EQ(selection_of(edit), Selection(3, 3));
    SendMessage(edit, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at(9) - 1, 5));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(at(9) - 1, 5));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(selection_of(edit), Selection(3, 9));
    SendMessage(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(500, 5));
    SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    EXPECT_EQ(selection_of(edit), Selection(17, 17));

    // The pointer one pixel into character `index` (past the end for 30).
    struct {
        int index;
        Selection word;
    } words[] = {{0, {0, 5}}, {7, {6, 10}}, {10, {10, 12}}, {16, {12, 17}}, {30, {12, 17}}};
    for (auto& w : words) {
        // Indexes below 17 map to one pixel into that character. Larger ones map to 40 pixels past
        // the end of the text.
        int x = w.index < 17 ? at(w.index) + 1 : at(17) + 40;
        SendMessage(edit, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, 5));
        SendMessage(edit, WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
        EXPECT_EQ(selection_of(edit), w.word) << "character " << w.index;
    }
}

TEST(Edit, FocusShowsTheCaretAndNotifies) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "abcd", 0, 23, 10, 10);
    HWND other = parent.add("Button", "b", BS_PUSHBUTTON, 24, 10, 50);
    SendMessage(edit, EM_SETSEL, 3, 3);
    SetFocus(edit);
    EXPECT_EQ(parent.codes_from(edit), std::vector<int>{EN_SETFOCUS});
    POINT caret{};
    EXPECT_TRUE(GetCaretPos(&caret));
    // The caret's x is in client coordinates, the same as boundary. After typing "x" and pressing
    // Home, the caret sits at the bare margin, 2.
    EXPECT_EQ(caret.x, boundary(edit, "abcd", 3));
    type(edit, "x");
    keys(edit, {VK_HOME});
    EXPECT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.x, boundary(edit, "abcxd", 0));

    parent.forget();
    // Giving the focus to the button sends EN_KILLFOCUS to the parent.
    SetFocus(other);
    EXPECT_EQ(parent.codes_from(edit), std::vector<int>{EN_KILLFOCUS});
    // Repeated focus messages, as an application may post them, do no harm.
    SendMessage(edit, WM_KILLFOCUS, 0, 0);
    SendMessage(edit, WM_SETFOCUS, 0, 0);
    SendMessage(edit, WM_SETFOCUS, 0, 0);
    SendMessage(edit, WM_KILLFOCUS, 0, 0);
    // The caret stayed at 0 after Home. The test expects the repeated focus messages to leave it
    // there, so "y" lands first.
    type(edit, "y");
    EXPECT_EQ(text_of(edit), "yabcxd");
}

// Another process reads the desktop's copy of the text, which follows every change.
TEST(Edit, DesktopCopyFollowsEveryChange) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "start", 0, 25);
    auto tree_shows = [&](const std::string& text) {
        // Searches the output of desktop().ctl({"tree"}) for the edit's class and text, each in
        // quotes.
        auto listing = controls_test::desktop().ctl({"tree"});
        return listing.out.find("\"Edit\" \"" + text + "\"") != std::string::npos;
    };
    EXPECT_TRUE(tree_shows("start"));
    SendMessage(edit, EM_SETSEL, 0, -1);
    type(edit, "typed");
    EXPECT_TRUE(tree_shows("typed"));
    // Home then Delete removes the "t". With the caret at 0, EM_REPLACESEL puts it back.
    keys(edit, {VK_HOME, VK_DELETE});
    EXPECT_TRUE(tree_shows("yped"));
    SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("t"));
    EXPECT_TRUE(tree_shows("typed"));
}

// Shift with the arrows and Home/End extends the selection; Ctrl+C/X/V, Shift+Del and
// Shift+Ins work through the clipboard. Typed on the keyboard, so that the key state is
// the desktop's.
TEST(Edit, KeyboardSelectionAndClipboardKeys) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "", 0, 26);
    // The injected keys go to the focused window of the foreground window, so both must be set
    // before typing.
    SetForegroundWindow(parent.hwnd());
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    // Pumps until both the text and the selection match, or ten seconds pass.
    auto settles = [&](const std::string& text, Selection sel) {
        return controls_test::pump_until([&] { return text_of(edit) == text && selection_of(edit) == sel; });
    };
    // A letter's virtual-key code is its upper-case ASCII value. Pressed without Shift, it types
    // the lower-case letter, which gives "hello world".
    for (char c : std::string("HELLO WORLD")) controls_test::tap(static_cast<BYTE>(c == ' ' ? VK_SPACE : c));
    ASSERT_TRUE(settles("hello world", {11, 11}));

    // Shift with Right extends a selection from the anchor, as Shift with Left does.
    controls_test::tap(VK_HOME);
    ASSERT_TRUE(settles("hello world", {0, 0}));
    controls_test::key_down(VK_SHIFT);
    controls_test::tap(VK_RIGHT);
    controls_test::tap(VK_RIGHT);
    controls_test::key_up(VK_SHIFT);
    EXPECT_TRUE(settles("hello world", {0, 2}));
    controls_test::tap(VK_END);
    ASSERT_TRUE(settles("hello world", {11, 11}));

    // From the end, 11, Shift+Left twice selects "ld" (9 to 11). Ctrl+X then cuts it to the
    // clipboard.
    controls_test::key_down(VK_SHIFT);
    controls_test::tap(VK_LEFT);
    controls_test::tap(VK_LEFT);
    controls_test::key_up(VK_SHIFT);
    EXPECT_TRUE(settles("hello world", {9, 11}));

    controls_test::key_down(VK_CONTROL);
    controls_test::tap('X');
    controls_test::key_up(VK_CONTROL);
    EXPECT_TRUE(settles("hello wor", {9, 9}));

    controls_test::tap(VK_HOME);
    controls_test::key_down(VK_CONTROL);
    // Pasting "ld" at the start leaves the caret after it, at 2.
    controls_test::tap('V');
    controls_test::key_up(VK_CONTROL);
    EXPECT_TRUE(settles("ldhello wor", {2, 2}));

    controls_test::key_down(VK_SHIFT);
    controls_test::tap(VK_END);
    controls_test::key_up(VK_SHIFT);
    EXPECT_TRUE(settles("ldhello wor", {2, 11}));
    controls_test::key_down(VK_CONTROL);
    controls_test::tap('C');
    controls_test::key_up(VK_CONTROL);
    // Ctrl+C copied "hello wor". Shift+Del cuts the same text, which removes it and leaves that
    // text on the clipboard.
    controls_test::key_down(VK_SHIFT);
    controls_test::tap(VK_DELETE);
    controls_test::key_up(VK_SHIFT);
    EXPECT_TRUE(settles("ld", {2, 2}));

    controls_test::tap(VK_HOME);
    controls_test::key_down(VK_SHIFT);
    // Shift+Ins pastes "hello wor" at the start, leaving the caret at 9. Backspace then removes
    // the "r" before it.
    controls_test::tap(VK_INSERT);
    controls_test::key_up(VK_SHIFT);
    EXPECT_TRUE(settles("hello wor" "ld", {9, 9}));
    controls_test::tap(VK_BACK);
    EXPECT_TRUE(settles("hello wold", {8, 8}));
}

// An application's subclass sees the edit's own clipboard and text messages and may hide the
// caret and answer WM_GETDLGCODE itself; the edit keeps working underneath.
WNDPROC original_edit_proc = nullptr;
// Global, since key_catcher is a plain window procedure with no object of its own. The test clears
// it once the subclass is in place.
std::vector<UINT> subclass_seen;

// Records every message. It answers WM_GETDLGCODE itself without asking the edit, and hands all
// other messages to the edit's own procedure. HideCaret runs after the edit has handled
// WM_SETFOCUS, so the caret the edit shows gets hidden.
LRESULT CALLBACK key_catcher(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    subclass_seen.push_back(msg);
    if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    LRESULT r = CallWindowProc(original_edit_proc, hwnd, msg, wp, lp);
    if (msg == WM_SETFOCUS) HideCaret(hwnd);
    return r;
}

TEST(Edit, ToleratesASubclass) {
    ParentWindow parent;
    HWND edit = parent.add("Edit", "", 0, 27);
    // A value stored before subclassing. Reading it back later shows the edit left the
    // application's GWLP_USERDATA slot alone.
    SetWindowLongPtr(edit, GWLP_USERDATA, 12345);
    // SetWindowLongPtr returns the procedure it replaces, and key_catcher forwards messages to it.
    original_edit_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&key_catcher)));
    ASSERT_NE(original_edit_proc, nullptr);
    subclass_seen.clear();

    SetFocus(edit);
    type(edit, "abc");
    SendMessage(edit, EM_SETSEL, 0, -1);
    // The test expects the edit to turn these control characters into WM_COPY and WM_PASTE sent to
    // its own window, where the subclass records them.
    type(edit, "\x03");  // Ctrl+C
    SendMessage(edit, EM_SETSEL, 3, 3);
    type(edit, "\x16");  // Ctrl+V
    EXPECT_EQ(text_of(edit), "abcabc");
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    EXPECT_NE(std::find(subclass_seen.begin(), subclass_seen.end(), UINT(WM_COPY)), subclass_seen.end());
    EXPECT_NE(std::find(subclass_seen.begin(), subclass_seen.end(), UINT(WM_PASTE)), subclass_seen.end());
    EXPECT_EQ(GetWindowLongPtr(edit, GWLP_USERDATA), 12345) << "the application's slot is its own";

    // Restores the edit's procedure, so the messages of the destruction no longer pass through
    // key_catcher.
    SetWindowLongPtr(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_edit_proc));
    DestroyWindow(edit);
}

}  // namespace
