// Device-independent bitmaps and palettes: GetDIBits from a bitmap into 24- or 32-bit rows,
// SetDIBitsToDevice and StretchDIBits from 1-, 4-, 8-, 24- and 32-bit DIBs, and the palette
// calls of a true-colour display (palettes are kept and read back, and DIB_PAL_COLORS
// indexes the DC's palette).
#include "platform/win/client/gdi/gdi_state.h"
#include "platform/win/common/dib_format.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace w32::client::gdi;
using w32::DibLayout;
using w32::Rect;

namespace {

// Builds the DIB's colour table as 0xRRGGBB pixels. Any usage other than DIB_PAL_COLORS converts
// the table's RGBQUAD entries with dib_colors. With DIB_PAL_COLORS, each entry is a 16-bit index
// into the palette selected in the DC. For example, index 3 into a palette whose entry 3 is (255,
// 128, 0) gives 0xFF8000.
w32::DibColors colors_for(Gdi& g, Dc& d, const BITMAPINFO* info, const DibLayout& l, UINT usage) {
    if (usage != DIB_PAL_COLORS) return w32::dib_colors(info->bmiColors, l.colors);
    // The table holds 16-bit indices into the DC's palette.
    w32::DibColors c{};
    auto o = g.object(d.palette);
    auto* palette = o ? std::get_if<Palette>(&o->data) : nullptr;
    const auto* indices = reinterpret_cast<const uint16_t*>(info->bmiColors);
    // With no palette selected, or a selected object that is not a palette, the loop never runs
    // and every slot stays zero (black).
    for (int i = 0; palette && i < l.colors; ++i) {
        uint16_t k = indices[i];
        // An index past the palette's end leaves that slot at its zero start value instead of
        // reading out of range.
        if (k >= palette->entries.size()) continue;
        const PALETTEENTRY& e = palette->entries[k];
        c[static_cast<size_t>(i)] = (w32::Pixel(e.peRed) << 16) | (w32::Pixel(e.peGreen) << 8) | e.peBlue;
    }
    return c;
}

// Shared by SetDIBitsToDevice and StretchDIBits, under the GDI lock. It checks the header and the
// DC, cuts the scan range to the DIB, builds the colours, then draws once for each clip rectangle.
// It returns the number of scan lines it worked with, or 0 when nothing could be drawn.
int draw(HDC dc, const BITMAPINFO* info, const void* bits, UINT usage, w32::DibPlacement place) {
    if (!info || !bits) return 0;
    auto layout = w32::dib_layout(info->bmiHeader, usage);
    if (!layout) return 0;
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d) return 0;
    // The rows the caller holds are at most the DIB's own.
    place.scan_count = std::min(place.scan_count, layout->height - std::min(place.first_scan, layout->height));
    if (place.scan_count <= 0) return 0;
    auto colors = colors_for(g, *d, info, *layout, usage);
    w32::PixelView v = target_view(g, *d);
    // Far outside every surface either way: clamped so the arithmetic stays in range.
    place.dest_x = std::clamp(place.dest_x, -(1 << 24), 1 << 24) + d->origin_x;
    place.dest_y = std::clamp(place.dest_y, -(1 << 24), 1 << 24) + d->origin_y;
    place.src_x = std::clamp(place.src_x, -(1 << 24), 1 << 24);
    place.src_y = std::clamp(place.src_y, -(1 << 24), 1 << 24);
    const auto* rows = static_cast<const uint8_t*>(bits);
    // An empty clip list draws nothing, but the scan count is still returned.
    for (const Rect& c : d->clip) w32::draw_dib(v, c, *layout, colors, rows, place);
    return place.scan_count;
}

}  // namespace

extern "C" {

// Every size and scan value is checked against kMaxDibSide before the casts to int, so a huge
// DWORD cannot turn into a negative int.
int SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sx, int sy, UINT start, UINT lines,
                      const VOID* bits, const BITMAPINFO* info, UINT usage) {
    if (width > static_cast<DWORD>(w32::kMaxDibSide) || height > static_cast<DWORD>(w32::kMaxDibSide) ||
        start > static_cast<UINT>(w32::kMaxDibSide) || lines > static_cast<UINT>(w32::kMaxDibSide))
        return 0;
    // The source size equals the destination size, so nothing is stretched. start and lines pick
    // which of the DIB's rows bits holds.
    w32::DibPlacement place{x, y, static_cast<int>(width), static_cast<int>(height), sx, sy,
                            static_cast<int>(width), static_cast<int>(height), static_cast<int>(start),
                            static_cast<int>(lines)};
    // A zero width or height draws nothing and reports 0 lines.
    if (width == 0 || height == 0) return 0;
    return draw(dc, info, bits, usage, place);
}

