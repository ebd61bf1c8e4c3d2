// Clipped fills and copies on XRGB pixel views.
#include "platform/win/common/pixel_view.h"

#include <algorithm>
#include <cstring>

namespace w32 {

// Rectangles that do not overlap give the all-zero rectangle rather than an inverted one, so row
// loops over the result run zero times. For example, {0,0,10,10} and {20,0,30,10} give left 20
// past right 10, so the result is {}.
Rect intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.empty()) return {};
    return r;
}

Rect offset(const Rect& r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Clipping to bounds() first keeps every row and column index inside the view; an invalid view is
// left untouched.
void PixelView::fill(const Rect& r, Pixel p) const {
    if (!valid()) return;
    Rect c = intersect(r, bounds());
    for (int y = c.top; y < c.bottom; ++y) std::fill(row(y) + c.left, row(y) + c.right, p);
}

void PixelView::invert(const Rect& r) const {
    if (!valid()) return;
    // Only the low 24 colour bits flip, so the unused top byte keeps whatever it held.
    Rect c = intersect(r, bounds());
    for (int y = c.top; y < c.bottom; ++y)
        for (Pixel* q = row(y) + c.left; q != row(y) + c.right; ++q) *q ^= 0x00FFFFFF;
}

void copy_pixels(const PixelView& target, int x, int y, const PixelView& source, const Rect& from,
                 const Rect& clip) {
    // Clipping runs on both sides: on the source first, then on where that clipped source lands in
    // the target.
    if (!target.valid() || !source.valid()) return;
    Rect src = intersect(from, source.bounds());
    if (src.empty()) return;
    // Where the clipped source lands, then clipped again on the target side.
    int dx = x - from.left, dy = y - from.top;
    Rect dst = intersect(intersect(offset(src, dx, dy), target.bounds()), clip);
    if (dst.empty()) return;
    int width = dst.width();
    // Views over the same pixel pointer may overlap within a row, which memcpy does not allow, so
    // those rows go through memmove.
    bool same = target.pixels == source.pixels;
    auto copy_row = [&](int ty) {
        const Pixel* s = source.row(ty - dy) + (dst.left - dx);
        Pixel* t = target.row(ty) + dst.left;
        if (same)
            std::memmove(t, s, static_cast<size_t>(width) * sizeof(Pixel));
        else
            std::memcpy(t, s, static_cast<size_t>(width) * sizeof(Pixel));
    };
    // Moving down within one view: rows bottom-up, so no source row is overwritten first.
    if (same && dy > 0)
        for (int ty = dst.bottom - 1; ty >= dst.top; --ty) copy_row(ty);
    else
        for (int ty = dst.top; ty < dst.bottom; ++ty) copy_row(ty);
}

}  // namespace w32
