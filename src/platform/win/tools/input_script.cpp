// Key names, typed text and clicks as hardware transitions.
#include "platform/win/tools/input_script.h"

#include <windows.h>

#include <cstdio>

#include "platform/win/common/keyboard.h"

namespace w32::ctl {
namespace {

// The scan code comes from the key code; keys that is_extended_vk names also carry
// KEYEVENTF_EXTENDEDKEY.
KeyStroke stroke(uint8_t vk, bool up) {
    uint32_t flags = up ? KEYEVENTF_KEYUP : 0;
    if (is_extended_vk(vk)) flags |= KEYEVENTF_EXTENDEDKEY;
    return KeyStroke{vk, scan_code_for_vk(vk), flags};
}

void press_and_release(std::vector<KeyStroke>& out, uint8_t vk) {
    out.push_back(stroke(vk, false));
    out.push_back(stroke(vk, true));
}

}  // namespace

// Splits on '+' and looks up each part. A trailing or doubled '+' leaves an empty part and fails
// the whole combination.
std::variant<std::vector<KeyStroke>, ScriptError> strokes_for_combination(std::string_view combination) {
    std::vector<uint8_t> keys;
    std::size_t start = 0;
    for (;;) {
        std::size_t plus = combination.find('+', start);
        std::string_view name = combination.substr(start, plus == std::string_view::npos
                                                               ? std::string_view::npos
                                                               : plus - start);
        auto vk = vk_for_key_name(name);
        if (!vk) {
            if (name.empty()) return ScriptError{"empty key name in \"" + std::string(combination) + "\""};
            return ScriptError{"unknown key name \"" + std::string(name) + "\""};
        }
        keys.push_back(*vk);
        if (plus == std::string_view::npos) break;
        start = plus + 1;
    }
    std::vector<KeyStroke> out;
    // "Ctrl+Shift+F10" gives six strokes: Ctrl down, Shift down, F10 down and up, Shift up, Ctrl
    // up. keys is never empty here, so back() is valid.
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) out.push_back(stroke(keys[i], false));
    press_and_release(out, keys.back());
    // i runs from size-2 down to 0, releasing the held keys in reverse.
    for (std::size_t i = keys.size() - 1; i-- > 0;) out.push_back(stroke(keys[i], true));
    return out;
}

// Works byte by byte. The first byte with no key fails everything, so nothing partial is returned.
// "A" gives Shift down, A down, A up, Shift up.
std::variant<std::vector<KeyStroke>, ScriptError> strokes_for_text(std::string_view text) {
    std::vector<KeyStroke> out;
    for (char c : text) {
        auto key = key_for_character(static_cast<unsigned char>(c));
        if (!key) {
            char what[64];
            std::snprintf(what, sizeof what, "no key types the character 0x%02x",
                          static_cast<unsigned char>(c));
            return ScriptError{what};
        }
        if (key->shift) out.push_back(stroke(VK_SHIFT, false));
        press_and_release(out, key->vk);
        if (key->shift) out.push_back(stroke(VK_SHIFT, true));
    }
    return out;
}

std::vector<MouseStep> click_steps(int32_t x, int32_t y, MouseButton button, bool twice) {
    uint32_t down = MOUSEEVENTF_LEFTDOWN, up = MOUSEEVENTF_LEFTUP;
    if (button == MouseButton::right) down = MOUSEEVENTF_RIGHTDOWN, up = MOUSEEVENTF_RIGHTUP;
    if (button == MouseButton::middle) down = MOUSEEVENTF_MIDDLEDOWN, up = MOUSEEVENTF_MIDDLEUP;
    // Only the first step moves, with absolute coordinates; the button steps carry no offset. A
    // double click gives five steps.
    std::vector<MouseStep> steps{{MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y, 0}};
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
        steps.push_back({down, 0, 0, 0});
        steps.push_back({up, 0, 0, 0});
    }
    return steps;
}

}  // namespace w32::ctl
