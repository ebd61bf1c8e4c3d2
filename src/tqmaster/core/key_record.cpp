// The keyboard table look-up. Plain codes take Shift from the shifted-character list (and
// Caps Lock inverts it for letters); the Alt, Ctrl and Shift ranges carry their own bit.
#include "tqmaster/core/key_record.h"

#include "platform/locale/zvloc.h"

namespace tq::keys {
namespace {

constexpr unsigned kLineFeed = 10;
constexpr unsigned kCarriageReturn = 13;

// The code the table is read with: keyboard mode 1 folds the modifier ranges onto the plain
// and Alt codes, and a line feed is typed as Enter.
unsigned table_code(unsigned key, int mode) {
    if (mode == 1) key %= kCtrlBase;
    return key == kLineFeed ? kCarriageReturn : key;
}

bool is_letter(std::uint8_t character) {
    const char text[2] = {static_cast<char>(character), '\0'};
    return locale::ZVisalpha(text) != 0;
}

bool is_shifted(std::uint8_t character, std::string_view shifted_chars) {
    return character != 0 &&
           shifted_chars.find(static_cast<char>(character)) != std::string_view::npos;
}

KeyRecord entry(unsigned code, const Keyboard &keyboard) {
    std::size_t at = std::size_t{code} * 2;
    if (code >= kTableEntries || at + 1 >= keyboard.table.size()) return {};
    return {keyboard.table[at], keyboard.table[at + 1], 0};
}

}  // namespace

KeyRecord look_up(unsigned key, const Keyboard &keyboard) {
    unsigned code = table_code(key, keyboard.mode);
    KeyRecord record = entry(code, keyboard);
    if (record.character == 0 && record.scan_code == 0) return record;
    if (keyboard.mode == 1 || code < kAltBase) {
        bool caps_letter = (keyboard.shift_state & kCapsLock) && is_letter(record.character);
        bool shifted = is_shifted(record.character, keyboard.shifted_chars);
        record.shift = (shifted != caps_letter) ? kShift : 0;
    } else if (code < kCtrlBase) {
        record.shift = kAlt;
    } else if (code < kShiftBase) {
        record.shift = kCtrl;
    } else {
        record.shift = kShift;
    }
    return record;
}

KeyRecord key_record(unsigned key, const Keyboard &keyboard) {
    KeyRecord record = look_up(key, keyboard);
    unsigned code = table_code(key, keyboard.mode);
    if (record.character == 0 && code < 256) record.character = static_cast<std::uint8_t>(code);
    record.shift |= keyboard.shift_state;
    return record;
}

bool entry_is_empty(unsigned key, const Keyboard &keyboard) {
    KeyRecord record = entry(key, keyboard);
    return record.character == 0 && record.scan_code == 0;
}

}  // namespace tq::keys
