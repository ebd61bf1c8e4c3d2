// Device-independent bitmaps as applications hand them over: the checks a header must pass
// before any pixel is touched, and the conversions between DIB rows (1, 4, 8, 24 and 32
// bits per pixel) and XRGB pixels. Every count an application gives (width, height, colour
// count, scan lines, rectangles) is checked or clipped here, so that a bad header yields a
// failure and never a read or write outside the caller's memory.
#pragma once

#include "platform/win/common/pixel_view.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace w32 {

// The largest width or height a DIB may claim; larger ones are refused.
inline constexpr int kMaxDibSide = 16384;

struct DibLayout {
    int width = 0;
    int height = 0;          // rows, always positive
    bool bottom_up = true;   // a positive biHeight
    int bits = 0;            // 1, 4, 8, 24 or 32
    int colors = 0;          // colour table entries that follow the header
    std::size_t header_bytes = 0;  // header and colour table
    std::size_t stride = 0;        // bytes per row, a multiple of 4
    std::size_t image_bytes = 0;   // stride * height
};

// The layout of a header, or nothing when it is not one this desktop draws: a header size
// under 40, planes other than 1, a depth other than 1, 4, 8, 24 or 32, compression other
// than BI_RGB, a width or height of 0 or beyond kMaxDibSide, or more colours than the
// depth can index. `usage` DIB_PAL_COLORS gives 2-byte table entries.
std::optional<DibLayout> dib_layout(const BITMAPINFOHEADER& header, UINT usage = DIB_RGB_COLORS);

// A packed DIB (header, colour table, rows) held in `bytes`: its layout only when all of
// it lies inside the buffer.
std::optional<DibLayout> packed_dib_layout(std::span<const uint8_t> bytes);

// Bytes per row of `width` pixels at `bits` per pixel, padded to 4 bytes.
std::size_t dib_stride(int width, int bits);

// The colours a DIB's pixel values stand for (unused entries black).
using DibColors = std::array<Pixel, 256>;
DibColors dib_colors(const RGBQUAD* table, int count);

// Where a DIB goes: the destination rectangle on the target (its width and height may be
// negative to mirror), the source rectangle in DIB coordinates (origin at the lower-left
// corner of a bottom-up DIB, the upper-left of a top-down one), and which scan lines of the
// DIB the caller's buffer holds (first_scan, then scan_count rows, as stored).
struct DibPlacement {
    int dest_x = 0, dest_y = 0, dest_width = 0, dest_height = 0;
    int src_x = 0, src_y = 0, src_width = 0, src_height = 0;
    int first_scan = 0;
    int scan_count = 0;
};

// Draws the DIB onto `target` within `clip`, stretching by nearest neighbour when the
// rectangles differ in size. Source pixels outside the DIB or outside the scan lines given
// are left undrawn. Returns the number of destination rows touched.
int draw_dib(const PixelView& target, const Rect& clip, const DibLayout& layout, const DibColors& colors,
             const uint8_t* rows, const DibPlacement& place);

// Writes rows [first, first + count) of `source` (counted as stored in a bottom-up or
// top-down DIB of layout's height) as 24- or 32-bit DIB rows into `out`, zeroing the row
// padding. `source` must be at least layout.width x layout.height.
void write_dib_rows(const PixelView& source, const DibLayout& layout, int first, int count, uint8_t* out);

}  // namespace w32