// Sizes may be negative within plus or minus kMaxDibSide. bits is taken to hold the whole DIB, so
// the scan range is 0 to the row count. The last DWORD argument is ignored, and success returns
// the absolute source height rather than the scans drawn.
int StretchDIBits(HDC dc, int x, int y, int dest_width, int dest_height, int sx, int sy, int src_width,
                  int src_height, const VOID* bits, const BITMAPINFO* info, UINT usage, DWORD) {
    auto in_range = [](int v) { return v >= -w32::kMaxDibSide && v <= w32::kMaxDibSide; };
    if (!in_range(dest_width) || !in_range(dest_height) || !in_range(src_width) || !in_range(src_height)) return 0;
    if (!info) return 0;
    // A top-down DIB has a negative biHeight, so its absolute value is the row count.
    int rows = std::abs(info->bmiHeader.biHeight);
    w32::DibPlacement place{x, y, dest_width, dest_height, sx, sy, src_width, src_height, 0, rows};
    return draw(dc, info, bits, usage, place) ? std::abs(src_height) : 0;
}

// The HDC is ignored. With bits null and biBitCount 0, the header is filled in to describe the
// bitmap as 24-bit BI_RGB. Otherwise only DIB_RGB_COLORS at 24 or 32 bits, with the bitmap's exact
// size, is accepted. In that case a null bits fills in biSizeImage only, and a non-null bits gets
// the requested rows.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    auto o = g.object(bitmap);
    auto* b = o ? std::get_if<Bitmap>(&o->data) : nullptr;
    if (!b) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits && h.biBitCount == 0) {
        // Asked only for the bitmap's own format.
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = 24;
        h.biCompression = BI_RGB;
        // The image size is the 24-bit row stride times the bitmap's height.
        h.biSizeImage = static_cast<DWORD>(w32::dib_stride(b->width, 24) * static_cast<size_t>(b->height));
        h.biClrUsed = 0;
        return 1;
    }
    if (usage != DIB_RGB_COLORS || (h.biBitCount != 24 && h.biBitCount != 32)) return 0;
    auto layout = w32::dib_layout(h);
    if (!layout || layout->width != b->width || layout->height != b->height) return 0;
    if (!bits) {
        h.biSizeImage = static_cast<DWORD>(layout->image_bytes);
        return 1;
    }
    if (start >= static_cast<UINT>(layout->height)) return 0;
    int count = static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(layout->height) - start));
    w32::write_dib_rows(b->view(), *layout, static_cast<int>(start), count, static_cast<uint8_t*>(bits));
    return count;
}

// Only 1 to 256 entries are accepted, and they are copied into a new palette object. Any other
// count, or a null pointer, returns null. palVersion is not read.
HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return nullptr;
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Object o;
    Palette p;
    p.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    o.data = std::move(p);
    return static_cast<HPALETTE>(g.add(std::move(o)));
}

// Swaps the DC's palette and returns the one before. A bad DC, or a handle that is not a palette,
// leaves the DC unchanged and returns null. The background flag is ignored.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    auto o = g.object(palette);
    if (!d || !o || !std::holds_alternative<Palette>(o->data)) return nullptr;
    return static_cast<HPALETTE>(std::exchange(d->palette, static_cast<HGDIOBJ>(palette)));
}

// A true-colour display maps every logical colour exactly: nothing changes in a system
// palette, so no entry is reported as newly mapped.
UINT RealizePalette(HDC dc) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    return g.dc(dc) ? 0 : GDI_ERROR;
}

// A null entries pointer asks only for the entry count. A start past the end gives 0. Otherwise at
// most the entries from start to the end are copied: 16 entries with start 10 and count 10 copy 6.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    auto o = g.object(palette);
    auto* p = o ? std::get_if<Palette>(&o->data) : nullptr;
    if (!p) return 0;
    if (!entries) return static_cast<UINT>(p->entries.size());
    if (start >= p->entries.size()) return 0;
    UINT n = std::min<UINT>(count, static_cast<UINT>(p->entries.size()) - start);
    std::copy_n(p->entries.begin() + start, n, entries);
    return n;
}

// There is no system palette on a true-colour display, so no entries are ever reported.
UINT GetSystemPaletteEntries(HDC, UINT, UINT, LPPALETTEENTRY) { return 0; }

}  // extern "C"
