// Defined windows, window handles, the windows derived from the cursor and the prompts, and
// the contains searches, on images set up directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "master_fixture.h"
#include "tqmaster.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/defined_window.h"

namespace {

class Windows : public tqtest::MasterFixture {
  protected:
    // A screen of `rows` x `columns` with the given lines; cell i has attribute i + 1 in
    // `attribute_width` little-endian bytes, so every copied attribute names its cell.
    void SetImage(int slave_type, int rows, int columns, const std::vector<std::string> &lines,
                  int cursor_column = 0, int cursor_row = 0, unsigned attribute_width = 1) {
        auto &screen = tq::master().screen;
        screen.rows = rows;
        screen.columns = columns;
        std::size_t cells = static_cast<std::size_t>(rows * columns);
        std::string text(cells, ' ');
        for (std::size_t r = 0; r < lines.size(); ++r)
            text.replace(r * static_cast<std::size_t>(columns), lines[r].size(), lines[r]);
        screen.text.assign(text.begin(), text.end());
        screen.text.push_back('\0');
        screen.attribute_width = attribute_width;
        screen.attributes.assign((cells + 1) * attribute_width, 0);
        for (std::size_t i = 0; i < cells; ++i)
            for (unsigned b = 0; b < attribute_width; ++b)
                screen.attributes[i * attribute_width + b] =
                    static_cast<std::uint8_t>((i + 1) >> (8 * b));
        screen.window_text.assign(cells + 1, 'W');
        screen.window_attributes.assign((cells + 1) * attribute_width, 0xEE);
        screen.cursor_column = static_cast<std::uint8_t>(cursor_column);
        screen.cursor_row = static_cast<std::uint8_t>(cursor_row);
        tq::master().slaves.slave_type = static_cast<short>(slave_type);
    }

    static std::string WindowText() { return tqGetWindowText(); }
    static tq::screen::WindowRect Window() { return tq::screen::defined_window(); }
};

void ExpectRect(const tq::screen::WindowRect &r, std::int64_t x, std::int64_t y,
                std::int64_t width, std::int64_t height) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, width);
    EXPECT_EQ(r.height, height);
}

TEST_F(Windows, CopyTakesTextAndAttributesCellByCell) {
    for (unsigned width : {1u, 2u, 4u}) {
        SCOPED_TRACE("attribute width " + std::to_string(width));
        SetImage(2, 4, 300, {"row zero", "  abcdef", "  ghijkl"}, 0, 0, width);
        tqDefineWindow(2, 1, 3, 2);
        EXPECT_EQ(WindowText(), "abcghi");
        const unsigned char *attributes = tqGetWindowAttributes();
        const std::size_t cells[] = {302, 303, 304, 602, 603, 604};
        for (std::size_t k = 0; k < 6; ++k) {
            std::uint32_t value = 0;
            for (unsigned b = 0; b < width; ++b)
                value |= std::uint32_t{attributes[k * width + b]} << (8 * b);
            std::uint32_t mask = width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1;
            EXPECT_EQ(value, (cells[k] + 1) & mask) << "window cell " << k;
        }
        for (unsigned b = 0; b < width; ++b)
            EXPECT_EQ(attributes[6 * width + b], 0) << "the attribute after the last cell";
    }
}

