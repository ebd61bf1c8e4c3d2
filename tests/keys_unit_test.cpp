// Key records from the keyboard table, keyboard files by bare name, and slave addresses
// from identifiers: the pure parts of typing and connecting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tqmaster/core/key_record.h"
#include "tqmaster/core/keyboard_file.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/slave_address.h"

namespace {

using tq::keys::Keyboard;
using tq::keys::KeyRecord;

// Keyboard table of 1400 two-byte entries (character, scan code) for key code k at bytes 2k and
// 2k+1. As the cases show, codes 0–349 are plain, 350–699 Alt, 700–1049 Ctrl and 1050–1399 Shift.
// Any entry not set stays all zero, which counts as empty.
struct TableFixture {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(2800, 0);
    void set(unsigned code, std::uint8_t character, std::uint8_t scan) {
        bytes[2 * code] = character;
        bytes[2 * code + 1] = scan;
    }
    TableFixture() {
        set('a', 'a', 30);
        set('A', 'A', 30);
        set('1', '1', 2);
        set('!', '!', 2);
        set(13, 13, 28);
        set(700 + 'A', 1, 30);    // Ctrl+A
        set(350 + 'a', 0, 30);    // Alt+a
        set(1050 + '1', '!', 2);  // Shift+1
        set(259, 0, 62);          // F4
        // The last and first code of each range, all '!' (a listed character): only the
        // range decides the shift bit.
        for (unsigned code : {349u, 350u, 699u, 700u, 1049u, 1050u, 1399u})
            set(code, '!', static_cast<std::uint8_t>(code % 256));
    }
};

// The fourth Keyboard field lists characters that are typed with Shift, here "!A". Caps Lock
// (0x40) turns that rule around only for letters: a listed capital goes without Shift, an unlisted
// lower-case letter gets it, and '!' and digits are unchanged.
TEST(KeyRecord, TableLookUpShiftAndCapsLock) {
    TableFixture table;
    struct Case {
        const char *name;
        unsigned key;
        int mode;
        std::uint16_t shift_state;
        KeyRecord expected;
    };
    // In mode 1, codes of 700 or more drop by 700, and no range flag is applied. So 1050 reads
    // entry 350 and 699 reads its own entry, and both take Shift only because '!' is listed. 710
    // becomes 10 and then Enter. Outside mode 1, a code's range sets its flag instead of the
    // listed-character rule, so 350 gets only 0x08.
    const Case cases[] = {
        {"plain letter", 'a', 0, 0, {'a', 30, 0}},
        {"letter in the shifted list", 'A', 0, 0, {'A', 30, 0x01}},
        {"Caps Lock: listed upper-case letter goes without Shift", 'A', 0, 0x40, {'A', 30, 0x40}},
        {"Caps Lock: unlisted lower-case letter goes with Shift", 'a', 0, 0x40, {'a', 30, 0x41}},
        {"Caps Lock leaves listed punctuation shifted", '!', 0, 0x40, {'!', 2, 0x41}},
        {"Caps Lock leaves digits alone", '1', 0, 0x40, {'1', 2, 0x40}},
        {"line feed is typed as Enter", 10, 0, 0, {13, 28, 0}},
        {"Ctrl range", 700 + 'A', 0, 0, {1, 30, 0x04}},
        {"Alt range keeps character 0 above 255", 350 + 'a', 0, 0, {0, 30, 0x08}},
        {"Shift range", 1050 + '1', 0, 0, {'!', 2, 0x01}},
        {"named key", 259, 0, 0, {0, 62, 0}},
        {"empty entry below 256 sends the code", 200, 0, 0, {200, 0, 0}},
        {"empty entry above 255 sends nothing", 300, 0, 0, {0, 0, 0}},
        {"codes past the table are empty entries", 1400, 0, 0, {0, 0, 0}},
        {"far past the table", 60000, 0, 0, {0, 0, 0}},
        {"mode 1 folds Ctrl codes onto plain ones", 700 + 'A', 1, 0, {'A', 30, 0x01}},
        {"mode 1 keeps the line feed rule", 710, 1, 0, {13, 28, 0}},
        {"the shift state's high byte is sent", 'a', 0, 0x0100, {'a', 30, 0x0100}},
        {"key 0 carries the shift state", 0, 0, 0x04, {0, 0, 0x04}},
        {"349 is the last plain code", 349, 0, 0, {'!', 349 % 256, 0x01}},
        {"350 is the first Alt code", 350, 0, 0, {'!', 350 % 256, 0x08}},
        {"699 is the last Alt code", 699, 0, 0, {'!', 699 % 256, 0x08}},
        {"700 is the first Ctrl code", 700, 0, 0, {'!', 700 % 256, 0x04}},
        {"1049 is the last Ctrl code", 1049, 0, 0, {'!', 1049 % 256, 0x04}},
        {"1050 is the first Shift code", 1050, 0, 0, {'!', 1050 % 256, 0x01}},
        {"1399 is the last Shift code", 1399, 0, 0, {'!', 1399 % 256, 0x01}},
        {"mode 1: 699 takes Shift from the character", 699, 1, 0, {'!', 699 % 256, 0x01}},
        {"mode 1: 1049 folds onto 349", 1049, 1, 0, {'!', 349 % 256, 0x01}},
        {"mode 1: 1050 folds onto 350", 1050, 1, 0, {'!', 350 % 256, 0x01}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new Keyboard is built for each case because mode and shift state differ between cases,
        // while the same table bytes are shared by all of them.
        Keyboard keyboard{table.bytes, c.mode, c.shift_state, "!A"};
        KeyRecord record = tq::keys::key_record(c.key, keyboard);
        EXPECT_EQ(record.character, c.expected.character);
        EXPECT_EQ(record.scan_code, c.expected.scan_code);
        EXPECT_EQ(record.shift, c.expected.shift);
    }
}

TEST(KeyRecord, EmptyEntries) {
    TableFixture table;
    Keyboard keyboard{table.bytes, 0, 0, ""};
    // Entry 765 was filled as Ctrl+A, 700 + 'b' was never set, and 1400 lies past the last entry.
    EXPECT_FALSE(tq::keys::entry_is_empty(765, keyboard));
    EXPECT_TRUE(tq::keys::entry_is_empty(700 + 'b', keyboard));
    EXPECT_TRUE(tq::keys::entry_is_empty(1400, keyboard));
    // With no table, every entry is empty. 'x' is below 256, so its own code is sent as the
    // character.
    Keyboard no_table{{}, 0, 0, ""};
    EXPECT_EQ(tq::keys::key_record('x', no_table).character, 'x');
}

// The identifier has the form "network/node" in hex and yields 12 bytes: 4 network bytes, 6 node
// bytes, then 0x90 0x21 in every case. A network with more than 8 digits keeps its first 8, and a
// node with more than 12 digits keeps its last 12. Without a slash, the network passed in (0xABCD)
// is used, and an explicit network replaces the one passed in (7 becomes 0).
TEST(SlaveAddress, IdentifierTexts) {
    struct Case {
        const char *identifier;
        std::uint32_t network_before;
        std::array<std::uint8_t, 12> expected;
    };
    const Case cases[] = {
        {"00000000/000000000001", 7, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x90, 0x21}},
        {"0000ABCD/00007F170001", 0, {0, 0, 0xAB, 0xCD, 0, 0, 0x7F, 0x17, 0, 1, 0x90, 0x21}},
        {"12/1", 0, {0, 0, 0, 0x12, 0, 0, 0, 0, 0, 1, 0x90, 0x21}},
        {"1234567890/7f000001", 0, {0x12, 0x34, 0x56, 0x78, 0, 0, 0x7F, 0, 0, 1, 0x90, 0x21}},
        {"7F000002", 0xABCD, {0, 0, 0xAB, 0xCD, 0, 0, 0x7F, 0, 0, 2, 0x90, 0x21}},
        {"0/FFFFFFFFFFFF7F000003", 0, {0, 0, 0, 0, 0xFF, 0xFF, 0x7F, 0, 0, 3, 0x90, 0x21}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier);
        // A local copy is passed so that each case starts from its own network value.
        std::uint32_t network = c.network_before;
        auto address = tq::session::slave_address(c.identifier, network);
        EXPECT_EQ(std::vector<std::uint8_t>(address.begin(), address.end()),
                  std::vector<std::uint8_t>(c.expected.begin(), c.expected.end()));
    }
}

// A bare name is a plain file name with no path. Any path separator, drive colon or ".." anywhere
// in the name, as in "a..b", is refused, and so is the empty name.
TEST(KeyboardFile, OnlyBareNamesAreLookedUp) {
    for (const char *name : {"STANDARD.TQK", "standard.tqk", "A"})
        EXPECT_TRUE(tq::keys::is_bare_file_name(name)) << name;
    for (const char *name :
         {"", "/etc/passwd", "keys/STANDARD.TQK", "..", "..\\KEYS.TQK", "C:KEYS.TQK", "a..b"})
        EXPECT_FALSE(tq::keys::is_bare_file_name(name)) << name;
}

// Bare names are searched in the directories on PATH, where a missing directory is skipped, and
// then in the load directory. A file shorter than 2800 bytes reports kTooShort.
TEST(KeyboardFile, SearchOrderAndShortFiles) {
    tqtest::TempDir on_path, load_directory;
    std::string table(2800, 'p');
    tqtest::write_file((on_path / "PATHKEYS.TQK").string(), table);
    tqtest::write_file((load_directory / "LOADKEYS.TQK").string(), std::string(2800, 'l'));
    tqtest::write_file((load_directory / "SHORT.TQK").string(), std::string(2799, 's'));
    // PATH and the process-wide startup settings are changed for this test. They are restored at
    // the end so that other tests are not affected.
    const char *saved_path = std::getenv("PATH");
    std::string saved = saved_path ? saved_path : "";
    setenv("PATH", ("/nonexistent:" + on_path.path().string()).c_str(), 1);
    auto &startup = tq::master().startup;
    startup.load_directory = load_directory.path().string();
    startup.load_directory_set = true;

    std::vector<std::uint8_t> loaded(2800, 0);
    using tq::keys::KeyboardLoad;
    EXPECT_EQ(tq::keys::load_keyboard_file("PATHKEYS.TQK", loaded), KeyboardLoad::kLoaded);
    EXPECT_EQ(loaded, std::vector<std::uint8_t>(2800, 'p'));
    EXPECT_EQ(tq::keys::load_keyboard_file("LOADKEYS.TQK", loaded), KeyboardLoad::kLoaded);
    EXPECT_EQ(loaded[0], 'l');
    EXPECT_EQ(tq::keys::load_keyboard_file("SHORT.TQK", loaded), KeyboardLoad::kTooShort);
    EXPECT_EQ(loaded[0], 'l') << "a short file leaves the table as it was";
    EXPECT_EQ(tq::keys::load_keyboard_file("MISSING.TQK", loaded), KeyboardLoad::kNotFound);
    std::string absolute = (load_directory / "LOADKEYS.TQK").string();
    // A full path is not a bare name, so it is reported as not found even though the file exists.
    EXPECT_EQ(tq::keys::load_keyboard_file(absolute, loaded), KeyboardLoad::kNotFound);

    setenv("PATH", saved.c_str(), 1);
    startup.load_directory.clear();
    startup.load_directory_set = false;
}

}  // namespace
