// The US keyboard layout: scan codes, characters and key names.
#include "platform/win/common/keyboard.h"

#include <windows.h>

#include <array>
#include <cctype>
#include <string>

namespace w32 {

namespace {

// A code of 0 means the virtual key has no key on this keyboard.
struct ScanCode {
    uint8_t code = 0;
    bool extended = false;
};

// Scan code of each virtual key, set 1.
constexpr std::array<ScanCode, 256> kScanCodes = [] {
    std::array<ScanCode, 256> t{};
    auto key = [&t](int vk, int code, bool extended = false) {
        // A later call for the same virtual key overwrites an earlier one.
        t[static_cast<std::size_t>(vk)] = {static_cast<uint8_t>(code), extended};
    };
    // The main block, row by row.
    key(VK_ESCAPE, 1);
    constexpr char kDigitRow[] = "1234567890";
    // Digit and letter keys have their ASCII characters as virtual keys. The strings therefore
    // give both the order along the row and the key: '1' to '0' get codes 2 to 11.
    for (int i = 0; i < 10; ++i) key(kDigitRow[i], 2 + i);
    key(VK_OEM_MINUS, 12);
    key(VK_OEM_PLUS, 13);
    key(VK_BACK, 14);
    key(VK_TAB, 15);
    constexpr char kTopRow[] = "QWERTYUIOP";
    for (int i = 0; i < 10; ++i) key(kTopRow[i], 16 + i);
    key(VK_OEM_4, 26);
    key(VK_OEM_6, 27);
    key(VK_RETURN, 28);
    key(VK_CONTROL, 29);
    constexpr char kHomeRow[] = "ASDFGHJKL";
    for (int i = 0; i < 9; ++i) key(kHomeRow[i], 30 + i);
    key(VK_OEM_1, 39);
    key(VK_OEM_7, 40);
    key(VK_OEM_3, 41);
    key(VK_SHIFT, 42);
    key(VK_OEM_5, 43);
    constexpr char kBottomRow[] = "ZXCVBNM";
    for (int i = 0; i < 7; ++i) key(kBottomRow[i], 44 + i);
    key(VK_OEM_COMMA, 51);
    key(VK_OEM_PERIOD, 52);
    key(VK_OEM_2, 53);
    key(VK_MULTIPLY, 55);
    key(VK_MENU, 56);
    key(VK_SPACE, 57);
    key(VK_CAPITAL, 58);
    // F1 to F10 are consecutive in both virtual key and scan code (59 to 68). F11 and F12 are not,
    // so they are set by hand.
    for (int i = 0; i < 10; ++i) key(VK_F1 + i, 59 + i);
    key(VK_F11, 87);
    key(VK_F12, 88);
    // NumLock and Pause share 69: NumLock is reported as the extended one.
    key(VK_NUMLOCK, 69, true);
    // Pause takes 69 without the extended flag, so the two keys stay apart in kVirtualKeys.
    key(VK_PAUSE, 69);
    key(VK_SCROLL, 70);
    key(VK_CANCEL, 70, true);  // Ctrl+Break
    key(VK_SNAPSHOT, 84);      // SysRq: PrintScreen with Alt
    // The keypad.
    key(VK_NUMPAD7, 71);
    key(VK_NUMPAD8, 72);
    key(VK_NUMPAD9, 73);
    key(VK_SUBTRACT, 74);
    key(VK_NUMPAD4, 75);
    key(VK_NUMPAD5, 76);
    // Clear and keypad 5 share code 76. Reverse lookups of the keypad codes go through kKeypad
    // rather than kVirtualKeys.
    key(VK_CLEAR, 76);  // keypad 5 with NumLock off
    key(VK_NUMPAD6, 77);
    key(VK_ADD, 78);
    key(VK_NUMPAD1, 79);
    key(VK_NUMPAD2, 80);
    key(VK_NUMPAD3, 81);
    key(VK_NUMPAD0, 82);
    key(VK_DECIMAL, 83);
    // Divide reuses the slash key's 53 and is told apart only by the extended flag.
    key(VK_DIVIDE, 53, true);
    // The cursor block: the keypad's codes, extended.
    key(VK_HOME, 71, true);
    key(VK_UP, 72, true);
    key(VK_PRIOR, 73, true);
    key(VK_LEFT, 75, true);
    key(VK_RIGHT, 77, true);
    key(VK_END, 79, true);
    key(VK_DOWN, 80, true);
    key(VK_NEXT, 81, true);
    key(VK_INSERT, 82, true);
    key(VK_DELETE, 83, true);
    return t;
}();

// Virtual key of each scan code, plain and extended. The keypad's doubled codes are decided
// by NumLock (below); the right-hand Shift, Ctrl and Alt, keypad Enter and PrintScreen
// without Alt are further codes of keys that have one already.
constexpr std::array<std::array<uint8_t, 2>, 128> kVirtualKeys = [] {
    std::array<std::array<uint8_t, 2>, 128> t{};
    // Where several virtual keys share a code and flag, the loop's last write, the lowest key,
    // stays. For plain 76, VK_CLEAR beats VK_NUMPAD5.
    for (int vk = 255; vk > 0; --vk) {  // downwards, so the lowest key of a code wins
        const ScanCode &code = kScanCodes[static_cast<std::size_t>(vk)];
        if (code.code != 0) t[code.code][code.extended ? 1 : 0] = static_cast<uint8_t>(vk);
    }
    // These codes have no virtual key of their own in kScanCodes. They are filled after the loop
    // so nothing overwrites them, and scan_code_for_vk keeps returning the left-hand or main codes
    // for these keys.
    t[54][0] = VK_SHIFT;
    t[28][1] = VK_RETURN;
    t[29][1] = VK_CONTROL;
    t[55][1] = VK_SNAPSHOT;
    t[56][1] = VK_MENU;
    return t;
}();

constexpr int kKeypadFirst = 71;
constexpr int kKeypadLast = 83;

// What the non-extended keypad codes 71-83 mean with NumLock on and off.
struct KeypadKey {
    uint8_t numlock_on;
    uint8_t numlock_off;
    int digit;  // -1 for the operators and Decimal
};
// Indexed by scan code minus 71, so the entries must stay in code order from 71 to 83.
constexpr KeypadKey kKeypad[kKeypadLast - kKeypadFirst + 1] = {
    {VK_NUMPAD7, VK_HOME, 7},       {VK_NUMPAD8, VK_UP, 8},   {VK_NUMPAD9, VK_PRIOR, 9},
    {VK_SUBTRACT, VK_SUBTRACT, -1}, {VK_NUMPAD4, VK_LEFT, 4}, {VK_NUMPAD5, VK_CLEAR, 5},
    {VK_NUMPAD6, VK_RIGHT, 6},      {VK_ADD, VK_ADD, -1},     {VK_NUMPAD1, VK_END, 1},
    {VK_NUMPAD2, VK_DOWN, 2},       {VK_NUMPAD3, VK_NEXT, 3}, {VK_NUMPAD0, VK_INSERT, 0},
    {VK_DECIMAL, VK_DELETE, -1},
};

const KeypadKey *keypad_key(uint8_t scan, bool extended) {
    // Extended codes return null, so the cursor block's extended 71 to 83 fall through to
    // kVirtualKeys.
    if (extended || scan < kKeypadFirst || scan > kKeypadLast) return nullptr;
    return &kKeypad[scan - kKeypadFirst];
}

// The digit of a keypad digit key, by virtual key with NumLock on, by scan code with
// NumLock off; -1 for any other key.
int keypad_digit(uint8_t vk, uint8_t scan, bool extended) {
    // With NumLock off the key arrives as a navigation key. Scan 71 with VK_HOME still gives 7,
    // but the extended Home key gives -1 because keypad_key refuses extended codes.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return vk - VK_NUMPAD0;
    const KeypadKey *key = keypad_key(scan, extended);
    // The virtual key must be the NumLock-off meaning of that very scan code. Subtract, Add and
    // Decimal pass this check but carry digit -1.
    if (key == nullptr || key->numlock_off != vk) return -1;
    return key->digit;
}

// Characters of the keys that are neither letters nor keypad keys, unshifted and shifted.
struct Printed {
    uint8_t vk;
    char plain;
    char shifted;
};
// Searched in order by key_for_character, and plain is checked before shifted within an entry, so
// a character listed twice (space) maps to the unshifted key.
constexpr Printed kPrinted[] = {
    {'1', '1', '!'},          {'2', '2', '@'},           {'3', '3', '#'},
    {'4', '4', '$'},          {'5', '5', '%'},           {'6', '6', '^'},
    {'7', '7', '&'},          {'8', '8', '*'},           {'9', '9', '('},
    {'0', '0', ')'},          {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PLUS, '=', '+'},
    {VK_OEM_4, '[', '{'},     {VK_OEM_6, ']', '}'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_1, ';', ':'},     {VK_OEM_7, '\'', '"'},     {VK_OEM_3, '`', '~'},
    {VK_OEM_COMMA, ',', '<'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_SPACE, ' ', ' '},     {VK_RETURN, '\r', '\r'},   {VK_TAB, '\t', '\t'},
    {VK_BACK, '\b', '\b'},    {VK_ESCAPE, 27, 27},
};

// Keypad keys give the same character whether or not Shift is held.
int keypad_character(uint8_t vk) {
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
        case VK_MULTIPLY:
            return '*';
        case VK_ADD:
            return '+';
        case VK_SUBTRACT:
            return '-';
        case VK_DECIMAL:
            return '.';
        case VK_DIVIDE:
            return '/';
        default:
            return -1;
    }
}

// The control characters Ctrl makes; -1 where Ctrl leaves no character.
int control_character(uint8_t vk) {
    // Ctrl+A gives 1 and Ctrl+Z gives 26, whatever the state of Shift or Caps Lock.
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    switch (vk) {
        case VK_OEM_4:
            return 27;  // Ctrl+[
        case VK_OEM_5:
            return 28;  // Ctrl+backslash
        case VK_OEM_6:
            return 29;  // Ctrl+]
        case VK_RETURN:
            // Ctrl+Enter gives a line feed, where Enter alone gives '\r' from kPrinted.
            return '\n';
        case VK_BACK:
            return 127;
        case VK_SPACE:
            return ' ';
        case VK_ESCAPE:
            return 27;
        default:
            return -1;
    }
}

struct KeyName {
    std::string_view name;
    uint8_t vk;
};
constexpr KeyName kKeyNames[] = {
    {"enter", VK_RETURN},
    {"return", VK_RETURN},
    {"tab", VK_TAB},
    {"esc", VK_ESCAPE},
    {"escape", VK_ESCAPE},
    {"space", VK_SPACE},
    {"backspace", VK_BACK},
    {"delete", VK_DELETE},
    {"insert", VK_INSERT},
    {"home", VK_HOME},
    {"end", VK_END},
    {"pgup", VK_PRIOR},
    {"pgdn", VK_NEXT},
    {"up", VK_UP},
    {"down", VK_DOWN},
    {"left", VK_LEFT},
    {"right", VK_RIGHT},
    {"shift", VK_SHIFT},
    {"ctrl", VK_CONTROL},
    {"alt", VK_MENU},
    {"capslock", VK_CAPITAL},
    {"numlock", VK_NUMLOCK},
    {"printscreen", VK_SNAPSHOT},
    {"pause", VK_PAUSE},
};

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast to unsigned char keeps tolower's argument non-negative for bytes above 127.
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The number of a function key name, "1".."12" after the F.
std::optional<int> small_number(std::string_view digits) {
    if (digits.empty() || digits.size() > 2) return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // A leading zero is refused, so "f05" is not F5. "f0" passes here as 0 and is refused by the
    // caller's range check.
    if (digits.size() == 2 && digits[0] == '0') return std::nullopt;
    return value;
}

bool is_key_down(uint32_t message) {
    return message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
}
bool is_key_up(uint32_t message) {
    return message == WM_KEYUP || message == WM_SYSKEYUP;
}

}  // namespace

