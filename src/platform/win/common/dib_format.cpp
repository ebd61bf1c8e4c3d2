// DIB header checks and row conversions.
#include "platform/win/common/dib_format.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace w32 {

// The row's bit count is rounded up to whole 32-bit words, then turned into bytes. Width 3 at 24
// bits gives 72 bits, (72 + 31) / 32 = 3 words, so 12 bytes. The arithmetic is done in size_t
// rather than int.
std::size_t dib_stride(int width, int bits) {
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
}

std::optional<DibLayout> dib_layout(const BITMAPINFOHEADER& h, UINT usage) {
    // Headers longer than BITMAPINFOHEADER are accepted. Their extra bytes are counted into
    // header_bytes through biSize.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB) return std::nullopt;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32)
        return std::nullopt;
    if (h.biWidth <= 0 || h.biWidth > kMaxDibSide) return std::nullopt;
    // A negative height marks a top-down DIB, so the allowed range is symmetric around 0, with 0
    // itself refused.
    if (h.biHeight == 0 || h.biHeight < -kMaxDibSide || h.biHeight > kMaxDibSide) return std::nullopt;
    DibLayout l;
    l.width = h.biWidth;
    l.bottom_up = h.biHeight > 0;
    l.height = std::abs(h.biHeight);
    l.bits = h.biBitCount;
    if (l.bits <= 8) {
        // Indexed depths can address 2^bits colours. At 4 bits that is 16, and biClrUsed 0 means
        // the full 16-entry table follows.
        uint32_t most = 1u << l.bits;
        if (h.biClrUsed > most) return std::nullopt;
        l.colors = h.biClrUsed ? static_cast<int>(h.biClrUsed) : static_cast<int>(most);
    } else {
        // A true-colour DIB may carry a table for palette devices; it is skipped, not used.
        if (h.biClrUsed > 256) return std::nullopt;
        l.colors = static_cast<int>(h.biClrUsed);
    }
    // With DIB_PAL_COLORS the table holds 16-bit palette indices rather than RGBQUADs, so entries
    // are 2 bytes.
    std::size_t entry = usage == DIB_PAL_COLORS ? 2 : 4;
    l.header_bytes = h.biSize + static_cast<std::size_t>(l.colors) * entry;
    l.stride = dib_stride(l.width, l.bits);
    // Width and height are both capped at kMaxDibSide, which bounds stride and this product.
    l.image_bytes = l.stride * static_cast<std::size_t>(l.height);
    return l;
}

std::optional<DibLayout> packed_dib_layout(std::span<const uint8_t> bytes) {
    BITMAPINFOHEADER h;
    if (bytes.size() < sizeof h) return std::nullopt;
    // The header is copied out with memcpy because the caller's bytes need not be aligned for
    // BITMAPINFOHEADER.
    std::memcpy(&h, bytes.data(), sizeof h);
    if (h.biSize > bytes.size()) return std::nullopt;
    // No usage is passed, so the table is sized as 4-byte RGB entries.
    auto l = dib_layout(h);
    // The image check is written as a subtraction after the header check, so header_bytes +
    // image_bytes is never formed and cannot wrap.
    if (!l || l->header_bytes > bytes.size() || bytes.size() - l->header_bytes < l->image_bytes) return std::nullopt;
    return l;
}

DibColors dib_colors(const RGBQUAD* table, int count) {
    DibColors c{};
    // The count is clamped to the 256 slots of DibColors. A null table leaves every entry 0, which
    // is black.
    for (int i = 0; table && i < std::min(count, 256); ++i)
        c[static_cast<std::size_t>(i)] =
            (Pixel(table[i].rgbRed) << 16) | (Pixel(table[i].rgbGreen) << 8) | table[i].rgbBlue;
    return c;
}

