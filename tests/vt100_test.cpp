// The VT100 emulator against a table of byte strings: after feeding each, every cell of the
// image, the cursor and the pending wrap must be as listed, and nothing around the image may
// have changed. Below the table, the state the image does not show (renditions saved with
// the cursor, character-set and start-up state).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/vt100/emulator.h"
#include "vt100_screen.h"

namespace vt = tq::ttyagent;
using vt::testing::TestScreen;

namespace {

// One expected row of the image; the test pads it to a full 80-column string before comparing, so
// a row lists its text only up to its last non-blank cell.
struct Row {
    // Zero-based image row; the test indexes the expected image with at(), so a value outside 0 to
    // kRows-1 throws and fails that case instead of writing past the vector.
    int row;
    std::string text;  // from column 0; the rest of the row is blank
};

// One table entry: the bytes fed to a fresh screen and what must hold afterwards; the name also
// becomes the test's name.
struct Case {
    std::string name;
    std::string input;
    std::vector<Row> rows;  // rows not listed are blank
    // Zero-based, like the screen block's cursor field it is compared with.
    int cursor_row;
    // Zero-based, and may be 80, one past the last column, which is where printing a row's 80th
    // character leaves the cursor; with wrap_pending false there it shows that a backspace, line
    // feed or insert cancelled the wrap without moving back.
    int cursor_column;
    // Compared with the block's integer flag as 1 or 0; most cases leave it false, since a pending
    // wrap only follows a character or tab at the last column.
    bool wrap_pending = false;
};

// Column i gets the digit i mod 10, so a shifted cell in a mismatch report shows how far it moved;
// digits(12) is "012345678901".
std::string digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + i % 10);
    return s;
}

