// The generated keyboard table STANDARD.TQK (what the master types for each key code, and
// what the terminal agent can turn back into bytes), and tqkgen's refusal of bad sources.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "keys.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

// Checks the keyboard table file, which holds 1400 two-byte entries (character, then scan code)
// indexed by key code, and the tqkgen tool that builds such files. The installed STANDARD.TQK is
// read once through standard_table(), and Table::operator[] decodes one key code's entry from it.
// The tqkgen tests write a source text into a fresh temporary folder, run the tool as a child
// process through run_tqkgen, and then check the exit status, the error text, the output file and
// what else is left in the folder. The static_asserts fix key-code values that the test cases and
// hand-written code lists depend on.
constexpr int kEntries = 1400;
// tqkgen is always run with the source path first and the output path second.
const std::string kTool = TQ_TEST_BIN_DIR "/tqkgen";

// An entry with both bytes zero counts as unfilled. The defaulted operator== lets EXPECT_EQ
// compare whole entries.
struct Entry {
    int character;
    int scan;
    bool operator==(const Entry &) const = default;
    bool empty() const { return character == 0 && scan == 0; }
};

// Lets gtest print an entry as (character, scan) in failure messages.
std::ostream &operator<<(std::ostream &out, const Entry &e) {
    return out << "(" << e.character << ", " << e.scan << ")";
}

// Wraps the raw file bytes without checking their length; each test asserts the size itself before
// it indexes.
class Table {
  public:
    explicit Table(std::string bytes) : bytes_(std::move(bytes)) {}
    // Counts bytes, not entries, so a full table has size 2 * kEntries = 2800.
    size_t size() const { return bytes_.size(); }
    // The entry for key code k sits at bytes 2k and 2k+1; for 'a' (97) that is bytes 194 and 195.
    // Each byte is read as unsigned char, so values 128 to 255 come out positive. at() throws on a
    // code past the end instead of reading beyond the string.
    Entry operator[](int code) const {
        return {static_cast<unsigned char>(bytes_.at(2 * code)),
                static_cast<unsigned char>(bytes_.at(2 * code + 1))};
    }

  private:
    std::string bytes_;
};

// The function-local static reads the file on the first call only; every later test shares that
// one copy.
const Table &standard_table() {
    static const Table table(tqtest::read_file(TQ_TEST_BIN_DIR "/STANDARD.TQK"));
    return table;
}

// The unshifted and shifted characters of each key of the US layout.
const std::vector<std::pair<char, char>> kUsShiftPairs = {
    {'1', '!'}, {'2', '@'},  {'3', '#'}, {'4', '$'},  {'5', '%'}, {'6', '^'}, {'7', '&'},
    {'8', '*'}, {'9', '('},  {'0', ')'}, {'-', '_'},  {'=', '+'}, {'[', '{'}, {']', '}'},
    {';', ':'}, {'\'', '"'}, {'`', '~'}, {'\\', '|'}, {',', '<'}, {'.', '>'}, {'/', '?'},
};

// Scan codes the terminal agent turns into something other than a lone ESC.
const std::set<int> kAgentScanCodes = {59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  94,  95,
                                       96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107,
                                       108, 109, 110, 111, 112, 113, 133, 134, 137, 138, 139, 140,
                                       71,  72,  73,  75,  77,  79,  80,  81,  82,  83};

// The numbers other parts of the system type by value must keep meaning these keys.
static_assert(KEY_F1 == 256 && KEY_F12 == 267 && KEY_PRINTSCRN == 278 && KEY_CTRL_ESC == 346);
static_assert(KEY_F5 == 260 && KEY_F6 == 261);  // mark and mark-by-pattern in lists
static_assert(KEY_HOME == 269 && KEY_UP == 274 && KEY_LEFT == 275 && KEY_DOWN == 276 &&
              KEY_RIGHT == 277 && KEY_PGUP == 270 && KEY_PGDN == 273 && KEY_END == 272);
