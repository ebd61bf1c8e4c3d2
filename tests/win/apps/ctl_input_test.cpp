// w32ctl's key, text and click scripts: the transitions each argument stands for.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/win/common/keyboard.h"
#include "platform/win/tools/input_script.h"

namespace {

using w32::ctl::KeyStroke;

// The stroke the script should give for pressing vk: its scan code from the keyboard helpers, and
// the extended flag only for keys those helpers mark extended.
KeyStroke down(uint8_t vk) {
    return {vk, w32::scan_code_for_vk(vk), w32::is_extended_vk(vk) ? uint32_t(KEYEVENTF_EXTENDEDKEY) : 0u};
}
// A release differs from a press only by KEYEVENTF_KEYUP.
KeyStroke up(uint8_t vk) {
    KeyStroke k = down(vk);
    k.flags |= KEYEVENTF_KEYUP;
    return k;
}

struct Case {
    const char* argument;
    std::vector<KeyStroke> strokes;
};

// Modifiers go down in the order written and come up in reverse, around one press and release of
// the last key; "ctrl" and "Alt" show that names match regardless of letter case.
TEST(CtlInputScript, KeyCombinations) {
    const Case cases[] = {
        {"Enter", {down(VK_RETURN), up(VK_RETURN)}},
        {"a", {down('A'), up('A')}},
        {"Alt+Tab", {down(VK_MENU), down(VK_TAB), up(VK_TAB), up(VK_MENU)}},
        {"ctrl+shift+Home",
         {down(VK_CONTROL), down(VK_SHIFT), down(VK_HOME), up(VK_HOME), up(VK_SHIFT), up(VK_CONTROL)}},
    };
    for (const Case& c : cases) {
        auto result = w32::ctl::strokes_for_combination(c.argument);
        ASSERT_TRUE(std::holds_alternative<std::vector<KeyStroke>>(result)) << c.argument;
        EXPECT_EQ(std::get<std::vector<KeyStroke>>(result), c.strokes) << c.argument;
    }
    // The cursor block's keys are extended and carry their scan code.
    EXPECT_NE(down(VK_HOME).flags & KEYEVENTF_EXTENDEDKEY, 0u);
    EXPECT_NE(down(VK_HOME).scan, 0);
    // A missing key after or before "+", an unknown name and an empty argument each give
    // ScriptError instead of strokes.
    for (const char* bad : {"Ctrl+", "+A", "Ctrl+Nonesuch", ""})
        EXPECT_TRUE(std::holds_alternative<w32::ctl::ScriptError>(w32::ctl::strokes_for_combination(bad)))
            << bad;
}

// Shift surrounds only the characters that need it, such as '!' typed as shift and '1'; "\n" is
// typed as Enter.
TEST(CtlInputScript, TypedTextUsesShiftAroundShiftedCharacters) {
    const Case cases[] = {
        {"aB", {down('A'), up('A'), down(VK_SHIFT), down('B'), up('B'), up(VK_SHIFT)}},
        {"1!", {down('1'), up('1'), down(VK_SHIFT), down('1'), up('1'), up(VK_SHIFT)}},
        {"\n", {down(VK_RETURN), up(VK_RETURN)}},
    };
    for (const Case& c : cases) {
        auto result = w32::ctl::strokes_for_text(c.argument);
        ASSERT_TRUE(std::holds_alternative<std::vector<KeyStroke>>(result)) << c.argument;
        EXPECT_EQ(std::get<std::vector<KeyStroke>>(result), c.strokes) << c.argument;
    }
    // A byte above 0x7F has no key and gives ScriptError.
    EXPECT_TRUE(std::holds_alternative<w32::ctl::ScriptError>(w32::ctl::strokes_for_text("\x80")));
}

TEST(CtlInputScript, ClicksMoveThenPressAndRelease) {
    using w32::ctl::MouseStep;
    // The move carries the absolute target; the button steps carry zero coordinates.
    const MouseStep move{MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, 300, 200, 0};
    EXPECT_EQ(w32::ctl::click_steps(300, 200, w32::ctl::MouseButton::right, false),
              (std::vector<MouseStep>{move, {MOUSEEVENTF_RIGHTDOWN, 0, 0, 0}, {MOUSEEVENTF_RIGHTUP, 0, 0, 0}}));
    // A double click repeats the press and release after the single move.
    EXPECT_EQ(w32::ctl::click_steps(300, 200, w32::ctl::MouseButton::left, true),
              (std::vector<MouseStep>{move,
                                      {MOUSEEVENTF_LEFTDOWN, 0, 0, 0},
                                      {MOUSEEVENTF_LEFTUP, 0, 0, 0},
                                      {MOUSEEVENTF_LEFTDOWN, 0, 0, 0},
                                      {MOUSEEVENTF_LEFTUP, 0, 0, 0}}));
}

}  // namespace