// Blank padding for expected rows; the cast keeps a signed count out of the size constructor.
std::string spaces(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// Exactly one full row, the input for every case that reaches the last column.
const std::string k80 = digits(80);

// "A" .. "F" on rows 0-5, cursor at the end of row 5.
const std::string kSixRows = "A\r\nB\r\nC\r\nD\r\nE\r\nF";

// The image codes of the line-drawing characters 0x60-0x7E.
std::string line_drawing_codes() {
    // Each input character from 0x60 to 0x7E maps in order to one code from 0x01 to 0x1F, 31 in
    // all; in LineDrawingRange, "^" plus those 31 characters plus "AZ" leaves the cursor at column
    // 34.
    std::string s;
    for (int code = 0x01; code <= 0x1F; ++code) s += static_cast<char>(code);
    return s;
}

// One case a line (or two), aligned by hand.
// clang-format off
std::vector<Case> cases() {
    // Each name must be unique and usable as a test name, since the instantiation below takes it
    // as it stands. Octal escapes stop after three digits, so "\0337" is ESC followed by '7' and
    // "\3011" is byte 0301 followed by '1'. Strings holding a NUL byte pass their length, since
    // the const char* constructor would stop at it.
    return {
        // Printing and controls.
        {"Print", "abc", {{0, "abc"}}, 0, 3},
        {"BellAndDeleteShowNothing", "a\007b\177c", {{0, "abc"}}, 0, 3},
        {"CarriageReturnLineFeed", "ab\r\ncd", {{0, "ab"}, {1, "cd"}}, 1, 2},
        {"VerticalTabAndFormFeedAreLineFeeds", "a\013b\014c",
         {{0, "a"}, {1, " b"}, {2, "  c"}}, 2, 3},
        {"BackspaceStopsAtColumnZero", "\b\bab\bc", {{0, "ac"}}, 0, 2},
        {"EightBitBytesPrintTheirSevenBitCharacter", "\301\342", {{0, "Ab"}}, 0, 2},
        {"EightBitByteInsideAControlSequence", "\033[\3011;5HX", {{0, "A   X"}}, 0, 5},
        {"EightBitControlsPrintTheirCode", std::string("\200\233", 2),
         {{0, std::string("\000\033", 2)}}, 0, 2},

        // Cursor addressing.
        {"CursorPosition", "\033[5;10HX", {{4, spaces(9) + "X"}}, 4, 10},
        {"CursorPositionWithF", "\033[3;4fZ", {{2, "   Z"}}, 2, 4},
        {"CursorHome", "\033[5;10H\033[HX", {{0, "X"}}, 0, 1},
        {"CursorPositionZeroMeansOne", "\033[3;3H\033[0;0HX", {{0, "X"}}, 0, 1},
        {"CursorPositionOneParameter", "\033[3;3H\033[7HX", {{6, "X"}}, 6, 1},
        {"CursorPositionClampsToTheImage", "\033[99;999HB", {{24, spaces(79) + "B"}}, 24, 80, true},
        {"RelativeMoves", "\033[10;10H\033[3AU\033[2BD\033[5CF\033[4DB",
         {{6, spaces(9) + "U"}, {8, spaces(10) + "D  B  F"}}, 8, 14},
        {"RelativeMovesClampAtTheEdges", "\033[99A\033[99DX\033[99C\033[99BY",
         {{0, "X"}, {24, spaces(79) + "Y"}}, 24, 80, true},
        {"ZeroCountMovesByOne", "\033[3;3H\033[0A\033[0DX", {{1, " X"}}, 1, 2},

        // Wrap at the last column.
        {"EightyCharactersLeaveTheWrapPending", k80, {{0, k80}}, 0, 80, true},
        {"EightyFirstCharacterWraps", k80 + "x", {{0, k80}, {1, "x"}}, 1, 1},
        {"WrapOnTheLastRowScrolls", "top\033[25;1H" + k80 + "x", {{23, k80}, {24, "x"}}, 24, 1},
        {"WrapOnTheRegionBottomScrollsTheRegion", "\033[4;1Hkeep\033[1;3r\033[3;1H" + k80 + "xy",
         {{1, k80}, {2, "xy"}, {3, "keep"}}, 2, 2},
        {"BackspaceAfterTheLastColumnOnlyCancelsTheWrap", k80 + "\bX", {{0, k80}}, 0, 80},
        {"SecondBackspaceStepsBack", k80 + "\b\bX", {{0, k80.substr(0, 79) + "X"}}, 0, 80, true},
        {"CarriageReturnCancelsTheWrap", k80 + "\rZ", {{0, "Z" + k80.substr(1)}}, 0, 1},
        {"LineFeedCancelsTheWrap", k80 + "\nX", {{0, k80}}, 1, 80},
        {"CursorPositionCancelsTheWrap", k80 + "\033[1;1HX", {{0, "X" + k80.substr(1)}}, 0, 1},
        {"EraseBelowCancelsTheWrap", k80 + "\033[JX", {{0, k80}}, 0, 80},

        // Tab stops.
        {"TabStopsEveryEightColumns", "\tA\tB", {{0, spaces(8) + "A" + spaces(7) + "B"}}, 0, 17},
        {"TabToTheLastColumnSetsTheWrap", "\033[1;75H\t", {}, 0, 79, true},
        {"PrintAfterTabToTheLastColumn", "\033[1;75H\tX", {{0, spaces(79) + "X"}}, 0, 80, true},
        {"TabWithTheWrapPendingStartsTheNextRow", k80 + "\tX",
         {{0, k80}, {1, spaces(8) + "X"}}, 1, 9},
        {"SecondTabAtTheLastColumnStartsTheNextRow", "\033[1;75H\t\tX",
         {{1, spaces(8) + "X"}}, 1, 9},
        {"SetTabStop", "\033[1;5H\033H\r\tX", {{0, "    X"}}, 0, 5},
        {"ClearTabStopAtTheCursor", "\033[1;9H\033[g\r\tX", {{0, spaces(16) + "X"}}, 0, 17},
        {"ClearTabStopWithParameterZero", "\033[1;9H\033[0g\r\tX", {{0, spaces(16) + "X"}}, 0, 17},
        {"ClearAllTabStops", "\033[3g\tX", {{0, spaces(79) + "X"}}, 0, 80, true},
        {"TabClearWithAnotherParameterDoesNothing", "\033[1;9H\033[2g\r\tX",
         {{0, spaces(8) + "X"}}, 0, 9},

        // Scroll regions.
        {"ScrollRegionHomesTheCursor", "abc\033[2;5rX", {{0, "Xbc"}}, 0, 1},
        {"InvertedScrollRegionChangesNothing", "\033[3;3Habc\033[5;2rX", {{2, "  abcX"}}, 2, 6},
        {"OneRowScrollRegionChangesNothing", "\033[3;3Habc\033[5;5rX", {{2, "  abcX"}}, 2, 6},
        {"OneRowRegionAtTheLastRowChangesNothing", "\033[3;3Habc\033[25rX", {{2, "  abcX"}}, 2, 6},
        {"TwoRowsAreTheSmallestRegion", kSixRows + "\033[24;25r\033[25;1H\nX",
         {{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}, {4, "E"}, {5, "F"}, {24, "X"}}, 24, 1},
        {"LineFeedScrollsTheRegionOnly", kSixRows + "\033[2;4r\033[4;1H\nx",
         {{0, "A"}, {1, "C"}, {2, "D"}, {3, "x"}, {4, "E"}, {5, "F"}}, 3, 1},
        {"ReverseIndexScrollsTheRegionDown", kSixRows + "\033[2;4r\033[2;1H\033Mx",
         {{0, "A"}, {1, "x"}, {2, "B"}, {3, "C"}, {4, "E"}, {5, "F"}}, 1, 1},
        {"ReverseIndexOnTheTopRow", "ab\033Mc", {{0, "  c"}, {1, "ab"}}, 0, 3},
        {"CursorDownStopsAtTheRegionBottom", "\033[2;4r\033[2;1H\033[10BX", {{3, "X"}}, 3, 1},
        {"CursorDownBelowTheRegion", "\033[2;4r\033[6;1H\033[30BX", {{24, "X"}}, 24, 1},
        {"CursorUpStopsAtTheRegionTop", "\033[3;5r\033[5;1H\033[9AX", {{2, "X"}}, 2, 1},
        {"CursorUpAboveTheRegion", "\033[3;5r\033[2;1H\033[9AX", {{0, "X"}}, 0, 1},
        {"LineFeedBelowTheRegionDoesNotScroll", "\033[1;3rtop\033[24;1H\n\nX",
         {{0, "top"}, {24, "X"}}, 24, 1},
        {"RegionBottomBeyondTheScreenMeansTheLastRow",
         "top\r\nr1\r\nr2\r\nr3\033[3;99r\033[25;1H\nX",
         {{0, "top"}, {1, "r1"}, {2, "r3"}, {24, "X"}}, 24, 1},
        {"RegionWithoutParametersIsTheWholeScreen", "top\033[2;4r\033[r\033[25;1H\nX",
         {{24, "X"}}, 24, 1},

        // Erase modes.
        {"EraseLineToTheEnd", "abcdef\033[1;3H\033[K", {{0, "ab"}}, 0, 2},
        {"EraseLineFromTheStart", "abcdef\r\nabcdef\r\nabcdef\033[2;3H\033[1K",
         {{0, "abcdef"}, {1, "   def"}, {2, "abcdef"}}, 1, 2},
        {"EraseWholeLine", "abc\r\ndef\033[2;2H\033[2K", {{0, "abc"}}, 1, 1},
        {"EraseLineWithAnotherModeDoesNothing", "abc\033[1;2H\033[3K", {{0, "abc"}}, 0, 1},
        {"EraseBelow", "abcdef\r\nabcdef\r\nabcdef\033[2;3H\033[J",
         {{0, "abcdef"}, {1, "ab"}}, 1, 2},
        {"EraseAbove", "abcdef\r\nabcdef\r\nabcdef\033[2;3H\033[1J",
         {{1, "   def"}, {2, "abcdef"}}, 1, 2},
        {"EraseScreenKeepsTheCursor", "abc\r\ndef\033[2J", {}, 1, 3},
        {"EraseDisplayWithAnotherModeDoesNothing", "abc\033[3J", {{0, "abc"}}, 0, 3},
        // Through the cursor with the wrap pending is through the row's last column: never
        // the next row's first cell, nor on the last row the byte after the image.
        {"EraseLineStartWithTheWrapPending", "\033[2;1Hnext\033[1;1H" + k80 + "\033[1K",
         {{1, "next"}}, 0, 80, true},
        {"EraseLineStartWithTheWrapPendingOnTheLastRow", "\033[25;1H" + k80 + "\033[1K",
         {}, 24, 80, true},
        {"EraseAboveWithTheWrapPendingOnTheLastRow", "top\033[25;1H" + k80 + "\033[1J",
         {}, 24, 80, true},
        {"EraseLineStartPastTheLastColumnOnTheLastRow", "\033[25;1H" + k80 + "\b\033[1K",
         {}, 24, 80},
        {"EraseAbovePastTheLastColumnOnTheLastRow", "\033[25;1H" + k80 + "\b\033[1J", {}, 24, 80},
        {"EraseLineEndPastTheLastColumn", k80 + "\033[K", {{0, k80}}, 0, 80, true},
        {"EraseBelowPastTheLastColumnStartsOnTheNextRow", "\033[2;1Hnext\033[1;1H" + k80 + "\033[J",
         {{0, k80}}, 0, 80},

        // Character sets.
        {"LineDrawing", "\033(0q_\033(Bq", {{0, "\022\177q"}}, 0, 3},
        {"LineDrawingRange", "\033(0^`abcdefghijklmnopqrstuvwxyz{|}~AZ",
         {{0, "^" + line_drawing_codes() + "AZ"}}, 0, 34},
        {"ShiftOutSelectsG1", "\033)0\016q\017q", {{0, "\022q"}}, 0, 2},
        {"UnitedKingdomSet", "\033(A#\033(B#", {{0, "\036#"}}, 0, 2},
        {"UnknownSetsDropCharacters", "\033(1x\033(2y\033(Bz", {{0, "z"}}, 0, 1},
        {"DesignationWithAnotherFinalIsIgnored", "\033(Cx", {{0, "x"}}, 0, 1},
        {"SingleShift2", "\033*0\033Nqq", {{0, "\022q"}}, 0, 2},
        {"SingleShift3", "\033+0\033Oqq", {{0, "\022q"}}, 0, 2},
        {"LockingShifts", "\033*0\033+A\033nq\033o#\017q", {{0, "\022\036q"}}, 0, 3},
        {"LockingShiftsRightDoNotPrint", "\033)0\033~q\033}q\033|q", {{0, "qqq"}}, 0, 3},

        // Save and restore.
        {"SaveAndRestore", "\033[5;10H\0337\033[HX\0338Y",
         {{0, "X"}, {4, spaces(9) + "Y"}}, 4, 10},
        {"RestoreBringsBackTheSets", "\033(0\0337\033(B\0338q", {{0, "\022"}}, 0, 1},
        {"RestoreBringsBackTheShiftState", "\016\0337\017\033)0\0338q", {{0, "q"}}, 0, 1},
        {"RestoreBeforeAnySaveGoesHomeWithTheUsSet", "\033(0\033[5;5Hab\0338cd",
         {{0, "cd"}, {4, "    \002\003"}}, 0, 2},
        {"FullResetSetsTheSavedCursor", "\033[3;3H\033(0\0337\033c\0338x", {{0, "x"}}, 0, 1},
        {"RestoreAfterTheWrap", k80 + "\0337\r\n\0338X",
         {{0, k80.substr(0, 79) + "X"}}, 0, 80, true},

        // Insert and delete.
        {"InsertCharacters", "abcdef\033[1;3H\033[2@", {{0, "ab  cdef"}}, 0, 2},
        {"InsertCharactersLimitedToTheRow", k80 + "\033[1;79H\033[3@",
         {{0, k80.substr(0, 78)}}, 0, 78},
        {"InsertCharactersPushCellsOffTheRow", k80 + "\033[1;1H\033[@",
         {{0, " " + k80.substr(0, 79)}}, 0, 0},
        {"InsertCharactersPastTheLastColumnCancelTheWrap", k80 + "\033[@", {{0, k80}}, 0, 80},
        {"DeleteCharacters", "abcdef\033[1;2H\033[2P", {{0, "adef"}}, 0, 1},
        {"DeleteCharactersLimitedToTheRow", k80 + "\033[1;79H\033[5P",
         {{0, k80.substr(0, 78)}}, 0, 78},
        {"InsertLines", "A\r\nB\r\nC\r\nD\r\nE\033[1;4r\033[2;1H\033[2L",
         {{0, "A"}, {3, "B"}, {4, "E"}}, 1, 0},
        {"InsertLinesOutsideTheRegionDoNothing", "A\r\nB\033[3;4r\033[1;1H\033[L",
         {{0, "A"}, {1, "B"}}, 0, 0},
        {"InsertLineOnTheLastRow", "\033[25;1Hlast\033[L", {}, 24, 4},
        {"DeleteLines", "A\r\nB\r\nC\r\nD\r\nE\033[1;4r\033[2;1H\033[M",
         {{0, "A"}, {1, "C"}, {2, "D"}, {4, "E"}}, 1, 0},
        {"DeleteLinesLimitedToTheRegion", "A\r\nB\r\nC\r\nD\r\nE\033[1;4r\033[2;1H\033[99M",
         {{0, "A"}, {4, "E"}}, 1, 0},

        // Reset.
        {"FullReset", "abc\033[2;5r\033(0\033)0\016\033[3g\033cq\tx", {{0, "q       x"}}, 0, 9},
        {"FullResetRestoresTheWholeScreenRegion", "\033[2;5r\033c\033[25;1Hend\n",
         {{23, "end"}}, 24, 3},

        // Parser states.
        {"CsiTKeepsTheControlSequence", "\033[10;1H\033[T5AX", {{4, "X"}}, 4, 1},
        {"EscTKeepsTheEscapeState", "\033T[2;3HX", {{1, "  X"}}, 1, 3},
        {"DeviceStringIsSwallowed", "a\033Pqwerty;1H\033\\b", {{0, "ab"}}, 0, 2},
        {"EscapeInsideAStringReturnsToIt", "a\033P1\033[2;2H\033\\b", {{0, "ab"}}, 0, 2},
        {"StringsEndOnCancelSubstituteAndReturn", "a\033Px\030b\033^y\032c\033_z\rd",
         {{0, "abcd"}}, 0, 4},
        {"ControlsEndAControlSequence", "\033[5\nX", {{1, "X"}}, 1, 1},
        {"IgnoredControlsInsideAControlSequence", std::string("\033[2\030;3\000HX", 9),
         {{1, "  X"}}, 1, 3},
        {"EscapeRestartsASequence", "\033[5\033[2;2HX", {{1, " X"}}, 1, 2},
        {"EscapeIgnoresTabAndReturn", "ab\033\rc\033\td", {{0, "abcd"}}, 0, 4},
        {"IntermediateBytesSwallowTheFinal", "\033#8\033[1 q\033%G\033( BX", {{0, "X"}}, 0, 1},
        // Keypad modes end at "=" and ">": the shell prompt after a full-screen program follows.
        {"KeypadModesAreWholeSequences", "\033=x\033>$ ", {{0, "x$ "}}, 0, 3},
        {"ModesReportsAndPrivateSequencesAreIgnored",
         "\033[?25l\033[?1;7h\033[4h\033[20l\033[6n\033[c\033[>c\033[2;1;1;112;112;1;0xX",
         {{0, "X"}}, 0, 1},
        {"AttributeSequences", "\033@2xY\033@33Z\033@1W", {{0, "YW"}}, 0, 2},
        {"IndexAndNextLine", "ab\033Dc\033Ed", {{0, "ab"}, {1, "  c"}, {2, "d"}}, 2, 1},
        {"RenditionsAreNotStored", "\033[1;4;5;7;31;42mab\033[0m\033[100mc", {{0, "abc"}}, 0, 3},

        // Long parameter lists and long numbers.
        {"TwelveParameters", "\033[3;4;5;6;7;8;9;10;11;12;13;14HX", {{2, "   X"}}, 2, 4},
        {"TwelveParametersThenMore", "\033[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m\033[2;2HX",
         {{1, " X"}}, 1, 2},
        {"TwentyDigitRowSaturates", "\033[99999999999999999999;5HX", {{24, "    X"}}, 24, 5},
        {"TwentyDigitCountSaturates", "\033[99999999999999999999CX",
         {{0, spaces(79) + "X"}}, 0, 80, true},
        {"TwentyDigitInsertBlanksTheRow", "abc\033[1;2H\033[99999999999999999999@",
         {{0, "a"}}, 0, 1},
        {"TwentyDigitRegionBottom",
         "r0\r\nr1\r\nr2\r\nr3\r\nr4\r\nr5\033[5;99999999999999999999r\033[25;1H\nX",
         {{0, "r0"}, {1, "r1"}, {2, "r2"}, {3, "r3"}, {4, "r5"}, {24, "X"}}, 24, 1},
    };
}
// clang-format on

// Test output names the case rather than dumping its bytes.
void PrintTo(const Case &c, std::ostream *os) {
    *os << c.name;
}

// Parameterised over Case with no state of its own; each test builds its own TestScreen.
class Vt100Table : public ::testing::TestWithParam<Case> {};

// Printable ASCII cells print quoted and all others as two hex digits, so line-drawing codes or a
// stray NUL stay readable: 'A' gives "'A'", code 18 gives "0x12".
std::string describe(std::uint8_t cell) {
    if (cell >= 0x20 && cell < 0x7F) return std::string("'") + static_cast<char>(cell) + "'";
    char text[8];
    // Eight bytes hold "0xFF" and its terminating NUL with room to spare.
    std::snprintf(text, sizeof text, "0x%02X", cell);
    return text;
}

// Builds the expected image from the case's rows, compares every cell, then checks the cursor, the
// wrap flag and the guards around the image.
TEST_P(Vt100Table, ImageCursorAndWrap) {
    const Case &c = GetParam();
    TestScreen screen;
    screen.feed(c.input);

    // Every expected row starts blank, the same spaces a fresh screen shows, so any cell a case
    // does not list must still be a space.
    std::vector<std::string> expected(vt::kRows, spaces(vt::kColumns));
    for (const Row &row : c.rows) {
        // Stops the case before replace could lengthen the row past 80 columns, which the loop
        // below, reading only the first 80, would never notice.
        ASSERT_LE(row.text.size(), static_cast<std::size_t>(vt::kColumns)) << "row " << row.row;
        // Overwrites only the row's leading text.size() cells and keeps the blanks after them.
        expected.at(row.row).replace(0, row.text.size(), row.text);
    }
    // All differing cells are counted but only the first eight are reported, so one shifted row
    // does not bury the output; the total still shows at the final check.
    int mismatches = 0;
    for (int r = 0; r < vt::kRows; ++r) {
        for (int col = 0; col < vt::kColumns; ++col) {
            auto want = static_cast<std::uint8_t>(expected[r][col]);
            // Reads the emulator's image straight from the shared block, one byte a cell, indexed
            // through cell_index rather than an assumed layout.
            std::uint8_t got = screen.block.characters[vt::cell_index(r, col)];
            // The count rises only when the cell differs, because && stops at a match.
            if (want != got && ++mismatches <= 8)
                ADD_FAILURE() << "cell (" << r << ", " << col << "): expected " << describe(want)
                              << ", got " << describe(got) << "\n  row " << r << ": ["
                              << screen.row(r) << "]";
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(screen.block.cursor_row, c.cursor_row);
    EXPECT_EQ(screen.block.cursor_column, c.cursor_column);
    // The block keeps the flag as an integer, so the expected bool becomes 1 or 0 first.
    EXPECT_EQ(screen.block.wrap_pending, c.wrap_pending ? 1 : 0);
    // Catches writes just outside the image, such as an erase that would run one byte past the
    // last row's last cell while the wrap is pending.
    EXPECT_TRUE(screen.guards_intact());
}

// The lambda names each instance after Case::name; ValuesIn copies the vector that cases()
// returns.
INSTANTIATE_TEST_SUITE_P(Sequences, Vt100Table, ::testing::ValuesIn(cases()),
                         [](const auto &info) { return info.param.name; });

// ---- state the image does not show ---------------------------------------------------------

std::uint32_t saved_flags_after(std::string_view input) {
    // The current rendition leaves no trace in the image, so it is read back from the saved cursor
    // instead.
    TestScreen screen;
    screen.feed(input);
    // ESC 7 saves the cursor, which copies the flags into block.saved.
    screen.feed("\0337");
    return screen.block.saved.flags;
}

TEST(Vt100Rendition, SavedWithTheCursor) {
    using namespace vt::rendition;
    // The wrap-around flag is set from the start and survives every rendition change below.
    EXPECT_EQ(saved_flags_after(""), kWrapAround);
    EXPECT_EQ(saved_flags_after("\033[1;4;7m"), kWrapAround | kBold | kUnderline | kReverse);
    // Parameter 5 sets the same flag as 1.
    EXPECT_EQ(saved_flags_after("\033[5m"), kWrapAround | kBold);
    EXPECT_EQ(saved_flags_after("\033[31;42m"), kWrapAround | kForeground | kBackground);
    // Parameter 100 clears both colour flags.
    EXPECT_EQ(saved_flags_after("\033[31;42m\033[100m"), kWrapAround);
    // 0 (or nothing) clears the attributes but not the colours.
    EXPECT_EQ(saved_flags_after("\033[1;7;31m\033[m"), kWrapAround | kForeground);
    // An explicit 0 acts the same as the empty parameter list above.
    EXPECT_EQ(saved_flags_after("\033[1;7;31m\033[0m"), kWrapAround | kForeground);
}

TEST(Vt100Rendition, ParametersAfterTheTenthAreDropped) {
    using namespace vt::rendition;
    // Nine zeros fill the first nine slots, so 1 is the tenth and kept, while 7 and 4 come
    // eleventh and twelfth and are dropped.
    EXPECT_EQ(saved_flags_after("\033[0;0;0;0;0;0;0;0;0;1;7;4m"), kWrapAround | kBold);
    // A parameter past the tenth is dropped even when it would overflow.
    EXPECT_EQ(saved_flags_after("\033[0;0;0;0;0;0;0;0;0;4;99999999999999999999;7m"),
              kWrapAround | kUnderline);
}

// Saves with bold, then clears and sets underline and a foreground colour, then restores.
TEST(Vt100Rendition, RestoreTakesOnlyTheThreeAttributes) {
    using namespace vt::rendition;
    TestScreen screen;
    screen.feed("\033[1m\0337\033[0;4;31m\0338");
    // The saved bold replaces underline, but the foreground flag set after the save stays.
    EXPECT_EQ(screen.emulator.rendition(), kWrapAround | kBold | kForeground);
}

// Checks the fields a fresh TestScreen holds before any byte is fed.
TEST(Vt100State, StartOnAZeroFilledBlock) {
    TestScreen screen;
    const vt::ScreenBlock &b = screen.block;
    // Last column and last row are inclusive indexes, so the image is 80 by 25.
    EXPECT_EQ(b.last_column, 79);
    EXPECT_EQ(b.last_row, 24);
    EXPECT_EQ(b.cursor_row, 0);
    EXPECT_EQ(b.cursor_column, 0);
    EXPECT_EQ(b.scroll_top, 0);
    // The scroll region starts as the whole screen, rows 0 to 24 inclusive.
    EXPECT_EQ(b.scroll_bottom, 24);
    // All four sets start as 'B', the set under which the table's characters print as themselves.
    EXPECT_EQ(std::string(b.sets.begin(), b.sets.end()), "BBBB");
    // G0 starts in the left half and G2 in the right.
    EXPECT_EQ(b.gl, 0);
    EXPECT_EQ(b.gr, 2);
    EXPECT_EQ(b.single_shift, 0);
    EXPECT_EQ(b.wrap_pending, 0);
    // A fresh image is all spaces, which is why the table expects blanks in every cell it does not
    // list.
    for (int r = 0; r < vt::kRows; ++r) EXPECT_EQ(screen.row(r), spaces(80)) << "row " << r;
    // The saved cursor starts at home with the same sets, so ESC 8 before any ESC 7 goes home with
    // them.
    EXPECT_EQ(b.saved.row, 0);
    EXPECT_EQ(b.saved.column, 0);
    EXPECT_EQ(std::string(b.saved.sets.begin(), b.saved.sets.end()), "BBBB");
    EXPECT_EQ(b.saved.gl, 0);
    EXPECT_EQ(b.saved.gr, 2);
    // Starting up writes nothing outside the image.
    EXPECT_TRUE(screen.guards_intact());
}

TEST(Vt100State, DesignationsAndShifts) {
    TestScreen screen;
    // Designates G0 to G3 as 'A', '0', '1' and '2', locks G3 into the left half and G2 into the
    // right, then single-shifts G2.
    screen.feed("\033(A\033)0\033*1\033+2\033o\033}\033N");
    const vt::ScreenBlock &b = screen.block;
    EXPECT_EQ(std::string(b.sets.begin(), b.sets.end()), "A012");
    EXPECT_EQ(b.gl, 3);
    EXPECT_EQ(b.gr, 2);
    EXPECT_EQ(b.single_shift, 2);
    // ESC ~ locks G1 into the right half, ESC n locks G2 into the left, and ESC O replaces the
    // pending single shift with G3.
    screen.feed("\033~\033n\033O");
    EXPECT_EQ(b.gl, 2);
    EXPECT_EQ(b.gr, 1);
    EXPECT_EQ(b.single_shift, 3);
    screen.feed("x");  // dropped: G3 is "2", which the image does not draw
    // The single shift is used up by that one character even though nothing was drawn.
    EXPECT_EQ(b.single_shift, 0);
    // A dropped character does not advance the cursor.
    EXPECT_EQ(b.cursor_column, 0);
}

TEST(Vt100State, PartialResetKeepsTheImage) {
    TestScreen screen;
    // Leaves the parser inside a control sequence, just after ESC [, with a scroll region set and
    // G0 on the line-drawing set.
    screen.feed("\033[2;5r\033(0abc\033[");
    // reset(false) keeps the image and the designations, as the checks below show.
    screen.emulator.reset(false);
    screen.feed("1;1Hx");  // ground again: printed, not taken as parameters
    // "1;1H" prints as itself because the parser is back at ground; "a", "b", "c" and "x" come out
    // as line-drawing codes because G0 keeps '0', while digits, ';' and 'H' lie outside 0x60 to
    // 0x7E.
    EXPECT_EQ(screen.row(0).substr(0, 8), "\002\003\0041;1H\031");
    // The scroll region goes back to the whole screen even though the image and the sets are kept.
    EXPECT_EQ(screen.block.scroll_top, 0);
    EXPECT_EQ(screen.block.scroll_bottom, 24);
    EXPECT_EQ(screen.block.sets[0], '0');
}

}  // namespace