uint8_t scan_code_for_vk(uint8_t vk) {
    // Indexing by a uint8_t can never leave the 256-entry table.
    return kScanCodes[vk].code;
}

bool is_extended_vk(uint8_t vk) {
    return kScanCodes[vk].extended;
}

uint8_t vk_for_scan_code(uint8_t scan, bool extended, bool numlock) {
    if (const KeypadKey *key = keypad_key(scan, extended)) {
        return numlock ? key->numlock_on : key->numlock_off;
    }
    // Codes 128 and above have no key and give 0.
    if (scan >= kVirtualKeys.size()) return 0;
    return kVirtualKeys[scan][extended ? 1 : 0];
}

int character_for_key(uint8_t vk, KeyModifiers modifiers) {
    // Ctrl always wins over Shift. With Alt held as well, no character is produced.
    if (modifiers.ctrl) return modifiers.alt ? -1 : control_character(vk);
    if (vk >= 'A' && vk <= 'Z') {
        // Shift and Caps Lock cancel each other: either one alone gives a capital, and both
        // together give a lowercase letter.
        return modifiers.shift != modifiers.caps_lock ? vk : vk - 'A' + 'a';
    }
    for (const Printed &key : kPrinted) {
        if (key.vk == vk)
            return static_cast<unsigned char>(modifiers.shift ? key.shifted : key.plain);
    }
    // Keys found in neither table end here, with -1 for anything that is not a keypad character.
    return keypad_character(vk);
}