static_assert(KEY_ALT_F10 == 615 && KEY_CTRL_PGUP == 970 && KEY_CTRL_PGDN == 973);
static_assert(KEY_ALT_A == 447 && KEY_ALT_Z == 472 && KEY_ALT_1 == 399 && KEY_ALT_0 == 398 &&
              KEY_ALT_MINUS == 395 && KEY_ALT_EQUAL == 411);
static_assert(KEY_SHIFT_F1 == 1306 && KEY_CTRL_F1 == 956 && KEY_CTRL_PRINTSCRN == 978);
// These flag and status values are checked here alongside the key codes.
static_assert(SHIFT_ON == 1 && ALT_ON == 2 && CTRL_ON == 4 && TQSUCCESS == 0);
static_assert(VISIBLE_S == 0x1 && INDETERMINATE_S == 0x200 && LEFTMOUSE_CLICK == 2 &&
              RIGHTMOUSE_DBLCLICK == 12 && LEFT_BUTTON == 14 && RIGHT_BUTTON == 16);

// An exact size rules out any header or trailing bytes around the 1400 entries.
TEST(StandardKeyboardTable, HoldsExactlyOneTableOf1400Entries) {
    EXPECT_EQ(standard_table().size(), 2u * kEntries);
}

TEST(StandardKeyboardTable, GivesUsKeyboardKeystrokes) {
    struct Case {
        const char *key;
        int code;
        Entry expected;
    };
    const Case cases[] = {
        {"a", 'a', {'a', 30}},
        {"A", 'A', {'A', 30}},
        {"z", 'z', {'z', 44}},
        {"0", '0', {'0', 11}},
        {"space", ' ', {' ', 57}},
        {"backslash", '\\', {'\\', 43}},
        {"?", '?', {'?', 53}},
        {"Enter (key code 10 is looked up as 13)", 13, {13, 28}},
        {"Ctrl+C as a character", 3, {3, 46}},
        {"Backspace", KEY_BACKSPACE, {8, 14}},
        {"Tab", KEY_TAB, {9, 15}},
        {"Esc", KEY_ESC, {27, 1}},
        {"F1", KEY_F1, {0, 59}},
        {"F10", KEY_F10, {0, 68}},
        {"F11", KEY_F11, {0, 133}},
        {"F12", KEY_F12, {0, 134}},
        {"Insert", KEY_INSERT, {0, 82}},
        {"Home", KEY_HOME, {0, 71}},
        {"Page Up", KEY_PGUP, {0, 73}},
        {"Delete", KEY_DELETE, {0, 83}},
        {"End", KEY_END, {0, 79}},
        {"Page Down", KEY_PGDN, {0, 81}},
        {"Up", KEY_UP, {0, 72}},
        {"Left", KEY_LEFT, {0, 75}},
        {"Down", KEY_DOWN, {0, 80}},
        {"Right", KEY_RIGHT, {0, 77}},
        {"Shift+Tab", KEY_SHIFT_TAB, {0, 15}},
        {"Alt+F1", KEY_ALT_F1, {0, 104}},
        {"Alt+F10", KEY_ALT_F10, {0, 113}},
        {"Alt+F12", KEY_ALT_F12, {0, 140}},
        {"Alt+1", KEY_ALT_1, {0, 120}},
        {"Alt+0", KEY_ALT_0, {0, 129}},
        {"Alt+=", KEY_ALT_EQUAL, {0, 131}},
        {"Ctrl+a", KEY_CTRL_BASE + 'a', {1, 30}},
        {"Ctrl+A", KEY_CTRL_BASE + 'A', {1, 30}},
        {"Ctrl+Enter (clears a broadcast line)", KEY_CTRL_BASE + KEY_ENTER, {10, 28}},
        {"Ctrl+F1", KEY_CTRL_F1, {0, 94}},
        {"Ctrl+Page Up", KEY_CTRL_PGUP, {0, 132}},
        {"Ctrl+Page Down", KEY_CTRL_PGDN, {0, 118}},
        {"Ctrl+Home", KEY_CTRL_HOME, {0, 119}},
        {"Ctrl+Print Screen", KEY_CTRL_PRINTSCRN, {0, 114}},
        {"Shift+a", KEY_SHIFT_BASE + 'a', {'A', 30}},
        {"Shift+Tab in the Shift range", KEY_SHIFT_BASE + KEY_TAB, {0, 15}},
        {"Shift+F1", KEY_SHIFT_F1, {0, 84}},
        {"Shift+F12", KEY_SHIFT_F12, {0, 136}},
        // Empty entries: the master sends the code itself or falls back to the plain key.
        {"code 0, which ends every typing request", 0, {0, 0}},
        {"a character beyond ASCII", 200, {0, 0}},
        {"Print Screen", KEY_PRINTSCRN, {0, 0}},
        {"Ctrl+Esc", KEY_CTRL_ESC, {0, 0}},
        {"Shift+Home", KEY_SHIFT_BASE + KEY_HOME, {0, 0}},
    };
    // The ASSERT ends the test before indexing a short table, where at() would throw.
    const Table &table = standard_table();
    ASSERT_EQ(table.size(), 2u * kEntries);
    for (const Case &c : cases) {
        // The message names the key, so one bad row among the cases can be told apart.
        EXPECT_EQ(table[c.code], c.expected) << c.key << " (key code " << c.code << ")";
    }
}

