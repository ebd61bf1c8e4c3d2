// Screens from a reference slave read back through the library, replies that must be
// refused without losing step, the keyboard file a slave names, the broadcast line and the
// screen hook; then the text helpers on an image set up directly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "master_fixture.h"
#include "refslave/ref_slave.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tqmaster.h"
#include "tqmaster/core/master_state.h"

namespace {

using namespace tqtest::refslave;

class Screens : public tqtest::MasterFixture {};

// Rebuilds one cell's attribute from `width` little-endian bytes starting at cell * width. With
// width 2 and bytes 0x34, 0x12 at offsets 2 and 3, cell 1 gives 0x1234.
std::uint32_t attribute_at(const unsigned char *attributes, std::size_t cell, unsigned width) {
    std::uint32_t value = 0;
    for (unsigned b = 0; b < width; ++b)
        value |= std::uint32_t{attributes[cell * width + b]} << (8 * b);
    return value;
}

TEST_F(Screens, TextAttributesAndCursorReadBack) {
    struct Case {
        const char *name;
        RefScreen screen;
    };
    std::vector<Case> cases;
    {
        // Only some cells get explicit attributes. The expected values below come from
        // RefScreen::Attribute, so the check follows whatever the reference slave fills in for the
        // other cells.
        RefScreen s = TextScreen({"C:\\>dir", "", "   3 files"});
        s.attributes = {{0x70, 0x70, 0x07, 0x0F}, {}, {0x1F}};
        s.cursor_column = 7;
        s.cursor_row = 0;
        s.video_mode = 3;
        s.beep = 1;
        cases.push_back({"IBM workstation 80 x 25", s});
    }
    {
        RefScreen s = TextScreen({"PC98 screen", "row two"});
        s.machine_type = "PC98";
        s.attribute_width = 2;
        s.rows = 3;
        s.columns = 12;
        // Two-byte attributes are read back from the library's array in little-endian order by
        // attribute_at.
        s.attributes = {{0x1234, 0x1234, 0xE1E1}, {0x0001}};
        s.fill_attribute = 0x00E1;
        s.cursor_column = 11;
        s.cursor_row = 2;
        cases.push_back({"PC98 with 2-byte attributes", s});
    }
    {
        RefScreen s = TextScreen({"wide"});
        s.machine_type = "DOSV";
        s.attribute_width = 4;
        s.rows = 2;
        s.columns = 132;
        s.attributes = {{0x11223344, 0x55555555}};
        cases.push_back({"DOSV with 4-byte attributes, 132 columns", s});
    }
    {
        // The three-argument constructor keeps the embedded NUL, where a plain literal would stop
        // at it. The library must show that cell as a space.
        RefScreen s = TextScreen({std::string("a\0b", 3), "$ "});
        s.slave_type = 10;
        // Per the case name, a size of 0 stands for 25 x 80. The expected sizes therefore come
        // from ImageRows and ImageColumns, not from rows and columns.
        s.rows = 0;
        s.columns = 0;
        s.cursor_column = 2;
        s.cursor_row = 1;
        cases.push_back({"Unix host, size 0 means 25 x 80, NUL cells read as spaces", s});
    }
    // All cases run against this one attached slave in turn, so each screen replaces the previous
    // image, including its size and attribute width.
    RefSlave slave({.address = "127.23.11.1"});
    ASSERT_GE(Attach("127.23.11.1"), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        slave.SetScreen(c.screen);
        ASSERT_EQ(tqGetScreen(), 0) << Errors();
        std::string expected = c.screen.AllText();
        for (char &ch : expected)
            if (ch == '\0') ch = ' ';
        EXPECT_EQ(std::string(tqGetScreenText()), expected);
        EXPECT_EQ(tqGetSlaveRows(), c.screen.ImageRows());
        EXPECT_EQ(tqGetSlaveColumns(), c.screen.ImageColumns());
        EXPECT_EQ(tqGetCursorX(), c.screen.cursor_column);
        EXPECT_EQ(tqGetCursorY(), c.screen.cursor_row);
        // The cursor test must match exactly: one column to the right already fails.
        EXPECT_EQ(tqCursorIsAtPos(c.screen.cursor_column, c.screen.cursor_row), 1);
        EXPECT_EQ(tqCursorIsAtPos(c.screen.cursor_column + 1, c.screen.cursor_row), 0);
        EXPECT_EQ(tqGetSlaveVideoMode(), c.screen.video_mode);
        EXPECT_EQ(tqBeepOccurred(), c.screen.beep);
        EXPECT_EQ(tq::master().slaves.slave_type, c.screen.slave_type);
        // The stride comes from the reference slave's stream width, which sets how many bytes each
        // cell takes in tqGetScreenAttributes.
        unsigned width = c.screen.StreamAttributeWidth();
        const unsigned char *attributes = tqGetScreenAttributes();
        ASSERT_NE(attributes, nullptr);
        // Cells are laid out row by row, so cell r * columns + col is compared for every cell of
        // the image.
        for (int r = 0; r < c.screen.ImageRows(); ++r)
            for (int col = 0; col < c.screen.ImageColumns(); ++col)
                ASSERT_EQ(attribute_at(attributes, r * c.screen.ImageColumns() + col, width),
                          c.screen.Attribute(r, col))
                    << "row " << r << " column " << col;
    }
}

// A reply in graphics mode 0x12, or from slave type 9 or 5, is read and its slave type stored. The
// held text and cursor stay those of the first screen.
TEST_F(Screens, GraphicsModeAndScreenlessSlavesLeaveTheImage) {
    RefSlave slave({.address = "127.23.11.2"});
    RefScreen first = TextScreen({"kept"});
    first.cursor_column = 4;
    slave.SetScreen(first);
    ASSERT_GE(Attach("127.23.11.2"), 0);
    for (auto [mode, type] : {std::pair{0x12, 2}, std::pair{3, 9}, std::pair{3, 5}}) {
        RefScreen other = TextScreen({"changed"});
        other.video_mode = static_cast<std::uint8_t>(mode);
        other.slave_type = static_cast<std::uint8_t>(type);
        other.cursor_column = 9;
        slave.SetScreen(other);
        ASSERT_EQ(tqGetScreen(), 0);
        EXPECT_EQ(std::string(tqGetScreenText(), 4), "kept");
        EXPECT_EQ(tqGetCursorX(), 4);
        EXPECT_EQ(tq::master().slaves.slave_type, type);
    }
    // A plain text screen afterwards must replace the image, which shows each skipped reply was
    // read to its end.
    slave.SetScreen(TextScreen({"fresh"}));
    ASSERT_EQ(tqGetScreen(), 0) << "still in step";
    EXPECT_EQ(std::string(tqGetScreenText(), 5), "fresh");
}

// Each malformed reply must fail with 1146 and a message naming the slave and the fault. It must
// still be consumed completely, so the following reply is read normally.
TEST_F(Screens, MalformedRepliesFailAfterTheStreamAndStayInStep) {
    RefSlave slave({.address = "127.23.11.3"});
    ASSERT_GE(Attach("127.23.11.3"), 0);
    struct Case {
        const char *name;
        std::vector<Frame> reply;
        const char *what;
    };
    // Builds a valid screen, lets the case change one field, and encodes it as reply frames.
    auto screen_reply = [](auto edit) {
        RefScreen s = TextScreen({"bad"});
        edit(s);
        return EncodeScreenReply(s);
    };
    std::vector<Case> cases = {
        {"attribute width 3", screen_reply([](RefScreen &s) {
             s.machine_type = "PS55";
             s.attribute_width = 3;
         }),
         "attribute width 3"},
        {"more than 256 rows", screen_reply([](RefScreen &s) { s.rows = 300; }), "300 rows"},
        {"more than 256 columns", screen_reply([](RefScreen &s) { s.columns = 65535; }),
         "65535 columns"},
    };
    {
        // Runs far beyond a 2 x 5 image, then a repeat of -32768 in the character pass.
        RefScreen s = TextScreen({});
        // A 2 x 5 image holds 10 cells, so the first run of 50 attribute cells already overflows.
        // The character pass then repeats 32768 cells.
        s.rows = 2;
        s.columns = 5;
        std::vector<Frame> reply{s.Header()};
        StreamWriter writer;
        writer.Repeat(50, 0x07);
        writer.End();
        writer.Repeat(32768, 'x');
        writer.End();
        for (const Frame &f : writer.Finish()) reply.push_back(f);
        cases.push_back(
            {"runs beyond the image", reply, "screen stream runs past the 2 x 5 image"});
    }
    // The good screen answers the request after each malformed one. A reply left half read would
    // show up as wrong text.
    slave.SetScreen(TextScreen({"good screen"}));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Queues the raw frames as the answer to the next request of code 3, the screen request.
        slave.QueueRawReply(c.reply, 3);
        EXPECT_EQ(tqGetScreen(), -1);
        EXPECT_EQ(tqGetErrno(), 1146);
        EXPECT_NE(Errors().find("Malformed reply from the slave " + Identifier("127.23.11.3") +
                                ": " + c.what),
                  std::string::npos)
            << Errors();
        ASSERT_EQ(tqGetScreen(), 0) << "the next reply is read in step";
        EXPECT_EQ(std::string(tqGetScreenText(), 11), "good screen");
    }
}