std::optional<KeyForChar> key_for_character(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return KeyForChar{c, true};
    if (c >= 'a' && c <= 'z') return KeyForChar{static_cast<uint8_t>(c - 'a' + 'A'), false};
    // '\n' is handled here because kPrinted lists Enter only as '\r'.
    if (c == '\n') return KeyForChar{VK_RETURN, false};
    for (const Printed &key : kPrinted) {
        if (static_cast<unsigned char>(key.plain) == c) return KeyForChar{key.vk, false};
        if (static_cast<unsigned char>(key.shifted) == c) return KeyForChar{key.vk, true};
    }
    return std::nullopt;
}

std::optional<uint8_t> vk_for_key_name(std::string_view name) {
    // A single character is taken as a letter or digit key, with "a" giving 'A'. Any other single
    // character gives nullopt, since every named key is longer.
    if (name.size() == 1) {
        const auto c =
            static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(name[0])));
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
        return std::nullopt;
    }
    const std::string key = lower(name);
    for (const KeyName &entry : kKeyNames) {
        if (entry.name == key) return entry.vk;
    }
    const std::string_view text = key;
    // "f5" gives VK_F1 + 4. A bare "f" fails in small_number because its digit string is empty.
    if (text.starts_with('f')) {
        const std::optional<int> n = small_number(text.substr(1));
        if (n && *n >= 1 && *n <= 12) return static_cast<uint8_t>(VK_F1 + *n - 1);
    }
    // Exactly "num" plus one digit: "num7" gives VK_NUMPAD7.
    if (text.starts_with("num") && text.size() == 4 && text[3] >= '0' && text[3] <= '9') {
        return static_cast<uint8_t>(VK_NUMPAD0 + (text[3] - '0'));
    }
    return std::nullopt;
}