// A rectangle reaching past the screen is cut at its edges, so the copy never leaves the
// image; one inside is unchanged.
TEST_F(Windows, RectanglesAreClippedToTheScreen) {
    struct Case {
        const char *name;
        unsigned short x, y, width, height;
        std::int64_t cx, cy, cwidth, cheight;
        const char *text;
    };
    const Case cases[] = {
        {"inside", 1, 0, 2, 2, 1, 0, 2, 2, "bcfg"},
        {"whole screen", 0, 0, 4, 3, 0, 0, 4, 3, "abcdefghijkl"},
        {"past the right edge", 2, 1, 200, 1, 2, 1, 2, 1, "gh"},
        {"past the bottom", 3, 1, 1, 200, 3, 1, 1, 2, "hl"},
        {"far larger than the screen", 0, 0, 200, 200, 0, 0, 4, 3, "abcdefghijkl"},
        {"largest values", 65535, 65535, 65535, 65535, 4, 3, 0, 0, ""},
        {"right of the screen", 4, 0, 2, 2, 4, 0, 0, 2, ""},
        {"empty", 1, 1, 0, 0, 1, 1, 0, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetImage(2, 3, 4, {"abcd", "efgh", "ijkl"});
        tqDefineWindow(c.x, c.y, c.width, c.height);
        ExpectRect(Window(), c.cx, c.cy, c.cwidth, c.cheight);
        EXPECT_EQ(WindowText(), c.text);
    }
}

TEST_F(Windows, BeforeTheFirstScreenAWindowIsEmpty) {
    tqDefineWindow(0, 0, 80, 25);
    EXPECT_EQ(WindowText(), "");
    ExpectRect(Window(), 0, 0, 0, 0);
    EXPECT_EQ(tqWindowContainsString("x"), 0);
    // The cursor a slave reported is all there is: no line to read around it.
    tq::master().screen.cursor_row = 24;
    tq::master().screen.cursor_column = 80;
    EXPECT_EQ(tqTryToDefWindowBetweenPrompts(), 0);
    tqDefWindowRelCursor(5);
    EXPECT_EQ(WindowText(), "");
    EXPECT_EQ(tqScreenContainsString("x"), 0);
    EXPECT_EQ(tqScreenContainsString("x?"), 0);
}

TEST_F(Windows, ANewSmallerScreenCutsTheWindowBeforeItIsCopiedAgain) {
    SetImage(2, 3, 4, {"abcd", "efgh", "ijkl"});
    tqDefineWindow(1, 1, 3, 2);
    EXPECT_EQ(WindowText(), "fghjkl");
    SetImage(2, 2, 3, {"mno", "pqr"});
    tq::screen::copy_defined_window();
    ExpectRect(Window(), 1, 1, 2, 1);
    EXPECT_EQ(WindowText(), "qr");
}

TEST_F(Windows, RelativeToTheCursor) {
    struct Case {
        const char *name;
        int rows, columns, cursor_column, cursor_row;
        short lines;
        std::int64_t y, height;
    };
    const Case cases[] = {
        {"30 lines with the cursor on line 4", 25, 80, 7, 4, 30, 0, 5},
        {"two lines", 25, 80, 0, 10, 2, 9, 2},
        {"one line", 25, 80, 79, 24, 1, 24, 1},
        {"no lines", 25, 80, 0, 10, 0, 11, 0},
        // The terminal agent reports column 80 while a wrap is pending: the cursor line is
        // then the line after the last row, and the window stops at the screen's end.
        {"cursor column 80 on the last row", 25, 80, 80, 24, 3, 23, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetImage(10, c.rows, c.columns, {}, c.cursor_column, c.cursor_row);
        tqDefWindowRelCursor(c.lines);
        ExpectRect(Window(), 0, c.y, 80, c.height);
        EXPECT_EQ(WindowText().size(), static_cast<std::size_t>(80 * c.height));
    }
}

TEST_F(Windows, BetweenPrompts) {
    struct Case {
        const char *name;
        int slave_type;
        std::vector<std::string> lines;
        int cursor_column, cursor_row;
        short defined;
        std::int64_t y, height;
    };
    const Case cases[] = {
        {"Unix output of the last command", 10,
         {"$ old", "stale", "$ ls", "alpha", "beta", "$ "}, 2, 5, 1, 3, 2},
        {"no prompt above: from line 0", 10, {"one", "two", "$ "}, 2, 2, 1, 0, 2},
        {"prompt directly above", 10, {"$ ls", "$ "}, 2, 1, 0, 0, 0},
        {"cursor on line 0", 10, {"$ "}, 2, 0, 0, 0, 0},
        {"drive prompts", 2, {"C:\\>$ dir", "file", "C:\\>$ "}, 6, 2, 1, 1, 1},
        {"console prompts", 3, {"FS1:load x", "loaded", "done", "FS1:"}, 4, 3, 1, 1, 2},
        {"cursor column 80 on the last row", 10,
         [] {
             std::vector<std::string> rows(25, "out");
             rows[20] = "$ cmd";
             return rows;
         }(),
         80, 24, 1, 21, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetImage(c.slave_type, 25, 80, c.lines, c.cursor_column, c.cursor_row);
        tqDefineWindow(5, 5, 1, 1);
        EXPECT_EQ(tqTryToDefWindowBetweenPrompts(), c.defined);
        if (c.defined) {
            ExpectRect(Window(), 0, c.y, 80, c.height);
            EXPECT_EQ(WindowText().substr(0, c.lines[static_cast<std::size_t>(c.y)].size()),
                      c.lines[static_cast<std::size_t>(c.y)]);
        } else {
            ExpectRect(Window(), 5, 5, 1, 1);
        }
        tqSetErrno(0);
        EXPECT_EQ(tqDefineWindowBetweenPrompts(), c.defined ? 0 : -1);
        EXPECT_EQ(tqGetErrno(), c.defined ? 0 : 1029);
    }
    EXPECT_NE(Errors().find(tq::message(195)), std::string::npos) << Errors();
}

TEST_F(Windows, HandlesAreReusedWithTheirBuffers) {
    SetImage(2, 3, 4, {"abcd", "efgh", "ijkl"});
    EXPECT_EQ(tqDefineWindowHandle(0, 0, 2, 1), 0);
    EXPECT_EQ(tqDefineWindowHandle(1, 1, 2, 2), 1);
    EXPECT_EQ(tqDefineWindowHandle(3, 0, 1, 3), 2);
    char *first = tqGetDefinedWindowText(1);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "fgjk");
    EXPECT_EQ(tqUndefineWindowHandle(1), 0);
    EXPECT_EQ(tqDefineWindowHandle(2, 0, 2, 3), 1) << "the first free entry";
    char *again = tqGetDefinedWindowText(1);
    EXPECT_EQ(again, first) << "its text buffer is kept";
    EXPECT_STREQ(again, "cdghkl");
    EXPECT_STREQ(tqGetDefinedWindowText(2), "dhl");
    EXPECT_STREQ(tqGetDefinedWindowText(0), "ab");
    EXPECT_EQ(tqDefineWindowHandle(0, 0, 1, 1), 3);
}

TEST_F(Windows, BadHandlesAreRefused) {
    SetImage(2, 3, 4, {"abcd", "efgh", "ijkl"});
    ASSERT_EQ(tqDefineWindowHandle(0, 0, 2, 1), 0);
    ASSERT_EQ(tqDefineWindowHandle(0, 0, 2, 1), 1);
    ASSERT_EQ(tqUndefineWindowHandle(1), 0);
    for (short handle : {short{-1}, short{1}, short{2}, short{32767}}) {
        SCOPED_TRACE(handle);
        char buffer[10] = "x";
        tqSetErrno(0);
        EXPECT_EQ(tqGetDefinedWindowText(handle), nullptr);
        EXPECT_EQ(tqGetErrno(), 1112);
        tqSetErrno(0);
        EXPECT_EQ(tqGetDefinedWindowSubText(handle, buffer, sizeof buffer, "", ""), nullptr);
        EXPECT_EQ(tqGetErrno(), 1112);
        tqSetErrno(0);
        EXPECT_EQ(tqDefinedWindowContainsString(handle, "a"), -1);
        EXPECT_EQ(tqGetErrno(), 1112);
        tqSetErrno(0);
        EXPECT_EQ(tqUndefineWindowHandle(handle), -1);
        EXPECT_EQ(tqGetErrno(), 1112);
    }
    EXPECT_NE(Errors().find(tq::message(120)), std::string::npos) << Errors();
}

// The handle operations borrow the defined window: a window defined before is defined
// again afterwards; without one, the handle's rectangle stays defined.
TEST_F(Windows, HandleOperationsBorrowTheDefinedWindow) {
    SetImage(2, 3, 12, {"Name: Alice", "Role: admin"});
    short name = tqDefineWindowHandle(0, 0, 6, 1);
    short role = tqDefineWindowHandle(0, 1, 12, 1);
    ASSERT_GE(role, 0);
    EXPECT_STREQ(tqGetDefinedWindowText(name), "Name: ");
    ExpectRect(Window(), 0, 0, 6, 1);  // no window before: the handle's stays

    tqDefineWindow(0, 2, 6, 1);
    char buffer[20];
    EXPECT_STREQ(tqGetDefinedWindowSubText(role, buffer, sizeof buffer, "Role:", ""), "admin");
    ExpectRect(Window(), 0, 2, 6, 1);
    EXPECT_EQ(tqDefinedWindowContainsString(role, "%s", "Role"), 1);
    EXPECT_EQ(tqDefinedWindowContainsString(name, "Role"), 0);
    EXPECT_EQ(tqDefinedWindowContainsString(name, "n?me"), 1);
    ExpectRect(Window(), 0, 2, 6, 1);
    EXPECT_EQ(WindowText(), "      ");
}

TEST_F(Windows, HandleBetweenPrompts) {
    SetImage(10, 25, 80, {"$ ls", "alpha", "beta", "$ "}, 2, 3);
    tqDefineWindow(1, 1, 1, 1);
    short handle = tqDefineWinHandleBetweenPrompts();
    ASSERT_EQ(handle, 0);
    ExpectRect(Window(), 1, 1, 1, 1);
    std::string text = tqGetDefinedWindowText(handle);
    EXPECT_EQ(text.substr(0, 5), "alpha");
    EXPECT_EQ(text.substr(80, 4), "beta");

    SetImage(10, 25, 80, {"$ ls", "$ "}, 2, 1);
    tqSetErrno(0);
    EXPECT_EQ(tqDefineWinHandleBetweenPrompts(), -1);
    EXPECT_EQ(tqGetErrno(), 1029);
    ExpectRect(Window(), 1, 1, 1, 1);
}

// The plain path compares bytes, case-sensitively; texts with wildcards or line breaks are
// matched anywhere, ignoring case, with "\n" as a line break of the searched lines.
TEST_F(Windows, ScreenSearches) {
    SetImage(2, 3, 10, {"HELLO a*b", "End", "Next x"});
    struct Case {
        const char *text;
        short found;
    };
    const Case cases[] = {
        {"HELLO", 1},
        {"Hello", 0},
        {"H?llo", 1},
        {"h*o", 1},
        {"a/*b", 1},
        {"a/*x", 0},
        {"LO a", 1},
        {"", 1},
        {"End\nNext", 1},
        {"end\nnext", 1},
        {"End\nNext x\n", 1},
        {"HELLO\nEnd", 0},  // "HELLO" is followed by more than blanks on its line
        {"Ne?t y", 0},
        {"b End", 1},  // rows have no separators: a plain text runs on across a row's end
        {"b\nEnd", 1},  // "b" is followed by blanks to its row's end
        {"a/*\nEnd", 0},
    };
    using Search = short (*)(const char *, ...);
    const Search searches[] = {tqScreenContainsString, tqScreenContainsPhrase,
                               ScreenContainsString, ScreenContainsPhrase};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        for (Search search : searches) EXPECT_EQ(search("%s", c.text), c.found);
    }
    EXPECT_EQ(tqScreenContainsString("%d%c", 12, 'x'), 0);
    EXPECT_EQ(tqScreenContainsString("Ne%ct", 'x'), 1);
}

TEST_F(Windows, WindowSearches) {
    SetImage(2, 3, 10, {"alpha     ", "  one  two", "  three   "});
    tqSetErrno(0);
    EXPECT_EQ(tqWindowContainsString("alpha"), -1) << "no window is defined yet";
    EXPECT_EQ(tqGetErrno(), 1031);
    EXPECT_EQ(tqWindowContainsPhrase("alpha"), -1);
    EXPECT_NE(Errors().find(tq::message(31)), std::string::npos) << Errors();

    tqDefineWindow(2, 1, 6, 2);  // "one  t" / "three "
    struct Case {
        const char *text;
        short found;
    };
    const Case cases[] = {
        {"one", 1},         {"alpha", 0},          {"two", 0},
        {"one  t", 1},      {"ONE", 0},            {"O?E", 1},
        {"one*t\nthree", 1}, {"t\nthree", 1},      {"one\nthree", 0},
        {"three\n", 1},      {"e  tt", 1},          {"one  tthree", 1},
        // The leading "*" that steps past "t" stands at the start of "three ", not blank.
        {"\nthree", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tqWindowContainsString("%s", c.text), c.found);
        EXPECT_EQ(tqWindowContainsPhrase("%s", c.text), c.found);
    }
}

// With lead bytes, a wildcard byte that is the second byte of a double-byte character is
// part of that character: the text stays plain and is compared case-sensitively.
TEST_F(Windows, WildcardBytesInsideDoubleByteCharactersAreNotWildcards) {
    SetImage(2, 2, 10, {"A\x81?B\x82*"});
    auto &lead_bytes = tq::master().text.lead_bytes;
    auto saved = lead_bytes;
    lead_bytes = {};
    lead_bytes[0] = {0x81, 0x9F};
    struct Case {
        const char *text;
        short found;
    };
    const Case cases[] = {
        {"A\x81?B", 1},
        {"a\x81?b", 0},  // plain: case counts
        {"\x82*", 1},
        {"b\x82*", 0},
        {"a?\x81?b", 0},  // "?" is one character: the double-byte one is a single cell
        {"a\x81??", 1},   // a real wildcard: case no longer counts
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tqScreenContainsString("%s", c.text), c.found);
    }
    lead_bytes = saved;
}

TEST_F(Windows, ForbiddenAndOversizedPatterns) {
    SetImage(2, 3, 10, {"a\tb"});
    tqSetErrno(0);
    EXPECT_EQ(tqScreenContainsString("a\t?"), -1);
    EXPECT_EQ(tqGetErrno(), 1032);
    EXPECT_NE(Errors().find(tq::message(355, {"\t?*"})), std::string::npos) << Errors();
    EXPECT_EQ(tqScreenContainsString("a\tb"), 1) << "a plain text is never a pattern";
    // A text longer than the work buffer is cut to fit, never written past it.
    std::string huge(50000, 'a');
    EXPECT_EQ(tqScreenContainsString("%s", huge.c_str()), 0);
    EXPECT_EQ(tqScreenContainsString("?%s", huge.c_str()), 0);
}

}  // namespace