TEST_F(Screens, KeyboardFileNamedBySlave) {
    tqtest::TempDir folder;
    // The table has two bytes per character code. 'a' is 97, so bytes 194 and 195 hold the typed
    // character and its scan code.
    std::string alternative(2800, '\0');
    alternative[2 * 'a'] = 'q';  // this table types "a" as "q", scan code 16
    alternative[2 * 'a' + 1] = 16;
    tqtest::write_file((folder / "ALT.TQK").string(), alternative);
    // This file is one byte short of the 2800-byte table. It is found but refused with 1014, and
    // the read error is logged.
    tqtest::write_file((folder / "SHORT.TQK").string(), std::string(2799, 'x'));
    // The folder is appended to PATH so a bare file name can be found there.
    std::string path = std::string(std::getenv("PATH")) + ":" + folder.path().string();
    setenv("PATH", path.c_str(), 1);

    RefSlave slave({.address = "127.23.11.4"});
    ASSERT_GE(Attach("127.23.11.4"), 0);
    struct Case {
        std::string name;
        short error;
    };
    // Names with a directory part, a missing file, a 300-character name and the lower-case
    // spelling are all refused with 1013, even where the file exists. The exact name ALT.TQK is
    // accepted.
    const Case cases[] = {
        {"../STANDARD.TQK", 1013},
        {"/etc/passwd", 1013},
        {folder.path().string() + "/ALT.TQK", 1013},
        {"NOWHERE.TQK", 1013},
        {"SHORT.TQK", 1014},
        {std::string(300, 'K'), 1013},
        {"alt.tqk", 1013},
        {"ALT.TQK", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RefScreen s = TextScreen({"keyboard"});
        s.keyboard_file = c.name;
        slave.SetScreen(s);
        EXPECT_EQ(tqGetScreen(), c.error ? -1 : 0);
        if (c.error) {
            EXPECT_EQ(tqGetErrno(), c.error);
        }
        // After every case, accepted or refused, a plain screen must read normally.
        slave.SetScreen(TextScreen({"in step"}));
        ASSERT_EQ(tqGetScreen(), 0) << "the next reply is read in step";
        EXPECT_EQ(std::string(tqGetScreenText(), 7), "in step");
    }
    // The last screen named STANDARD.TQK again: typing uses its table.
    slave.ClearRequests();
    // Selects ALT.TQK again after the request log is cleared, so the one code 2 request afterwards
    // is the keystroke typed below.
    RefScreen alt = TextScreen({"alt"});
    alt.keyboard_file = "ALT.TQK";
    slave.SetScreen(alt);
    ASSERT_EQ(tqGetScreen(), 0);
    // Typing "a" sends one code 2 request. Bytes 4 and 5 of its frame carry the character and scan
    // code from ALT.TQK's table, 'q' and 16.
    ASSERT_EQ(tqSimpleType("a"), 0);
    auto typed = slave.RequestsWithCode(2);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].frame[4], 'q');
    EXPECT_EQ(typed[0].frame[5], 16);
    EXPECT_NE(Errors().find("Error reading file SHORT.TQK"), std::string::npos);
}

