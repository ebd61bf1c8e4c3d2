// Text sizes in a font without a device context, for the controls' caret and click
// positions: the same bitmap font the drawing uses, so caret and glyphs always agree.
#pragma once

#include <windows.h>

#include <string_view>

namespace w32::client {

// Width of `text` in `font` (nullptr: the system font); 0 when the fonts are unreadable.
int measure_text(HFONT font, std::string_view text);
// Height (ascent + descent) of `font`.
int font_height(HFONT font);

}  // namespace w32::client
