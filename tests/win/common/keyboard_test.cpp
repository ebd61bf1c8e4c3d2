// The US keyboard: scan codes, characters, key names and Alt+keypad composition.
#include "platform/win/common/keyboard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace w32 {
namespace {

// Pairs a virtual key with its set-one scan code and with whether the key is an extended one.
struct ScanCase {
    uint8_t vk;
    uint8_t scan;
    bool extended;
};

// The codes the recorder's key table and the hardware agree on.
const ScanCase kScanCases[] = {
    {VK_SHIFT, 42, false},      {VK_CONTROL, 29, false},  {VK_MENU, 56, false},
    {VK_BACK, 14, false},       {VK_TAB, 15, false},      {VK_RETURN, 28, false},
    {VK_ESCAPE, 1, false},      {VK_F1, 59, false},       {VK_F10, 68, false},
    {VK_F11, 87, false},        {VK_F12, 88, false},      {VK_NUMPAD0, 82, false},
    {VK_NUMPAD1, 79, false},    {VK_NUMPAD2, 80, false},  {VK_NUMPAD3, 81, false},
    {VK_NUMPAD4, 75, false},    {VK_NUMPAD5, 76, false},  {VK_NUMPAD6, 77, false},
    {VK_NUMPAD7, 71, false},    {VK_NUMPAD8, 72, false},  {VK_NUMPAD9, 73, false},
    {VK_SPACE, 57, false},      {VK_CAPITAL, 58, false},  {VK_SNAPSHOT, 84, false},
    {'A', 30, false},           {'Q', 16, false},         {'Z', 44, false},
    {'M', 50, false},           {'1', 2, false},          {'0', 11, false},
    {VK_OEM_MINUS, 12, false},  {VK_OEM_PLUS, 13, false}, {VK_OEM_4, 26, false},
    {VK_OEM_6, 27, false},      {VK_OEM_1, 39, false},    {VK_OEM_7, 40, false},
    {VK_OEM_3, 41, false},      {VK_OEM_5, 43, false},    {VK_OEM_COMMA, 51, false},
    {VK_OEM_PERIOD, 52, false}, {VK_OEM_2, 53, false},    {VK_INSERT, 82, true},
    {VK_DELETE, 83, true},      {VK_HOME, 71, true},      {VK_END, 79, true},
    {VK_PRIOR, 73, true},       {VK_NEXT, 81, true},      {VK_UP, 72, true},
    {VK_LEFT, 75, true},        {VK_RIGHT, 77, true},     {VK_DOWN, 80, true},
    {VK_DIVIDE, 53, true},      {VK_NUMLOCK, 69, true},   {VK_CANCEL, 70, true},
};

// Keys that share a code differ only by the flag. For example, VK_NUMPAD7 and VK_HOME are both 71,
// and only VK_HOME is extended.
TEST(ScanCodes, KeysHaveTheirSetOneCodes) {
    for (const ScanCase &c : kScanCases) {
        EXPECT_EQ(scan_code_for_vk(c.vk), c.scan) << "vk " << int{c.vk};
        EXPECT_EQ(is_extended_vk(c.vk), c.extended) << "vk " << int{c.vk};
    }
    // Keys without a code give 0, the value the round-trip test below treats as "no scan code".
    EXPECT_EQ(scan_code_for_vk(0), 0);
    EXPECT_EQ(scan_code_for_vk(VK_SEPARATOR), 0);
    EXPECT_EQ(scan_code_for_vk(255), 0);
}

// Hardware input sends (vk, scan, extended); the server may have to work back from the scan
// code, so every key must come back as itself (the keypad's digits with NumLock on, Clear
// with it off).
TEST(ScanCodes, EveryKeyComesBackFromItsScanCode) {
    // All 255 non-zero virtual keys are tried; those scan_code_for_vk gives no code for are
    // skipped.
    for (int v = 1; v < 256; ++v) {
        const auto vk = static_cast<uint8_t>(v);
        const uint8_t scan = scan_code_for_vk(vk);
        if (scan == 0) continue;
        // Keypad digits and VK_DECIMAL come back only with NumLock on, because their unextended
        // code means a navigation key with it off. VK_CLEAR comes back only with NumLock off,
        // since its code 76 means VK_NUMPAD5 with it on.
        const bool keypad_digit = (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) || vk == VK_DECIMAL;
        for (bool numlock : {false, true}) {
            if ((keypad_digit && !numlock) || (vk == VK_CLEAR && numlock)) continue;
            // The extended flag comes from the key itself, so VK_HOME (71, extended) must come
            // back as VK_HOME under both NumLock states.
            EXPECT_EQ(vk_for_scan_code(scan, is_extended_vk(vk), numlock), vk)
                << "vk " << v << " numlock " << numlock;
        }
    }
}

// An unextended keypad scan code and the key it must give with NumLock on and off.
struct KeypadCase {
    uint8_t scan;
    uint8_t with_numlock;
    uint8_t without_numlock;
};

// With NumLock off, the unextended keypad codes give navigation keys. Codes 74 and 78 give the
// same operator either way, and 76 gives VK_CLEAR because it has no navigation meaning.
TEST(ScanCodes, KeypadFollowsNumLock) {
    const KeypadCase cases[] = {
        {71, VK_NUMPAD7, VK_HOME},      {72, VK_NUMPAD8, VK_UP},   {73, VK_NUMPAD9, VK_PRIOR},
        {74, VK_SUBTRACT, VK_SUBTRACT}, {75, VK_NUMPAD4, VK_LEFT}, {76, VK_NUMPAD5, VK_CLEAR},
        {77, VK_NUMPAD6, VK_RIGHT},     {78, VK_ADD, VK_ADD},      {79, VK_NUMPAD1, VK_END},
        {80, VK_NUMPAD2, VK_DOWN},      {81, VK_NUMPAD3, VK_NEXT}, {82, VK_NUMPAD0, VK_INSERT},
        {83, VK_DECIMAL, VK_DELETE},
    };
    for (const KeypadCase &c : cases) {
        EXPECT_EQ(vk_for_scan_code(c.scan, false, true), c.with_numlock) << int{c.scan};
        EXPECT_EQ(vk_for_scan_code(c.scan, false, false), c.without_numlock) << int{c.scan};
    }
}

// Distinct codes and extended forms fold onto the generic keys: 54 and 42 both give VK_SHIFT, and
// extended 29, 56 and 28 give VK_CONTROL, VK_MENU and VK_RETURN. Code 55 splits into VK_MULTIPLY,
// or VK_SNAPSHOT when extended. Unextended 69 and 70 give VK_PAUSE and VK_SCROLL, while the table
// has VK_NUMLOCK and VK_CANCEL as their extended forms.
TEST(ScanCodes, RightHandAndExtendedTwins) {
    EXPECT_EQ(vk_for_scan_code(54, false, true), VK_SHIFT);
    EXPECT_EQ(vk_for_scan_code(29, true, true), VK_CONTROL);
    EXPECT_EQ(vk_for_scan_code(56, true, true), VK_MENU);
    EXPECT_EQ(vk_for_scan_code(28, true, true), VK_RETURN);
    EXPECT_EQ(vk_for_scan_code(55, false, true), VK_MULTIPLY);
    EXPECT_EQ(vk_for_scan_code(55, true, true), VK_SNAPSHOT);
    EXPECT_EQ(vk_for_scan_code(69, false, true), VK_PAUSE);
    EXPECT_EQ(vk_for_scan_code(70, false, true), VK_SCROLL);
}

// Codes with no key give 0 whether or not they are marked extended.
TEST(ScanCodes, UnknownCodesHaveNoKey) {
    for (uint8_t scan : {0, 85, 100, 127, 128, 200, 255}) {
        EXPECT_EQ(vk_for_scan_code(scan, false, true), 0) << int{scan};
        EXPECT_EQ(vk_for_scan_code(scan, true, true), 0) << int{scan};
    }
    EXPECT_EQ(vk_for_scan_code(30, true, true), 0);  // there is no extended A
}

// A key, its modifiers, and the character expected from character_for_key, where -1 means the key
// makes none.
struct CharCase {
    uint8_t vk;
    KeyModifiers modifiers;
    int character;
};

// Designated initializers leave every unnamed modifier false, so each constant sets exactly one
// flag.
constexpr KeyModifiers kPlain{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kCaps{.caps_lock = true};
constexpr KeyModifiers kAlt{.alt = true};

TEST(Characters, KeysMakeTheirCharacters) {
    const CharCase cases[] = {
        {'A', kPlain, 'a'},
        {'A', kShift, 'A'},
        {'A', kCaps, 'A'},
        {'A', {.shift = true, .caps_lock = true}, 'a'},
        {'Z', kAlt, 'z'},  // becomes WM_SYSCHAR, same character
        {'1', kCaps, '1'},
        {'2', kShift, '@'},
        {'6', kShift, '^'},
        {'0', kShift, ')'},
        {VK_OEM_1, kPlain, ';'},
        {VK_OEM_1, kShift, ':'},
        {VK_OEM_7, kShift, '"'},
        {VK_OEM_3, kShift, '~'},
        {VK_OEM_5, kPlain, '\\'},
        {VK_OEM_2, kShift, '?'},
        {VK_SPACE, kPlain, ' '},
        {VK_SPACE, kAlt, ' '},  // Alt+Space opens the system menu through WM_SYSCHAR
        {VK_RETURN, kPlain, 13},
        {VK_RETURN, kShift, 13},
        {VK_TAB, kShift, 9},
        {VK_BACK, kPlain, 8},
        {VK_ESCAPE, kPlain, 27},
        {VK_NUMPAD0, kPlain, '0'},
        {VK_NUMPAD9, kShift, '9'},
        {VK_MULTIPLY, kPlain, '*'},
        {VK_ADD, kPlain, '+'},
        {VK_SUBTRACT, kPlain, '-'},
        {VK_DECIMAL, kPlain, '.'},
        {VK_DIVIDE, kPlain, '/'},
        // Control characters.
        {'A', kCtrl, 1},
        {'Z', kCtrl, 26},
        {'C', {.shift = true, .ctrl = true}, 3},
        {VK_OEM_4, kCtrl, 27},
        {VK_OEM_6, kCtrl, 29},
        {VK_OEM_5, kCtrl, 28},
        {VK_RETURN, kCtrl, 10},
        {VK_BACK, kCtrl, 127},
        // No character.
        {'1', kCtrl, -1},
        {'A', {.ctrl = true, .alt = true}, -1},
        {VK_F1, kPlain, -1},
        {VK_SHIFT, kShift, -1},
        {VK_CONTROL, kCtrl, -1},
        {VK_MENU, kAlt, -1},
        {VK_CAPITAL, kPlain, -1},
        {VK_LEFT, kPlain, -1},
        {VK_DELETE, kPlain, -1},
        {VK_CLEAR, kPlain, -1},
        {VK_NUMLOCK, kPlain, -1},
        {0, kPlain, -1},
        {255, kPlain, -1},
    };
    for (const CharCase &c : cases) {
        const KeyModifiers &m = c.modifiers;
        EXPECT_EQ(character_for_key(c.vk, m), c.character)
            << "vk " << int{c.vk} << " shift " << m.shift << " ctrl " << m.ctrl << " alt " << m.alt
            << " caps " << m.caps_lock;
    }
}

// Each printable ASCII character, 32 to 126, must map to an unextended key that has a scan code,
// plus a Shift state, which character_for_key turns back into the same character. The unextended
// rule means '/' must come from VK_OEM_2, because VK_DIVIDE is extended.
TEST(Characters, EveryPrintableCharacterCanBeTyped) {
    for (int c = 32; c < 127; ++c) {
        const std::optional<KeyForChar> key = key_for_character(static_cast<unsigned char>(c));
        ASSERT_TRUE(key.has_value()) << "character " << c;
        EXPECT_NE(scan_code_for_vk(key->vk), 0) << "character " << c;
        EXPECT_FALSE(is_extended_vk(key->vk)) << "character " << c;
        // Only Shift is passed back, so no character may need Ctrl, Alt or Caps Lock to be typed.
        EXPECT_EQ(character_for_key(key->vk, {.shift = key->shift}), c) << "character " << c;
    }
}

// Carriage return and line feed both map to VK_RETURN, and none of the control keys needs Shift.
TEST(Characters, ControlCharactersTypedAsKeys) {
    struct Case {
        unsigned char c;
        uint8_t vk;
    };
    for (const Case &k : {Case{'\r', VK_RETURN}, Case{'\n', VK_RETURN}, Case{'\t', VK_TAB},
                          Case{'\b', VK_BACK}, Case{27, VK_ESCAPE}}) {
        const std::optional<KeyForChar> key = key_for_character(k.c);
        ASSERT_TRUE(key.has_value()) << int{k.c};
        EXPECT_EQ(key->vk, k.vk) << int{k.c};
        EXPECT_FALSE(key->shift) << int{k.c};
    }
    // Other control bytes, DEL and every byte above 127 have no key.
    for (unsigned char c : {0, 1, 7, 31, 127, 128, 0xE9, 0xFF}) {
        EXPECT_FALSE(key_for_character(c).has_value()) << int{c};
    }
}

// Names match case-insensitively ("return", "TAB", "pgdn") and have aliases such as Esc and
// Escape. Single letters give their upper-case virtual key, and digits give their own character
// code.
TEST(KeyNames, NamesGiveTheirKeys) {
    struct Case {
        std::string name;
        uint8_t vk;
    };
    const Case cases[] = {
        {"Enter", VK_RETURN},
        {"return", VK_RETURN},
        {"TAB", VK_TAB},
        {"Esc", VK_ESCAPE},
        {"Escape", VK_ESCAPE},
        {"Space", VK_SPACE},
        {"Backspace", VK_BACK},
        {"Delete", VK_DELETE},
        {"Insert", VK_INSERT},
        {"Home", VK_HOME},
        {"End", VK_END},
        {"PgUp", VK_PRIOR},
        {"pgdn", VK_NEXT},
        {"Up", VK_UP},
        {"Down", VK_DOWN},
        {"Left", VK_LEFT},
        {"Right", VK_RIGHT},
        {"Shift", VK_SHIFT},
        {"Ctrl", VK_CONTROL},
        {"Alt", VK_MENU},
        {"F1", VK_F1},
        {"f9", VK_F9},
        {"F10", VK_F10},
        {"F12", VK_F12},
        {"CapsLock", VK_CAPITAL},
        {"NumLock", VK_NUMLOCK},
        {"PrintScreen", VK_SNAPSHOT},
        {"Pause", VK_PAUSE},
        {"Num0", VK_NUMPAD0},
        {"num9", VK_NUMPAD9},
        {"a", 'A'},
        {"Z", 'Z'},
        {"7", '7'},
    };
    for (const Case &c : cases) {
        const std::optional<uint8_t> vk = vk_for_key_name(c.name);
        ASSERT_TRUE(vk.has_value()) << c.name;
        EXPECT_EQ(*vk, c.vk) << c.name;
    }
}

TEST(KeyNames, OtherWordsAreNoKeys) {
    // The refused words cover: empty or space-padded words, function numbers out of range or with
    // a leading zero, "Num" without exactly one digit, misspellings, and lone punctuation. Also
    // refused are a non-ASCII byte and an embedded NUL, which is built with an explicit length
    // because a literal would stop at it.
    for (const std::string &name : std::vector<std::string>{
             "", " ", "F0", "F13", "F01", "F1x", "Num", "Num10", "NumA", "Enter ", "Entr", "?", "-",
             std::string("\xE9"), std::string("\0", 1)}) {
        EXPECT_FALSE(vk_for_key_name(name).has_value()) << "'" << name << "'";
    }
}

// One key message fed to the composer, what it must say of it, and what it must give back.
struct Step {
    uint32_t message;
    uint8_t vk;
    uint8_t scan;
    bool extended;
    // What consumes() must answer for this message, checked before it is fed.
    bool consumed;
    // What feed() must return for this message: the composed character, or nothing.
    std::optional<uint8_t> character;
    // What alt_released_alone() must report once this step has been fed.
    bool alone;
};

Step alt_down() {
    return {WM_SYSKEYDOWN, VK_MENU, 56, false, false, std::nullopt, false};
}
// Alt's release is a WM_KEYUP; it carries any expected composed character and the alone flag.
Step alt_up(std::optional<uint8_t> character = std::nullopt, bool alone = false) {
    return {WM_KEYUP, VK_MENU, 56, false, false, character, alone};
}
// A key-down while Alt is held; `consumed` when it joins a composition.
Step down(uint8_t vk, uint8_t scan, bool consumed, bool extended = false) {
    return {WM_SYSKEYDOWN, vk, scan, extended, consumed, std::nullopt, false};
}
Step up(uint8_t vk, uint8_t scan, bool extended = false) {
    return {WM_SYSKEYUP, vk, scan, extended, false, std::nullopt, false};
}
// A keypad digit pressed and released with NumLock on.
std::vector<Step> numpad(int digit, bool consumed = true) {
    // For example, numpad(7) gives VK_NUMPAD7 with scan code 71, pressed unextended while Alt is
    // held.
    const auto vk = static_cast<uint8_t>(VK_NUMPAD0 + digit);
    return {down(vk, scan_code_for_vk(vk), consumed), up(vk, scan_code_for_vk(vk))};
}

struct Scenario {
    std::string name;
    std::vector<Step> steps;
};

// Concatenates the step lists in order, so a scenario can mix single steps with numpad() pairs.
std::vector<Step> join(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> out;
    for (const auto &part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The composed value is the decimal number of the digits, taken modulo 256: 0,1,3 gives 13 and
// 3,2,1 gives 321 % 256 = 65. With NumLock off, the unextended keys stand for the digits their
// codes carry: Right 6, Clear 5, Home 7, Insert 0, so 6570 % 256 = 170. Repeated Alt key-downs do
// not reset a composition, so 6 then 6 gives 66.
std::vector<Scenario> scenarios() {
    // A key that cancels stops the composition: an extended Home, a keypad operator or a letter.
    // Later digits are then not consumed, and Alt's release gives nothing. Alt is reported alone
    // only on its own release, and not when another key was pressed or digits were composed.
    // Releasing a key held before Alt does not stop Alt being alone. Plain WM_KEYDOWN messages for
    // Alt still compose, even with a digit whose scan code is 0. WM_CHAR is ignored.
    return {
        {"AltZeroOneThreeIsCarriageReturn",
         join({{alt_down()}, numpad(0), numpad(1), numpad(3), {alt_up(13)}})},
        {"NumberIsTakenModulo256",
         join({{alt_down()}, numpad(3), numpad(2), numpad(1), {alt_up(65)}})},
        {"NumLockOffDigitsComeAsNavigationKeys",
         {alt_down(), down(VK_RIGHT, 77, true), up(VK_RIGHT, 77), down(VK_CLEAR, 76, true),
          up(VK_CLEAR, 76), down(VK_HOME, 71, true), down(VK_INSERT, 82, true),
          alt_up(static_cast<uint8_t>(6570 % 256))}},
        {"AutoRepeatOfAltKeepsTheComposition",
         join({{alt_down()}, numpad(6), {alt_down()}, numpad(6), {alt_down(), alt_up(66)}})},
        {"CursorBlockKeyCancels", join({{alt_down()},
                                        numpad(6),
                                        {down(VK_HOME, 71, false, true)},
                                        numpad(5, false),
                                        {alt_up()}})},
        {"KeypadOperatorCancels",
         join({{alt_down()}, numpad(6), {down(VK_ADD, 78, false)}, numpad(5, false), {alt_up()}})},
        {"LetterCancels",
         join({{alt_down()}, numpad(6), {down('F', 33, false), up('F', 33)}, {alt_up()}})},
        {"AltAloneIsReported",
         {alt_down(),
          alt_down(),
          alt_up(std::nullopt, true),
          // only on the Alt key-up itself
          {WM_KEYDOWN, 'A', 30, false, false, std::nullopt, false}}},
        {"ReleasingAKeyHeldBeforeAltKeepsAltAlone",
         {{WM_KEYDOWN, VK_SHIFT, 42, false, false, std::nullopt, false},
          alt_down(),
          up(VK_SHIFT, 42),
          alt_up(std::nullopt, true)}},
        {"AltWithAKeyIsNotAlone",
         {alt_down(), down('F', 33, false), up('F', 33), alt_up(std::nullopt, false)}},
        {"ComposingIsNotAltAlone", join({{alt_down()}, numpad(7), {alt_up(7, false)}})},
        {"DigitsWithoutAltAreOrdinaryKeys",
         {{WM_KEYDOWN, VK_NUMPAD1, 79, false, false, std::nullopt, false},
          {WM_KEYUP, VK_NUMPAD1, 79, false, false, std::nullopt, false},
          {WM_KEYDOWN, VK_END, 79, false, false, std::nullopt, false}}},
        {"EachCompositionStartsAfresh", join({{alt_down()},
                                              numpad(9),
                                              {alt_up(9)},
                                              {alt_down()},
                                              numpad(8),
                                              {alt_up(8)},
                                              {alt_down(), alt_up(std::nullopt, true)}})},
        {"PlayedAltAsPlainKeyMessages",
         {{WM_KEYDOWN, VK_MENU, 56, false, false, std::nullopt, false},
          {WM_KEYDOWN, VK_NUMPAD4, 0, false, true, std::nullopt, false},
          {WM_KEYUP, VK_MENU, 56, false, false, 4, false}}},
        {"OtherMessagesAreIgnored",
         {alt_down(),
          {WM_CHAR, '5', 76, false, false, std::nullopt, false},
          numpad(5)[0],
          alt_up(5)}},
    };
}

class AltNumpadTest : public testing::TestWithParam<Scenario> {};

// A fresh composer runs each scenario in order. consumes() is asked before feed() sees the step,
// and the alone flag is read after feed().
TEST_P(AltNumpadTest, Steps) {
    AltNumpadComposer composer;
    int index = 0;
    for (const Step &step : GetParam().steps) {
        SCOPED_TRACE("step " + std::to_string(index++));
        EXPECT_EQ(composer.consumes(step.message, step.vk, step.scan, step.extended),
                  step.consumed);
        EXPECT_EQ(composer.feed(step.message, step.vk, step.scan, step.extended), step.character);
        EXPECT_EQ(composer.alt_released_alone(), step.alone);
    }
}

// The scenario names become test names, so each must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sequences, AltNumpadTest, testing::ValuesIn(scenarios()),
                         [](const auto &info) { return info.param.name; });

}  // namespace
}  // namespace w32
