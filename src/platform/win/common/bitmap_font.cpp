// PCF bitmap fonts through FreeType, rendered monochrome once at load.
#include "platform/win/common/bitmap_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>

namespace w32 {

namespace {

// Loads a PCF font with FreeType, selects its first bitmap strike and renders all 256 byte codes
// once into one-byte-per-pixel ink masks, so drawing needs no FreeType afterwards. Metrics come
// from that strike in pixels, and missing codes take the default glyph at index 0. draw and
// text_width only read the glyph table, and load_font_set loads the three faces in enum order into
// shared fonts.
struct LibraryCloser {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceCloser {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};
using LibraryHandle = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using FaceHandle = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

bool render(FT_Face face, FT_UInt index, Glyph& out) {
    // Mono rendering gives one bit per pixel, most significant bit first, with rows `pitch` bytes
    // apart.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    // A non-mono bitmap is refused only when it has pixels; an empty one, as for a blank, is kept.
    if (b.pixel_mode != FT_PIXEL_MODE_MONO && b.rows != 0 && b.width != 0) return false;
    // The advance is in 26.6 fixed point; shifting by 6 gives whole pixels.
    out.advance = static_cast<int>(slot->advance.x >> 6);
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.width = static_cast<int>(b.width);
    out.rows = static_cast<int>(b.rows);
    out.ink.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.rows), 0);
    for (int y = 0; y < out.rows; ++y) {
        const unsigned char* row = b.buffer + static_cast<long>(y) * b.pitch;
        for (int x = 0; x < out.width; ++x)
            out.ink[static_cast<size_t>(y * out.width + x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return true;
}

}  // namespace

std::variant<BitmapFont, std::string> BitmapFont::load(const std::string& path) {
    FT_Library raw_library = nullptr;
    if (FT_Init_FreeType(&raw_library) != 0) return std::string("cannot start FreeType");
    LibraryHandle library(raw_library);
    FT_Face raw_face = nullptr;
    if (FT_New_Face(library.get(), path.c_str(), 0, &raw_face) != 0) return "cannot read font file " + path;
    // Declared after `library`, the face is destroyed before it on every return.
    FaceHandle face(raw_face);
    if (face->num_fixed_sizes < 1 || FT_Select_Size(face.get(), 0) != 0)
        return "font file " + path + " holds no bitmap font";
    BitmapFont font;
    font.ascent_ = static_cast<int>(face->size->metrics.ascender >> 6);
    // FreeType's descender is negative below the baseline, so it is negated into a positive depth.
    font.descent_ = static_cast<int>(-(face->size->metrics.descender >> 6));
    font.fixed_pitch_ = FT_IS_FIXED_WIDTH(face.get());
    font.bold_ = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    // Index 0 is the font's default glyph, drawn for every code the font lacks.
    Glyph fallback;
    if (!render(face.get(), 0, fallback)) return "font file " + path + " has no default glyph";
    for (int c = 0; c < 256; ++c) {
        // 0x80 to 0x9F always take the default glyph, as do codes the font maps to index 0 or that
        // fail to render.
        FT_UInt index = (c >= 0x80 && c < 0xA0) ? 0 : FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(c));
        Glyph& g = font.glyphs_[static_cast<size_t>(c)];
        if (index == 0 || !render(face.get(), index, g)) g = fallback;
        // The widest advance counts fallback glyphs too.
        font.max_width_ = std::max(font.max_width_, g.advance);
    }
    int sum = 0;
    for (int c = 'a'; c <= 'z'; ++c) sum += font.glyphs_[static_cast<size_t>(c)].advance;
    for (int c = 'A'; c <= 'Z'; ++c) sum += font.glyphs_[static_cast<size_t>(c)].advance;
    // Adding 26 rounds the mean of the 52 letters to nearest: a sum of 390 gives 416 / 52 = 8.
    font.average_width_ = (sum + 26) / 52;
    if (font.height() <= 0 || font.average_width_ <= 0) return "font file " + path + " has no usable metrics";
    return font;
}

int BitmapFont::text_width(std::string_view text) const {
    int w = 0;
    // Iterating as unsigned char makes bytes above 0x7F index 128 to 255 instead of going
    // negative.
    for (unsigned char c : text) w += glyphs_[c].advance;
    return w;
}

int BitmapFont::draw(const PixelView& target, const Rect& clip, int x, int y, std::string_view text,
                     Pixel ink) const {
    Rect area = intersect(clip, target.bounds());
    int pen = x;
    // (x, y) is the cell's top-left, so the baseline lies ascent_ lower; a glyph whose top is 9 in
    // a font of ascent 12, drawn at y 0, starts at row 3.
    int baseline = y + ascent_;
    for (unsigned char c : text) {
        const Glyph& g = glyphs_[c];
        int gx = pen + g.left, gy = baseline - g.top;
        // Only the part of the bitmap inside both the clip and the target is visited; an empty
        // intersection skips the glyph but the pen still advances.
        Rect box = intersect(Rect{gx, gy, gx + g.width, gy + g.rows}, area);
        for (int py = box.top; py < box.bottom; ++py) {
            const uint8_t* row = g.ink.data() + static_cast<size_t>((py - gy) * g.width);
            Pixel* out = target.row(py);
            for (int px = box.left; px < box.right; ++px)
                if (row[px - gx]) out[px] = ink;
        }
        pen += g.advance;
    }
    // The advance ignores clipping, so it equals text_width(text).
    return pen - x;
}

const char* font_file_name(FontFace face) {
    switch (face) {
    case FontFace::Dialog: return "helvR12-ISO8859-1.pcf.gz";
    case FontFace::System: return "helvB12-ISO8859-1.pcf.gz";
    case FontFace::Fixed: return "courR12-ISO8859-1.pcf.gz";
    }
    return "";
}

std::variant<FontSet, std::string> load_font_set(const std::string& directory) {
    FontSet set;
    for (int i = 0; i < kFontFaceCount; ++i) {
        auto loaded = BitmapFont::load(directory + "/" + font_file_name(static_cast<FontFace>(i)));
        // The first face that fails stops the load; its message already names the file.
        if (auto* error = std::get_if<std::string>(&loaded)) return *error;
        set.faces[static_cast<size_t>(i)] = std::make_shared<const BitmapFont>(std::move(std::get<BitmapFont>(loaded)));
    }
    return set;
}

}  // namespace w32