// Among codes 1 to 255, a filled entry must type exactly its own character, while an empty one,
// such as code 200, is allowed. Every printable ASCII code from 32 to 126 must also have a key.
TEST(StandardKeyboardTable, CharacterEntriesProduceTheirOwnCode) {
    const Table &table = standard_table();
    ASSERT_EQ(table.size(), 2u * kEntries);
    for (int code = 1; code < 256; ++code) {
        if (!table[code].empty()) {
            EXPECT_EQ(table[code].character, code) << "key code " << code;
        }
    }
    for (int code = 32; code < 127; ++code) {
        EXPECT_NE(table[code].scan, 0) << "printable character " << code << " has no key";
    }
}

// For each letter, the upper case shares the lower case's scan code. Alt gives character 0, Ctrl
// gives the control character and Shift gives the upper case, all on that same key.
TEST(StandardKeyboardTable, ModifiedLettersUseTheLettersKey) {
    const Table &table = standard_table();
    ASSERT_EQ(table.size(), 2u * kEntries);
    for (char lower = 'a'; lower <= 'z'; ++lower) {
        const char upper = static_cast<char>(std::toupper(lower));
        const int scan = table[lower].scan;
        SCOPED_TRACE(std::string("letter ") + lower);
        EXPECT_EQ(table[upper].scan, scan);
        EXPECT_EQ(table[KEY_ALT_BASE + lower], (Entry{0, scan}));
        EXPECT_EQ(table[KEY_ALT_BASE + upper], (Entry{0, scan}));
        // The control character is the letter's place in the alphabet: 'c' gives 3 - 'a' + 1 = 3,
        // matching the {3, 46} case for Ctrl+C above.
        EXPECT_EQ(table[KEY_CTRL_BASE + lower], (Entry{lower - 'a' + 1, scan}));
        EXPECT_EQ(table[KEY_CTRL_BASE + upper], (Entry{lower - 'a' + 1, scan}));
        EXPECT_EQ(table[KEY_SHIFT_BASE + lower], (Entry{upper, scan}));
    }
}

TEST(StandardKeyboardTable, ShiftedDigitsAndPunctuationShareTheirKey) {
    const Table &table = standard_table();
    ASSERT_EQ(table.size(), 2u * kEntries);
    // Each pair is copied into plain chars, and SCOPED_TRACE shows both characters of a failing
    // key.
    for (auto [plain, shifted] : kUsShiftPairs) {
        SCOPED_TRACE(std::string("key ") + plain + shifted);
        EXPECT_NE(table[plain].scan, 0);
        EXPECT_EQ(table[shifted].scan, table[plain].scan);
        // The Shift range entry for the plain character must equal the entry of its shifted
        // character; for example, KEY_SHIFT_BASE + '1' must equal the entry for '!'.
        EXPECT_EQ(table[KEY_SHIFT_BASE + plain], table[shifted]);
    }
}

