// Text on a DC in the desktop's bitmap fonts: TextOut, ExtTextOut, DrawText, extents and
// metrics.
#include "platform/win/client/gdi/gdi_state.h"
#include "platform/win/common/clip_rects.h"
#include "platform/win/common/text_layout.h"

#include <algorithm>
#include <cstring>
#include <optional>

using namespace w32::client::gdi;
using w32::Pixel;
using w32::PixelView;
using w32::Rect;

namespace {

// Texts longer than this are cut: no line on a surface is wider anyway.
constexpr int kMaxTextLength = 64 * 1024;

// Builds the view that every entry point here draws or measures. A null pointer gives an empty
// view. A negative count means the text ends at its NUL, searched for no further than
// kMaxTextLength. A count of zero or more is capped at kMaxTextLength, so a count of 100000 gives
// 65536 bytes.
std::string_view text_of(LPCSTR text, int count) {
    if (!text) return {};
    size_t n = count < 0 ? strnlen(text, kMaxTextLength) : static_cast<size_t>(std::min(count, kMaxTextLength));
    return {text, n};
}

// Draws one run at logical (x, y) (the cell's top-left), the background first when the
// DC is opaque, clipped to the DC and to `limit` (target pixels) when given.
void draw_run(PixelView& v, Dc& d, const w32::BitmapFont& font, int x, int y, std::string_view text,
              const std::optional<Rect>& limit, int underline = -1) {
    // Far outside every surface either way: clamped so the arithmetic stays in range.
    int tx = std::clamp(x, -(1 << 24), 1 << 24) + d.origin_x, ty = std::clamp(y, -(1 << 24), 1 << 24) + d.origin_y;
    // The run's box in target pixels. Its width is the font's text_width and its height the font's
    // height. The opaque background is filled only inside it, not across the clip rectangle.
    Rect cell{tx, ty, tx + font.text_width(text), ty + font.height()};
    Pixel ink = w32::pixel_from_colorref(d.text_color);
    // The DC's clip is a list of rectangles. The background, glyphs and underline are drawn once
    // for each, with that rectangle (narrowed by `limit`) as the clip.
    for (const Rect& c0 : d.clip) {
        Rect c = limit ? w32::intersect(c0, *limit) : c0;
        if (c.empty()) continue;
        if (d.bk_mode == OPAQUE) v.fill(w32::intersect(cell, c), w32::pixel_from_colorref(d.bk_color));
        font.draw(v, c, tx, ty, text, ink);
        // `underline` is the index of the character to underline. A negative index or one past the
        // end draws none. The bar starts where the text before that character ends and is as wide
        // as the character's advance. It is one pixel high, one row below the ascent. With index
        // 0, it starts at tx.
        if (underline >= 0 && underline < static_cast<int>(text.size())) {
            int ux = tx + font.text_width(text.substr(0, static_cast<size_t>(underline)));
            int uw = font.glyph(static_cast<unsigned char>(text[static_cast<size_t>(underline)])).advance;
            v.fill(w32::intersect(Rect{ux, ty + font.ascent() + 1, ux + uw, ty + font.ascent() + 2}, c), ink);
        }
    }
}

}  // namespace

extern "C" {

// The GDI lock is held for the whole call. An unknown DC gives FALSE. When `rect` is given, its
// edges are clamped and converted to target pixels. ETO_OPAQUE fills it with the background colour
// in every clip rectangle before any text. ETO_CLIPPED makes it the limit for every run drawn
// below.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d) return FALSE;
    PixelView v = target_view(g, *d);
    const w32::BitmapFont* font = dc_font(g, *d);
    // With no target pixels or no font there is nothing to draw, which still counts as success.
    if (!v.valid() || !font) return TRUE;
    std::optional<Rect> limit;
    if (rect) {
        // Clamped to ±2^24 before to_target adds the DC's offsets, so the int arithmetic cannot
        // overflow.
        auto c = [](LONG v) { return std::clamp<LONG>(v, -(1 << 24), 1 << 24); };
        Rect r = to_target(*d, Rect{c(rect->left), c(rect->top), c(rect->right), c(rect->bottom)});
        if (options & ETO_OPAQUE)
            for (const Rect& c : d->clip) v.fill(w32::intersect(r, c), w32::pixel_from_colorref(d->bk_color));
        if (options & ETO_CLIPPED) limit = r;
    }
    // The UINT count is capped before the cast to int. Without the cap, 0xFFFFFFFF would become
    // -1, which text_of reads as "up to the NUL".
    std::string_view s = text_of(text, static_cast<int>(std::min<UINT>(count, kMaxTextLength)));
    if (!dx) {
        draw_run(v, *d, *font, x, y, s, limit);
        return TRUE;
    }
    // Explicit advances: each character at its own place.
    long pen = x;
    // `dx` must hold one advance per character. With x=10 and dx={8,8}, the characters land at 10
    // and 18. The pen is kept in a long and clamped to ±2^30, so a long row of huge advances
    // cannot overflow. It is clamped again to ±2^24 for draw_run.
    for (size_t i = 0; i < s.size(); ++i) {
        draw_run(v, *d, *font, static_cast<int>(std::clamp<long>(pen, -(1 << 24), 1 << 24)), y, s.substr(i, 1), limit);
        pen = std::clamp<long>(pen + dx[i], -(1L << 30), 1L << 30);
    }
    return TRUE;
}

