// What w32ctl injects for `key`, `type` and `click`: the hardware transitions, worked out
// before anything is sent, so that a bad argument sends nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace w32::ctl {

// One KeyEvent frame.
struct KeyStroke {
    uint8_t vk = 0;
    uint8_t scan = 0;
    uint32_t flags = 0;  // KEYEVENTF_KEYUP, KEYEVENTF_EXTENDEDKEY
    bool operator==(const KeyStroke&) const = default;
};

// One MouseEvent frame.
struct MouseStep {
    uint32_t flags = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    uint32_t data = 0;
    bool operator==(const MouseStep&) const = default;
};

// The strokes of a key name or a combination such as "Alt+Tab" or "Ctrl+Shift+F10": every
// key before the last is pressed in order, the last is pressed and released, and the held
// keys are released in reverse order. On a name no key has, the name as an error.
struct ScriptError {
    std::string what;
};
std::variant<std::vector<KeyStroke>, ScriptError> strokes_for_combination(std::string_view combination);

// The strokes that type `text` on the US keyboard, with Shift around shifted characters.
std::variant<std::vector<KeyStroke>, ScriptError> strokes_for_text(std::string_view text);

enum class MouseButton { left, right, middle };

// A move to the screen point, then down and up of the button (twice for a double click).
std::vector<MouseStep> click_steps(int32_t x, int32_t y, MouseButton button, bool twice);

}  // namespace w32::ctl