// The agent writes a non-zero character as it is and converts character 0 by scan code; a
// scan code it does not know becomes a lone ESC.
TEST(StandardKeyboardTable, NamedKeysReachTheTerminalAgentAsKeysItKnows) {
    const Table &table = standard_table();
    ASSERT_EQ(table.size(), 2u * kEntries);
    std::vector<int> codes;
    // The static_asserts make F1 to Right the contiguous codes 256 to 277, so this loop covers the
    // function keys and the cursor block.
    for (int code = KEY_F1; code <= KEY_RIGHT; ++code) codes.push_back(code);
    for (int code = KEY_ALT_F1; code <= KEY_ALT_F12; ++code) codes.push_back(code);
    for (int code = KEY_CTRL_F1; code <= KEY_CTRL_F12; ++code) codes.push_back(code);
    for (int code : codes) {
        EXPECT_EQ(table[code].character, 0) << "key code " << code;
        // count() returns 0 or 1, so this checks membership in the agent's list of known scan
        // codes.
        EXPECT_TRUE(kAgentScanCodes.count(table[code].scan))
            << "key code " << code << " has scan code " << table[code].scan;
    }
}

// The runs follow from the static_asserts: 256 to 267 are F1 to F12, 1306 to 1317 are Shift+F1 to
// F12, and 956 to 967 are Ctrl+F1 to F12. 606 to 617 are Alt+F1 to F12 (Alt+F10 is 615), 399 to
// 407 are Alt+1 to 9, and 447 to 472 are Alt+A to Z.
TEST(StandardKeyboardTable, EveryTargetOfTheOldKeyCodesIsFilled) {
    std::vector<int> targets = {398, 395, 411, 269, 274, 270, 275, 277, 272, 276,
                                273, 268, 271, 978, 975, 977, 972, 973, 969, 970};
    auto add_run = [&](int first, int last) {
        for (int code = first; code <= last; ++code) targets.push_back(code);
    };
    add_run(256, 267);
    add_run(1306, 1317);
    add_run(956, 967);
    add_run(606, 617);
    add_run(399, 407);
    add_run(447, 472);
    const Table &table = standard_table();
    ASSERT_EQ(table.size(), 2u * kEntries);
    for (int code : targets) EXPECT_FALSE(table[code].empty()) << "key code " << code;
}

// Within one range the look-up adds the same shift bits to every entry, so a key record can
// be traced back to its key code only if no two entries of the range look alike. The two
// cases of a letter with Alt or Ctrl are the one keystroke and may.
TEST(StandardKeyboardTable, KeyRecordsOfOneRangeCanBeTracedBackToTheirKey) {
    const Table &table = standard_table();
    ASSERT_EQ(table.size(), 2u * kEntries);
    // From the static_asserts, the Alt base is 615 - 265 = 350, the Ctrl base is 970 - 270 = 700
    // and the Shift base is 1306 - 256 = 1050. The four ranges of 350 keys therefore fill the 1400
    // entries exactly.
    for (int base : {0, KEY_ALT_BASE, KEY_CTRL_BASE, KEY_SHIFT_BASE}) {
        std::map<std::pair<int, int>, int> seen;
        for (int key = 0; key < 350; ++key) {
            const Entry e = table[base + key];
            if (e.empty()) continue;
            // emplace keeps the first key that gave this (character, scan) pair, so it->second is
            // the earlier key that the new one collides with.
            auto [it, fresh] = seen.emplace(std::pair{e.character, e.scan}, key);
            if (fresh) continue;
            // Only the Alt and Ctrl ranges excuse a collision, and only between two cases of one
            // letter below 256. For example, KEY_ALT_BASE + 'a' and KEY_ALT_BASE + 'A' both give
            // (0, 30).
            const bool letter_cases = base != 0 && base != KEY_SHIFT_BASE && key < 256 &&
                                      std::isalpha(key) &&
                                      std::tolower(key) == std::tolower(it->second);
            EXPECT_TRUE(letter_cases)
                << "key codes " << base + it->second << " and " << base + key << " both give " << e;
        }
    }
}

