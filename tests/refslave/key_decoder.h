// Turns the key records of a typing request back into key codes through a keyboard table
// (2800 bytes: entry k at bytes 2k, character, and 2k+1, scan code), so scripts can react to
// "key 276" or to the text typed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "refslave/frame.h"

namespace tqtest::refslave {

inline constexpr int kKeyEntries = 1400;
inline constexpr int kAltBase = 350;
inline constexpr int kCtrlBase = 700;
inline constexpr int kShiftBase = 1050;

class KeyboardTable {
  public:
    // An all-empty table: only the fallbacks of KeyCode apply.
    KeyboardTable() = default;
    explicit KeyboardTable(const std::array<std::uint8_t, 2 * kKeyEntries> &bytes);
    // nullopt when the file cannot be read or is not exactly 2800 bytes.
    static std::optional<KeyboardTable> Load(const std::string &path);

    // (character, scan code) of entry `code`; (0, 0) outside the table.
    std::pair<std::uint8_t, std::uint8_t> Entry(int code) const;

    // The key code a record stands for, -1 when none fits. The record (0, 0) is key 0 (it
    // ends every typing request). Under Alt or Ctrl (the master's precedence: Alt 0x08,
    // then Ctrl 0x04) that modifier's range is searched first, then the plain codes 0-349
    // with the range's base added (the master falls back to the plain entry when the
    // modifier's is empty). Under Shift (0x03) the plain codes come first (shifted
    // characters are plain codes carrying the Shift bit), then the Shift range. Without
    // modifiers, the plain codes. Within a range the lowest code with that entry wins (the
    // table holds duplicates, e.g. Alt+'a' and Alt+'A'). With no entry at all, a non-zero
    // character is its own code (an empty entry below 256).
    int KeyCode(std::uint8_t character, std::uint8_t scan, std::uint16_t shift) const;

    // Whether the record is what the master sends for `code` (the entry, or the code itself
    // as the character for an empty entry below 256, and the range's shift bit). Use this
    // to ask about one key where the table holds duplicates.
    bool IsKey(std::uint8_t character, std::uint8_t scan, std::uint16_t shift, int code) const;

  private:
    std::array<std::uint8_t, 2 * kKeyEntries> bytes_{};
};

struct KeyRecord {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    std::uint16_t shift = 0;
    int code = -1;  // KeyboardTable::KeyCode of the record
};

// What a typing request (codes 2 and 4: length at 2-3, records from 4) or a delayed key
// (code 10: character at 2, scan code at 3) carried.
struct KeyInput {
    std::uint8_t request = 0;
    std::vector<KeyRecord> records;  // every record, the closing key-0 record included
    std::vector<int> keys;           // decoded codes, key-0 records left out
    std::string text;                // the non-zero characters, as a terminal would get them
};

// Records beyond the frame (a length running past byte 511) are not read.
KeyInput DecodeKeys(const Frame &request, const KeyboardTable &table);

}  // namespace tqtest::refslave
