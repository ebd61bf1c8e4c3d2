// The US keyboard: virtual keys, set-1 scan codes and the characters keys produce, for the
// server (hardware input) and TranslateMessage in the client.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace w32 {

// The scan code of a virtual key (0 for a key the keyboard does not have). Keys of the
// cursor block, the keypad's Divide, NumLock and Ctrl+Break are extended keys. PrintScreen
// gives 84, the code it has with Alt held.
uint8_t scan_code_for_vk(uint8_t vk);
bool is_extended_vk(uint8_t vk);

// The virtual key of a scan code (0 for none). The non-extended keypad codes 71-83 give
// the keypad digits and Decimal with NumLock on, else the navigation keys they double as.
uint8_t vk_for_scan_code(uint8_t scan, bool extended, bool numlock);

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
};

// The character TranslateMessage makes of a key-down, or -1 for a key without one.
int character_for_key(uint8_t vk, KeyModifiers modifiers);

// The key that types character `c` on the main block: Enter for '\r' and '\n', Tab for
// '\t', Backspace for '\b', Esc for 27; nullopt for a character without a key.
struct KeyForChar {
    uint8_t vk = 0;
    bool shift = false;
};
std::optional<KeyForChar> key_for_character(unsigned char c);

// The virtual key of a key name typed on a command line ("Enter", "PgDn", "F5", "Num7",
// "a", "7"; any case).
std::optional<uint8_t> vk_for_key_name(std::string_view name);

// Alt + keypad digits: while Alt is held, keypad digits compose a number; releasing Alt
// makes it a character (mod 256). Any other key pressed meanwhile cancels the composition.
// It also tells when Alt went down and up with no other key in between. Fed every key
// message of one thread, in order.
class AltNumpadComposer {
  public:
    // Whether the key message, were it fed now, belongs to a composition, so that it must
    // make no character of its own.
    bool consumes(uint32_t message, uint8_t vk, uint8_t scan, bool extended) const;

    // Takes the next key message; on the Alt key-up that ends a composition of at least
    // one digit, the composed character.
    std::optional<uint8_t> feed(uint32_t message, uint8_t vk, uint8_t scan, bool extended);

    // After an Alt key-up was fed: Alt was pressed and released with no other key between.
    bool alt_released_alone() const { return released_alone_; }

  private:
    enum class Phase { idle, composing, cancelled };
    Phase phase_ = Phase::idle;
    bool alone_ = false;
    int digits_ = 0;
    uint8_t value_ = 0;  // the number so far, mod 256
    bool released_alone_ = false;
};

}  // namespace w32
