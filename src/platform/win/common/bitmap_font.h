// The desktop's three bitmap fonts, read from their PCF files through FreeType in
// monochrome, so that text is the same pixels on every machine: no anti-aliasing and no
// dependence on which fonts a machine has configured. Latin-1 only; codes without a glyph
// (0x80-0x9F among them) draw the font's default glyph.
#pragma once

#include "platform/win/common/pixel_view.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace w32 {

struct Glyph {
    int advance = 0;
    int left = 0;  // bitmap's left edge from the pen position
    int top = 0;   // bitmap's top edge above the baseline
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> ink;  // width * rows, 1 where the glyph is inked
};

class BitmapFont {
  public:
    // The font in `path`, or the reason it cannot be used.
    static std::variant<BitmapFont, std::string> load(const std::string& path);

    const Glyph& glyph(unsigned char c) const { return glyphs_[c]; }
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int height() const { return ascent_ + descent_; }
    // The average width of a-z and A-Z (the dialog base unit) and the widest glyph.
    int average_width() const { return average_width_; }
    int max_width() const { return max_width_; }
    bool fixed_pitch() const { return fixed_pitch_; }
    bool bold() const { return bold_; }
    // The width of `text` drawn in one run.
    int text_width(std::string_view text) const;
    // Draws `text` with its cell's top-left corner at (x, y), inked pixels only, clipped to
    // `clip`; returns the pen advance.
    int draw(const PixelView& target, const Rect& clip, int x, int y, std::string_view text, Pixel ink) const;

  private:
    std::array<Glyph, 256> glyphs_{};
    int ascent_ = 0;
    int descent_ = 0;
    int average_width_ = 0;
    int max_width_ = 0;
    bool fixed_pitch_ = false;
    bool bold_ = false;
};

// Which of the three faces.
enum class FontFace { Dialog = 0, System = 1, Fixed = 2 };
inline constexpr int kFontFaceCount = 3;

// Where the desktop's fonts live and what their files are called.
inline constexpr const char* kDefaultFontDirectory = "/usr/share/fonts/X11/75dpi";
const char* font_file_name(FontFace face);

// The three faces loaded from one directory.
struct FontSet {
    std::array<std::shared_ptr<const BitmapFont>, kFontFaceCount> faces;
    const BitmapFont& face(FontFace f) const { return *faces[static_cast<int>(f)]; }
};
// All three faces from `directory`, or the first reason one cannot be used (naming its file).
std::variant<FontSet, std::string> load_font_set(const std::string& directory);

}  // namespace w32