// Being const, this predicts feed without changing state, so it has to be asked before the same
// message is fed. Key-ups, and digits after a cancel, are never consumed.
bool AltNumpadComposer::consumes(uint32_t message, uint8_t vk, uint8_t scan, bool extended) const {
    return phase_ == Phase::composing && is_key_down(message) &&
           keypad_digit(vk, scan, extended) >= 0;
}

std::optional<uint8_t> AltNumpadComposer::feed(uint32_t message, uint8_t vk, uint8_t scan,
                                               bool extended) {
    // Cleared on every call, so alt_released_alone describes only the message just fed.
    released_alone_ = false;
    const bool down = is_key_down(message);
    // Messages other than key-down and key-up leave the state untouched.
    if (!down && !is_key_up(message)) return std::nullopt;

    if (vk == VK_MENU) {
        if (down) {
            if (phase_ == Phase::idle) {  // not the auto-repeat of a held Alt
                phase_ = Phase::composing;
                alone_ = true;
                digits_ = 0;
                value_ = 0;
            }
            return std::nullopt;
        }
        if (phase_ == Phase::idle) return std::nullopt;
        // A cancelled composition, or Alt released with no digits, produces no character. An
        // Alt-up arriving while idle returned above and leaves released_alone_ false.
        const bool composed = phase_ == Phase::composing && digits_ > 0;
        released_alone_ = alone_;
        phase_ = Phase::idle;
        if (composed) return value_;
        return std::nullopt;
    }

    // Releasing a key pressed before Alt neither cancels nor spoils "Alt alone".
    if (phase_ == Phase::idle || !down) return std::nullopt;
    alone_ = false;
    const int digit = keypad_digit(vk, scan, extended);
    if (phase_ == Phase::composing && digit >= 0) {
        // Kept mod 256 at each step: Alt with 2, 6, 5 goes 2, then 26, then 265, which is stored
        // as 9.
        value_ = static_cast<uint8_t>(value_ * 10 + digit);
        ++digits_;
    } else {
        // Once cancelled, later digits no longer compose until Alt is released and pressed again.
        phase_ = Phase::cancelled;  // until Alt goes up
    }
    return std::nullopt;
}

}  // namespace w32
