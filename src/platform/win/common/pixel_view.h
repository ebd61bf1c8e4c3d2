// A view of XRGB8888 pixels (a window surface, a memory bitmap, the composite screen) and
// the few operations every drawing call reduces to. Each operation clips to the view and to
// the rectangle it is given, so no caller can write outside the pixels it holds.
#pragma once

#include "platform/win/common/rect.h"

#include <cstdint>

namespace w32 {

// 0x00RRGGBB, as the surfaces and the composite hold it.
using Pixel = uint32_t;

inline constexpr Pixel pixel_from_colorref(uint32_t colorref) {
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}
inline constexpr uint32_t colorref_from_pixel(Pixel p) {
    return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

Rect intersect(const Rect& a, const Rect& b);
Rect offset(const Rect& r, int dx, int dy);

struct PixelView {
    Pixel* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // pixels per row

    Rect bounds() const { return {0, 0, width, height}; }
    Pixel* row(int y) const { return pixels + static_cast<long>(y) * stride; }
    bool valid() const { return pixels && width > 0 && height > 0 && stride >= width; }

    void fill(const Rect& r, Pixel p) const;
    // Inverts the colour bits (XOR with white).
    void invert(const Rect& r) const;
    void set(int x, int y, Pixel p) const {
        if (x >= 0 && y >= 0 && x < width && y < height) row(y)[x] = p;
    }
    Pixel get(int x, int y) const { return (x >= 0 && y >= 0 && x < width && y < height) ? row(y)[x] : 0; }
};

// Copies the rectangle `from` of `source` so that its top-left corner lands on (x, y) of
// `target`, clipped to `clip` (in target coordinates), to the target and to the source.
// Overlapping views of the same pixels are copied as if through a temporary.
void copy_pixels(const PixelView& target, int x, int y, const PixelView& source, const Rect& from,
                 const Rect& clip);

}  // namespace w32
