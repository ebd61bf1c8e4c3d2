// Key codes to key records (character, scan code, shift state) through the keyboard table:
// the pure half of typing, with no session and no process state.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tq::keys {

inline constexpr unsigned kAltBase = 350;
inline constexpr unsigned kCtrlBase = 700;
inline constexpr unsigned kShiftBase = 1050;
inline constexpr unsigned kTableEntries = 1400;

inline constexpr std::uint16_t kShift = 0x01;
inline constexpr std::uint16_t kShiftEither = 0x03;
inline constexpr std::uint16_t kCtrl = 0x04;
inline constexpr std::uint16_t kAlt = 0x08;
inline constexpr std::uint16_t kCapsLock = 0x40;

struct KeyRecord {
    std::uint8_t character = 0;
    std::uint8_t scan_code = 0;
    std::uint16_t shift = 0;  // sent low byte first
};

struct Keyboard {
    std::span<const std::uint8_t> table;  // entry k at bytes 2k and 2k + 1
    int mode = 0;                         // the slave's keyboard mode
    std::uint16_t shift_state = 0;        // the current shift state
    std::string_view shifted_chars;       // characters that need Shift on the slave
};

// The table's entry for the key code, with the shift the code implies. Codes past the
// table (1400 and up) are empty entries.
KeyRecord look_up(unsigned key, const Keyboard &keyboard);
// What is sent for the key code: the look-up, the code itself as the character for an
// empty entry below 256, and the current shift state added.
KeyRecord key_record(unsigned key, const Keyboard &keyboard);
// Whether the table has neither character nor scan code for the code.
bool entry_is_empty(unsigned key, const Keyboard &keyboard);

}  // namespace tq::keys