// ---- tqkgen ----------------------------------------------------------------------------

struct GenRun {
    // The child's exit status and the error text it wrote.
    tqtest::ChildResult result;
    bool output_exists;
    // Lets a test prove that a run left no partial or temporary file behind.
    std::set<std::string> files;  // what is left in the folder
};

// Always writes the source as kbd.txt and asks for OUT.TQK in the same folder. The folder is
// listed only after the child has ended.
GenRun run_tqkgen(const tqtest::TempDir &dir, const std::string &source) {
    tqtest::write_file(dir / "kbd.txt", source);
    // output_exists starts false and is set from the folder on the next line.
    GenRun run{tqtest::run_child({kTool, dir / "kbd.txt", dir / "OUT.TQK"}), false, {}};
    run.output_exists = std::filesystem::exists(dir / "OUT.TQK");
    for (const auto &f : std::filesystem::directory_iterator(dir.path())) {
        run.files.insert(f.path().filename().string());
    }
    return run;
}

TEST(Tqkgen, WritesEachEntryAtItsCodeAndLeavesTheRestEmpty) {
    tqtest::TempDir dir;
    // The source exercises comment lines, a blank line, '#' quoted as a character and a quoted
    // single quote. It also has a quoted space, a CRLF ending, tab separators, modifier prefixes
    // and a plain numeric key code.
    const GenRun run = run_tqkgen(dir,
                                  "# a comment line\n"
                                  "\n"
                                  "'#'   '#'  4    # the comment sign as a character\n"
                                  "'''   '''  40\n"
                                  "' '   ' '  57\n"
                                  "KEY_F1  0 59\r\n"
                                  "ALT+KEY_F10  0 113\n"
                                  "CTRL+'a' 1 30\n"
                                  "SHIFT+KEY_F12\t0\t136\n"
                                  "1399 255 255\n");
    ASSERT_EQ(run.result.exit_status, 0) << run.result.err;
    const Table table(tqtest::read_file(dir / "OUT.TQK"));
    ASSERT_EQ(table.size(), 2u * kEntries);
    // The modifier lines land at base plus key: ALT+KEY_F10 gives 350 + 265 = 615, and
    // SHIFT+KEY_F12 gives 1050 + 267 = 1317. Code 1399 is the last entry.
    const std::map<int, Entry> expected = {
        {'#', {'#', 4}},   {'\'', {'\'', 40}}, {' ', {' ', 57}},
        {KEY_F1, {0, 59}}, {615, {0, 113}},    {KEY_CTRL_BASE + 'a', {1, 30}},
        {1317, {0, 136}},  {1399, {255, 255}},
    };
    for (int code = 0; code < kEntries; ++code) {
        auto it = expected.find(code);
        // Every code the source does not name must come out as (0, 0).
        const Entry want = it == expected.end() ? Entry{0, 0} : it->second;
        EXPECT_EQ(table[code], want) << "key code " << code;
    }
}