namespace {

// `bits` is one of 1, 4, 8, 24 or 32 after dib_layout, so `default` serves 32.
Pixel dib_pixel(const DibLayout& l, const DibColors& colors, const uint8_t* row, int x) {
    switch (l.bits) {
    // The leftmost pixel is the most significant bit. For x = 10: byte 1, shift 7 - 2 = 5.
    case 1: return colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
    // The even pixel takes the high nibble and the odd pixel the low nibble.
    case 4: return colors[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
    case 8: return colors[row[x]];
    case 24: {
        const uint8_t* p = row + 3 * static_cast<std::size_t>(x);
        // DIB bytes are stored blue, green, red, and are reassembled here as XRGB with red
        // highest.
        return (Pixel(p[2]) << 16) | (Pixel(p[1]) << 8) | p[0];
    }
    default: {
        const uint8_t* p = row + 4 * static_cast<std::size_t>(x);
        return (Pixel(p[2]) << 16) | (Pixel(p[1]) << 8) | p[0];
    }
    }
}

}  // namespace

int draw_dib(const PixelView& target, const Rect& clip, const DibLayout& l, const DibColors& colors,
             const uint8_t* rows, const DibPlacement& p) {
    // Any zero size, non-positive source extent or negative first_scan draws nothing and returns
    // 0.
    if (!target.valid() || !rows || p.dest_width == 0 || p.dest_height == 0 || p.src_width <= 0 ||
        p.src_height <= 0 || p.scan_count <= 0 || p.first_scan < 0)
        return 0;
    int dw = std::abs(p.dest_width), dh = std::abs(p.dest_height);
    // A negative width mirrors around dest_x. For dest_x 10 and width -4, left is 7 and the
    // columns are 7 to 10.
    int left = p.dest_width > 0 ? p.dest_x : p.dest_x + p.dest_width + 1;
    int top = p.dest_height > 0 ? p.dest_y : p.dest_y + p.dest_height + 1;
    // Clipping to both `clip` and the target's bounds before the loops keeps every write in `out`
    // inside the target.
    Rect area = intersect(intersect(Rect{left, top, left + dw, top + dh}, clip), target.bounds());
    if (area.empty()) return 0;
    int touched = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        int j = y - top;
        if (p.dest_height < 0) j = dh - 1 - j;
        // Nearest neighbour by integer division. With dh 8 and src_height 4, j = 0..7 gives t =
        // 0,0,1,1,2,2,3,3.
        long t = static_cast<long>(j) * p.src_height / dh;  // rows down from the source's top edge
        // Source row in DIB coordinates, then as stored.
        long sy = l.bottom_up ? static_cast<long>(p.src_y) + p.src_height - 1 - t : static_cast<long>(p.src_y) + t;
        if (sy < 0 || sy >= l.height) continue;
        // The caller's buffer starts at scan line first_scan, so stored rows before it, or past
        // scan_count, are skipped rather than read.
        long stored = sy - p.first_scan;
        if (stored < 0 || stored >= p.scan_count) continue;
        const uint8_t* row = rows + static_cast<std::size_t>(stored) * l.stride;
        Pixel* out = target.row(y);
        bool any = false;
        for (int x = area.left; x < area.right; ++x) {
            int i = x - left;
            if (p.dest_width < 0) i = dw - 1 - i;
            long sx = static_cast<long>(p.src_x) + static_cast<long>(i) * p.src_width / dw;
            // Columns outside the DIB are skipped, leaving the target pixel as it was.
            if (sx < 0 || sx >= l.width) continue;
            out[x] = dib_pixel(l, colors, row, static_cast<int>(sx));
            any = true;
        }
        // A row counts as touched only when at least one pixel in it was written.
        touched += any;
    }
    return touched;
}

void write_dib_rows(const PixelView& source, const DibLayout& l, int first, int count, uint8_t* out) {
    // Only 24- and 32-bit layouts are written here, giving 3 or 4 bytes per pixel.
    int bytes_per_pixel = l.bits / 8;
    std::size_t used = static_cast<std::size_t>(l.width) * static_cast<std::size_t>(bytes_per_pixel);
    for (int i = 0; i < count; ++i) {
        int stored = first + i;
        // In a bottom-up DIB, stored row 0 is the image's bottom line, so it comes from source row
        // height - 1.
        int y = l.bottom_up ? l.height - 1 - stored : stored;
        uint8_t* o = out + static_cast<std::size_t>(i) * l.stride;
        const Pixel* s = source.row(y);
        if (bytes_per_pixel == 3) {
            // Four pixels make three 32-bit words; the rest one by one.
            int x = 0;
            for (; x + 4 <= l.width; x += 4) {
                uint32_t a = s[x] & 0xFFFFFF, b = s[x + 1] & 0xFFFFFF, c = s[x + 2] & 0xFFFFFF, d = s[x + 3] & 0xFFFFFF;
                // With each pixel's top byte masked off, the three little-endian words lay out a's
                // blue, green and red, then b's, c's and d's, with no gaps. memcpy avoids an
                // unaligned store.
                uint32_t words[3] = {a | (b << 24), (b >> 8) | (c << 16), (c >> 16) | (d << 8)};
                std::memcpy(o + 3 * x, words, sizeof words);
            }
            for (; x < l.width; ++x) {
                Pixel v = s[x];
                o[3 * x] = static_cast<uint8_t>(v);
                o[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                o[3 * x + 2] = static_cast<uint8_t>(v >> 16);
            }
        } else {
            for (int x = 0; x < l.width; ++x) {
                // Clearing the top byte leaves the reserved byte of each 32-bit DIB pixel at 0.
                Pixel v = s[x] & 0x00FFFFFF;
                std::memcpy(o + 4 * x, &v, 4);
            }
        }
        // Only the bytes after the pixels are zeroed. At width 3 and 24 bits, used is 9 and stride
        // is 12, so 3 padding bytes are cleared.
        std::memset(o + used, 0, l.stride - used);
    }
}

}  // namespace w32