// Shared with counting_hook, which counts each call. When hook_fails is set, it also raises the
// flag that makes the reception fail.
int hook_calls = 0;
bool hook_fails = false;
void counting_hook() {
    ++hook_calls;
    if (hook_fails) tq::master().screen.hook_failed = true;
}

TEST_F(Screens, BroadcastLineAndScreenHook) {
    RefSlave slave({.address = "127.23.11.5"});
    ASSERT_GE(Attach("127.23.11.5"), 0);
    hook_calls = 0;
    // Installing a hook while attached fetches a screen at once, which calls the hook one time.
    ASSERT_EQ(tqInstallScreenHook(counting_hook), 0);
    EXPECT_EQ(hook_calls, 1) << "installing while connected fetches a screen";

    struct Case {
        const char *name;
        int row;
        const char *line;
        const char *message;  // null: not a broadcast
    };
    // In these cases a broadcast is a line on the first or last row that starts with ">>" and
    // contains "(". The message is the text between them with surrounding blanks removed: ">>
    // Server going down   (" gives "Server going down".
    const Case cases[] = {
        {"last row", 24, ">>  Server going down   (CTRL-ENTER to clear)", "Server going down"},
        {"first row", 0, ">>Mail( from admin", "Mail"},
        {"middle row is ignored", 12, ">> not a broadcast (x)", nullptr},
        {"no parenthesis", 24, ">> no bracket", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RefScreen s = TextScreen({});
        s.Write(c.row, 0, c.line);
        slave.SetScreen(s);
        // Requests are cleared after the screen is set, so only the keys sent during this
        // reception are counted.
        slave.ClearRequests();
        hook_calls = 0;
        ASSERT_EQ(tqGetScreen(), 0);
        auto keys = slave.RequestsWithCode(2);
        // A broadcast skips the hook and is dismissed with one key request: character 10, scan
        // code 28, shift state 4.
        if (c.message) {
            EXPECT_STREQ(tqGetNetMessage(), c.message);
            EXPECT_EQ(hook_calls, 0);
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(keys[0].frame[4], 10) << "Ctrl+Enter: the table's entry 710";
            EXPECT_EQ(keys[0].frame[5], 28);
            EXPECT_EQ(keys[0].frame[6], 4) << "shift state Ctrl";
        } else {
            EXPECT_STREQ(tqGetNetMessage(), "");
            EXPECT_EQ(hook_calls, 1);
            EXPECT_TRUE(keys.empty());
        }
    }
    // The slave still holds the last case's screen, which is no broadcast, so the hook runs and
    // its raised flag alone fails this reception.
    hook_fails = true;
    EXPECT_EQ(tqGetScreen(), -1) << "a hook that sets the failed flag fails the reception";
    hook_fails = false;
    // Removing the hook with nullptr stops the calls.
    EXPECT_EQ(tqInstallScreenHook(nullptr), 0);
    hook_calls = 0;
    ASSERT_EQ(tqGetScreen(), 0);
    EXPECT_EQ(hook_calls, 0);
}

TEST_F(Screens, ConsoleAndPasswordStatus) {
    RefSlave slave({.address = "127.23.11.6"});
    ASSERT_GE(Attach("127.23.11.6"), 0);
    slave.SetConsole({.screens = {{.name = "System Console", .module = "SERVER.ZVX"}}});
    struct Case {
        std::uint8_t status;
        short error;
    };
    // Status 0 succeeds, while 1, 3 and 7 fail with 1009, 1148 and 1111. In each of the four cases
    // the console screen and module names are still stored.
    for (const Case c : {Case{0, 0}, Case{1, 1009}, Case{3, 1148}, Case{7, 1111}}) {
        SCOPED_TRACE(static_cast<int>(c.status));
        RefScreen s = TextScreen({"0:"});
        s.slave_type = 3;
        s.console_status = c.status;
        slave.SetScreen(s);
        EXPECT_EQ(tqGetScreen(), c.error ? -1 : 0);
        if (c.error) {
            EXPECT_EQ(tqGetErrno(), c.error);
        }
        EXPECT_EQ(tq::master().screen.console_screen_name, "System Console");
        EXPECT_EQ(tq::master().screen.console_module_name, "SERVER.ZVX");
    }
    // The failures log the console screen name followed by its module name.
    EXPECT_NE(Errors().find("System Console SERVER.ZVX"), std::string::npos) << Errors();

    // This plain screen answers the request after the queued header, which shows the header-only
    // reply was taken as complete.
    slave.SetScreen(TextScreen({"after"}));
    // A refused password is answered with the header alone (byte 10 set).
    RefScreen refused = TextScreen({});
    refused.slave_type = 3;
    // With the password flag set, the header alone forms the whole reply, and the library turns it
    // into error 1140.
    refused.password_flag = 1;
    slave.QueueRawReply({refused.Header()}, 3);
    EXPECT_EQ(tqGetScreen(), -1);
    EXPECT_EQ(tqGetErrno(), 1140);
    EXPECT_EQ(tqGetScreen(), 0) << "still in step";
}

// ---- text helpers on an image set up directly ---------------------------------------------

class ScreenText : public tqtest::MasterFixture {
  protected:
    // Writes the image straight into the library's state. It builds a rows x columns text of
    // blanks, copies each line over the start of its row and appends a NUL; the cursor is cut to a
    // byte.
    void SetImage(int slave_type, int rows, int columns, const std::vector<std::string> &lines,
                  int cursor_column, int cursor_row) {
        auto &screen = tq::master().screen;
        screen.rows = rows;
        screen.columns = columns;
        std::string text(static_cast<std::size_t>(rows * columns), ' ');
        for (std::size_t r = 0; r < lines.size(); ++r)
            text.replace(r * static_cast<std::size_t>(columns), lines[r].size(), lines[r]);
        screen.text.assign(text.begin(), text.end());
        screen.text.push_back('\0');
        screen.cursor_column = static_cast<std::uint8_t>(cursor_column);
        screen.cursor_row = static_cast<std::uint8_t>(cursor_row);
        tq::master().slaves.slave_type = static_cast<short>(slave_type);
    }
};

// With no screen fetched, the text helpers give empty results, the attribute pointer is null and
// the width is 1.
TEST_F(ScreenText, BeforeTheFirstScreen) {
    EXPECT_STREQ(tqGetScreenText(), "");
    EXPECT_EQ(tqGetScreenAttributes(), nullptr);
    EXPECT_EQ(tq::master().screen.attribute_width, 1u);
    EXPECT_STREQ(tqGetTextBeforeCursor(), "");
    EXPECT_EQ(tqCursorIsAtPrompt(), 0);
    char buffer[8] = "x";
    // Empty start and end markers return the buffer itself, holding an empty string.
    EXPECT_EQ(tqGetScreenSubText(buffer, sizeof buffer, "", ""), buffer);
    EXPECT_STREQ(buffer, "");
}

TEST_F(ScreenText, SubText) {
    SetImage(2, 3, 20, {"Name:   Alice", "Role: admin  End", "tail   "}, 0, 0);
    struct Case {
        const char *start;
        const char *end;
        short size;
        const char *expected;  // null: no result
    };
    // The whole image is the rows run together with trailing blanks dropped. A size of 5 leaves
    // room for four characters and the NUL. An end marker found only before the start gives no
    // result.
    const Case cases[] = {
        {"", "", 100, "Name:   Alice       Role: admin  End    tail"},
        {"", "", 5, "Name"},
        {"Name:", "Role", 100, "Alice"},
        {"Role:", "", 100, "admin  End    tail"},
        {"Role:", "End", 100, "admin"},
        {"Missing", "", 100, nullptr},
        {"Role:", "Name", 100, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " .. " + c.end);
        char buffer[100];
        // errno is set to 55 first, to show that every call, found or not, clears it to 0.
        tqSetErrno(55);
        char *result = tqGetScreenSubText(buffer, c.size, c.start, c.end);
        EXPECT_EQ(tqGetErrno(), 0);
        if (c.expected) {
            ASSERT_EQ(result, buffer);
            EXPECT_STREQ(buffer, c.expected);
        } else {
            EXPECT_EQ(result, nullptr);
            EXPECT_STREQ(buffer, "");
        }
    }
    char buffer[20];
    tqSetErrno(0);
    // Window sub-text needs a defined window; without one it fails with 1031.
    EXPECT_EQ(tqGetWindowSubText(buffer, sizeof buffer, "", ""), nullptr);
    EXPECT_EQ(tqGetErrno(), 1031) << "no window is defined";
}

TEST_F(ScreenText, CursorLineAndPrompts) {
    struct Case {
        const char *name;
        int slave_type, rows, columns;
        std::vector<std::string> lines;
        int cursor_column, cursor_row;
        const char *before_cursor;
        short at_prompt;
    };
    // The text before the cursor is cut at the cursor, with trailing blanks dropped. In the
    // 132-column case lines are 80 cells long, so row 1 starts at cell 80, where "$ x" was
    // written, and column 5 gives "$ x".
    const Case cases[] = {
        {"Unix prompt, cursor at column 2", 10, 25, 80, {"", "$ "}, 2, 1, "$", 1},
        {"Unix prompt, cursor at column 5", 10, 25, 80, {"", "$ ls"}, 5, 1, "$ ls", 0},
        {"Unix line without the prompt", 10, 25, 80, {"# "}, 2, 0, "#", 0},
        {"cursor column 80 on the last row: no line", 10, 25, 80, {}, 80, 24, "", 0},
        {"132 columns: 80-cell lines", 10, 3, 132, {std::string(80, 'a') + "$ x"}, 5, 1, "$ x", 0},
        {"screen narrower than 80", 10, 2, 30, {"$ ", "zz"}, 2, 0, "$", 1},
        {"console prompt", 3, 25, 80, {"FS1:"}, 4, 0, "FS1:", 1},
        {"console path is not a prompt", 3, 25, 80, {"SYS:/PUBLIC:"}, 12, 0, "SYS:/PUBLIC:", 0},
        {"console line with a space first", 7, 25, 80, {"a b:"}, 4, 0, "a b:", 0},
        {"cursor past the drive prompt", 2, 25, 80, {"C:\\>$ "}, 6, 0, "C:\\>$", 0},
        {"drive prompt ends after the marker", 2, 25, 80, {"C:$dir"}, 3, 0, "C:$", 1},
        {"no colon second", 2, 25, 80, {"CC$"}, 3, 0, "CC$", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetImage(c.slave_type, c.rows, c.columns, c.lines, c.cursor_column, c.cursor_row);
        EXPECT_STREQ(tqGetTextBeforeCursor(), c.before_cursor);
        // Blanks added after the expected text still match, so the comparison ignores trailing
        // blanks.
        EXPECT_EQ(tqIsTextBeforeCursor((std::string(c.before_cursor) + "   ").c_str()), 1);
        EXPECT_EQ(tqIsTextBeforeCursor("something else"), 0);
        // Here a Unix line is a prompt with the cursor right after "$ ", but not after "# " or
        // after further text. A drive line needs the colon second: "C:$" passes and "CC$" fails.
        EXPECT_EQ(tqCursorIsAtPrompt(), c.at_prompt);
    }
}

// The window is set up by hand at x 2, y 1, 4 x 2 cells, with its text given directly rather than
// copied from the image.
TEST_F(ScreenText, ConsoleDisplay) {
    SetImage(2, 3, 6, {"abcdef", "ghijkl", "mnopqr"}, 0, 0);
    auto &screen = tq::master().screen;
    screen.window_defined = true;
    screen.window_x = 2;
    screen.window_y = 1;
    screen.window_width = 4;
    screen.window_height = 2;
    screen.window_text = std::vector<char>{'i', 'j', 'k', 'l', 'o', 'p', 'q', 'r', '\0'};
    ::testing::internal::CaptureStdout();
    tqDisplayWindow();
    std::string shown = ::testing::internal::GetCapturedStdout();
    // Cleared console, one line above, two columns in, the screen's last column left out.
    EXPECT_EQ(shown, "\x1b[H\x1b[2J\n  ijk\n  opq\n");
    ::testing::internal::CaptureStdout();
    tqDisplayScreen();
    // The whole screen is printed as one run, with no line breaks.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "abcdefghijklmnopqr");
}

}  // namespace