// Unlike ExtTextOut, a negative count is rejected rather than read as NUL-terminated text.
// Otherwise the call forwards with no options, rectangle or advances.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    if (count < 0) return FALSE;
    return ExtTextOut(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

// An unknown DC, a null `rect` or a missing font gives 0. A negative count means NUL-terminated
// text. The result is the height of the drawn text, and nothing else is returned for failure.
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d || !rect) return 0;
    const w32::BitmapFont* font = dc_font(g, *d);
    if (!font) return 0;
    std::string_view s = text_of(text, count);
    // Extents in range whatever the rectangle claims.
    RECT box{std::clamp<LONG>(rect->left, -(1 << 24), 1 << 24), std::clamp<LONG>(rect->top, -(1 << 24), 1 << 24),
             std::clamp<LONG>(rect->right, -(1 << 24), 1 << 24), std::clamp<LONG>(rect->bottom, -(1 << 24), 1 << 24)};
    // Lines are broken against the clamped box width, following the DT_ flags in `format`.
    auto lines = w32::layout_text(*font, s, box.right - box.left, format);
    int line_height = font->height();
    int total = line_height * static_cast<int>(lines.size());
    // DT_CALCRECT draws nothing. It moves only the right and bottom edges of the caller's
    // rectangle. For 3 lines of height 13, a widest line of 80 and a box at (10, 20), the
    // rectangle gets right 90 and bottom 59, and the call returns 39.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (auto& l : lines) widest = std::max(widest, l.width);
        rect->right = box.left + widest;
        rect->bottom = box.top + total;
        return total;
    }
    // Vertical placement applies only to DT_SINGLELINE, and DT_VCENTER wins over DT_BOTTOM. For a
    // box from 0 to 30 and a line height of 13, y is 8.
    int y = box.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = box.top + (box.bottom - box.top - line_height) / 2;
        else if (format & DT_BOTTOM) y = box.bottom - line_height;
    }
    // The target view is fetched only after layout. With an invalid view the lines are still laid
    // out and the height returned, but nothing is drawn.
    PixelView v = target_view(g, *d);
    std::optional<Rect> limit;
    // Unless DT_NOCLIP is set, every line is limited to the box in target pixels.
    if (!(format & DT_NOCLIP)) limit = to_target(*d, Rect{box.left, box.top, box.right, box.bottom});
    for (auto& l : lines) {
        int x = box.left;
        if (format & DT_CENTER) x = box.left + (box.right - box.left - l.width) / 2;
        else if (format & DT_RIGHT) x = box.right - l.width;
        if (v.valid()) draw_run(v, *d, *font, x, y, l.text, limit, l.underline);
        y += line_height;
    }
    // Here y is past the last line, so the result includes the vertical offset. The single line in
    // the box above gives 8 + 13 = 21.
    if (format & (DT_VCENTER | DT_BOTTOM)) return y - box.top;
    return total;
}

// A null `size` or a negative count gives FALSE before the DC is looked up. cx is the width of the
// whole text, and cy is the font height even for empty text.
BOOL GetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
    if (!size || count < 0) return FALSE;
    return with_dc(dc, FALSE, [&](Gdi& g, Dc& d) {
        const w32::BitmapFont* font = dc_font(g, d);
        if (!font) return FALSE;
        size->cx = font->text_width(text_of(text, count));
        size->cy = font->height();
        return TRUE;
    });
}

// The same as GetTextExtentPoint32.
BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, LPSIZE size) {
    return GetTextExtentPoint32(dc, text, count, size);
}

// The structure is zeroed first, so every field not set below reads 0. The sizes come from the
// DC's bitmap font, and the aspect, character range and character set are fixed.
BOOL GetTextMetrics(HDC dc, LPTEXTMETRIC tm) {
    if (!tm) return FALSE;
    const w32::BitmapFont* font = with_dc(dc, static_cast<const w32::BitmapFont*>(nullptr),
                                          [](Gdi& g, Dc& d) { return dc_font(g, d); });
    if (!font) return FALSE;
    *tm = TEXTMETRIC{};
    tm->tmHeight = font->height();
    tm->tmAscent = font->ascent();
    tm->tmDescent = font->descent();
    tm->tmAveCharWidth = font->average_width();
    tm->tmMaxCharWidth = font->max_width();
    tm->tmWeight = font->bold() ? FW_BOLD : FW_NORMAL;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x80;
    tm->tmBreakChar = ' ';
    // The low bit set means a variable pitch, as the documentation has it.
    tm->tmPitchAndFamily = static_cast<BYTE>((font->fixed_pitch() ? FF_MODERN : FF_SWISS | 1));
    tm->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

}  // extern "C"
