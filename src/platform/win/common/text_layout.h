// How DrawText lays text out: mnemonic prefixes ("&x" underlines x, "&&" is one '&'), tab
// expansion, explicit line ends and word wrapping within a width. Pure, so the rules are
// tested without a desktop.
#pragma once

#include "platform/win/common/bitmap_font.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace w32 {

struct TextLine {
    std::string text;
    int underline = -1;  // index in text of the character a prefix marked, or -1
    int width = 0;       // pixels
};

// Lines of `text` for DT_ flags `format` within `width` pixels (used by DT_WORDBREAK).
std::vector<TextLine> layout_text(const BitmapFont& font, std::string_view text, int width, uint32_t format);

// The character a prefix marks in `text`, lower case (Latin-1 letters as they are); 0 for none.
int mnemonic_of(std::string_view text);

}  // namespace w32