TEST(Tqkgen, RefusesBadSourcesNamingTheLineAndWritesNothing) {
    struct Case {
        const char *what;
        const char *source;
        int line;
        const char *mentions;
    };
    const Case cases[] = {
        {"unknown key name", "'a' 'a' 30\nKEY_NOPE 0 1\n", 2, "KEY_NOPE"},
        {"lower-case modifier", "alt+'a' 0 30\n", 1, "alt+'a'"},
        {"duplicate code", "KEY_F10 0 68\n# again\n265 0 1\n", 3, "line 1"},
        {"duplicate through a modifier", "ALT+KEY_F10 0 113\n615 0 113\n", 2, "line 1"},
        {"character above 255", "'a' 256 30\n", 1, "256"},
        {"scan code above 255", "'a' 'a' 300\n", 1, "300"},
        {"huge number", "'a' 'a' 99999999999\n", 1, "99999999999"},
        {"key code beyond the table", "1400 0 0\n", 1, "1400"},
        {"modifier on a modified code", "ALT+350 0 1\n", 1, "350"},
        {"negative value", "'a' -1 30\n", 1, "-1"},
        {"missing scan code", "'a' 'a'\n", 1, "scan code"},
        {"text after the scan code", "'a' 'a' 30 31\n", 1, "after"},
        {"two characters in quotes", "'ab' 0 1\n", 1, "quote"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tqtest::TempDir dir;
        const GenRun run = run_tqkgen(dir, c.source);
        EXPECT_EQ(run.result.exit_status, 1);
        // Errors take the form kbd.txt:<line>: so that each message names the offending source
        // line.
        EXPECT_NE(run.result.err.find("kbd.txt:" + std::to_string(c.line) + ":"), std::string::npos)
            << run.result.err;
        EXPECT_NE(run.result.err.find(c.mentions), std::string::npos) << run.result.err;
        EXPECT_FALSE(run.output_exists);
        // Nothing but the source may remain: neither the output nor any intermediate file.
        EXPECT_EQ(run.files, std::set<std::string>{"kbd.txt"});
    }
}

TEST(Tqkgen, ReportsEveryBadLine) {
    tqtest::TempDir dir;
    const GenRun run = run_tqkgen(dir, "KEY_NOPE 0 1\n'a' 'a' 30\n'b' 'b' 999\n");
    EXPECT_EQ(run.result.exit_status, 1);
    EXPECT_NE(run.result.err.find("kbd.txt:1:"), std::string::npos) << run.result.err;
    EXPECT_NE(run.result.err.find("kbd.txt:3:"), std::string::npos) << run.result.err;
    EXPECT_EQ(run.result.err.find("kbd.txt:2:"), std::string::npos) << run.result.err;
}

// The duplicate code makes the run fail. The earlier OUT.TQK must survive byte for byte, and no
// other file may appear beside it.
TEST(Tqkgen, FailedRunLeavesAnEarlierTableUntouched) {
    tqtest::TempDir dir;
    tqtest::write_file(dir / "OUT.TQK", "earlier table");
    const GenRun run = run_tqkgen(dir, "'a' 'a' 30\n'a' 'a' 30\n");
    EXPECT_EQ(run.result.exit_status, 1);
    EXPECT_EQ(tqtest::read_file(dir / "OUT.TQK"), "earlier table");
    EXPECT_EQ(run.files, (std::set<std::string>{"kbd.txt", "OUT.TQK"}));
}

TEST(Tqkgen, FailsWhenTheSourceOrTheOutputCannotBeOpened) {
    tqtest::TempDir dir;
    tqtest::write_file(dir / "kbd.txt", "'a' 'a' 30\n");
    // A missing source must be reported by its file name.
    const auto missing_source = tqtest::run_child({kTool, dir / "absent.txt", dir / "OUT.TQK"});
    EXPECT_EQ(missing_source.exit_status, 1);
    EXPECT_NE(missing_source.err.find("absent.txt"), std::string::npos);
    const auto bad_output =
        tqtest::run_child({kTool, dir / "kbd.txt", dir / "no-such-folder/OUT.TQK"});
    EXPECT_EQ(bad_output.exit_status, 1);
    EXPECT_NE(bad_output.err.find("OUT.TQK"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "OUT.TQK"));
    // With the output path left out, the tool must also end with status 1.
    EXPECT_EQ(tqtest::run_child({kTool, dir / "kbd.txt"}).exit_status, 1);
}

}  // namespace
