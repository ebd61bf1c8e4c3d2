// Device contexts and GDI objects: creation, selection, deletion, attributes, clipping and
// device capabilities.
#include "platform/win/client/core/state.h"
#include "platform/win/client/gdi/gdi_state.h"
#include "platform/win/common/clip_rects.h"
#include "platform/win/common/dib_format.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace w32::client::gdi;
using w32::Rect;

namespace {

// Application clip rectangles are in logical units; anything beyond this is outside every
// surface anyway, and clamping keeps the arithmetic in range.
constexpr int kCoordinateLimit = 1 << 24;

// Orders each pair of corners and clamps them to the coordinate limit: (50, 10, 20, 40) gives {20,
// 10, 50, 40}.
Rect logical_rect(int left, int top, int right, int bottom) {
    auto c = [](int v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); };
    return {c(std::min(left, right)), c(std::min(top, bottom)), c(std::max(left, right)), c(std::max(top, bottom))};
}

// Classifies a clip list by its rectangle count: none, one, or several.
int region_kind(const Dc& dc) {
    if (dc.clip.empty()) return NULLREGION;
    return dc.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

extern "C" {

// A null window gives a DC for the whole screen.
HDC GetDC(HWND hwnd) { return hwnd ? open_window_dc(hwnd, false) : open_screen_dc(); }
HDC GetWindowDC(HWND hwnd) { return hwnd ? open_window_dc(hwnd, true) : open_screen_dc(); }

int ReleaseDC(HWND, HDC dc) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    // Memory DCs are refused here; they are released through DeleteDC.
    if (!d || d->target == Target::Memory) return 0;
    g.remove_dc(dc);
    return 1;
}

HDC CreateCompatibleDC(HDC) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    // The argument DC is not consulted: every memory DC starts the same way.
    auto dc = std::make_unique<Dc>();
    dc->target = Target::Memory;
    init_dc(g, *dc);
    // A new memory DC holds a 1 x 1 bitmap until the application selects its own.
    Object one;
    one.data = Bitmap{1, 1, std::vector<w32::Pixel>(1, 0)};
    // The starting bitmap is recorded as own_bitmap so that DeleteDC can tell it from one the
    // application selected.
    dc->bitmap = dc->own_bitmap = g.add(std::move(one));
    HDC h = g.add(std::move(dc));
    // The DC is looked up again through its handle because ownership moved into the table.
    Dc* d = g.dc(h);
    // Marking the bitmap as selected keeps SelectObject from putting it into another DC.
    g.object(d->bitmap)->selected_in = h;
    d->visible = {Rect{0, 0, 1, 1}};
    d->clip = d->visible;
    return h;
}

BOOL DeleteDC(HDC dc) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d) return FALSE;
    HGDIOBJ own = d->own_bitmap;
    g.remove_dc(dc);
    // The 1 x 1 bitmap a memory DC started with goes with it; the application's stay.
    if (own) g.remove_object(own);
    return TRUE;
}

HWND WindowFromDC(HDC dc) {
    return with_dc(dc, HWND(nullptr), [](Gdi&, Dc& d) { return d.hwnd; });
}

// The DC argument is ignored, and an unknown index gives 0.
int GetDeviceCaps(HDC, int index) {
    // A 24-bit true-colour display: no palette, every DIB operation.
    switch (index) {
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 20;
    case COLORRES: return 24;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}

HGDIOBJ GetStockObject(int index) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    return g.stock(index);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_NULL) return nullptr;
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Object o;
    // Width is clamped to 1..64, so 0 gives 1 and 200 gives 64; the colour keeps only its low 24
    // bits.
    o.data = Pen{style, std::clamp(width, 1, 64), color & 0xFFFFFF};
    return static_cast<HPEN>(g.add(std::move(o)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Object o;
    o.data = Brush{false, color & 0xFFFFFF};
    return static_cast<HBRUSH>(g.add(std::move(o)));
}

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index > 31) return nullptr;
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    // One brush per index, made on first request and kept for the life of the process; the map is
    // never freed, and the lookup runs under the GDI lock so that concurrent first calls make a
    // single brush.
    static std::unordered_map<int, HGDIOBJ>* brushes = new std::unordered_map<int, HGDIOBJ>;
    auto it = brushes->find(index);
    if (it != brushes->end()) return static_cast<HBRUSH>(it->second);
    Object o;
    // Marked stock, like the objects GetStockObject returns.
    o.stock = true;
    // The colour is read once, when the brush is made.
    o.data = Brush{false, GetSysColor(index)};
    HGDIOBJ h = g.add(std::move(o));
    (*brushes)[index] = h;
    return static_cast<HBRUSH>(h);
}

HFONT CreateFont(int, int, int, int, int weight, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD,
                 DWORD pitch_and_family, LPCSTR face_name) {
    // Three faces only: a fixed pitch or a typewriter face asks for the fixed font, a bold
    // weight for the system font, anything else gets the dialog font.
    auto face = w32::FontFace::Dialog;
    std::string name = face_name ? face_name : "";
    // Lowercased so that the face tests ignore case: "Courier New" matches "courier".
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The fixed tests come first, so a bold Courier still gets the fixed face; a weight of 700
    // with any other name gets the system face.
    if ((pitch_and_family & 3) == FIXED_PITCH || (pitch_and_family & 0xF0) == FF_MODERN ||
        name.find("courier") != std::string::npos || name.find("fixed") != std::string::npos)
        face = w32::FontFace::Fixed;
    else if (weight >= FW_BOLD || name == "system")
        face = w32::FontFace::System;
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Object o;
    o.data = Font{face};
    return static_cast<HFONT>(g.add(std::move(o)));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    // Win32 gives a 1 x 1 bitmap for a zero size; a negative or oversized one is refused.
    if (width < 0 || height < 0 || width > w32::kMaxDibSide || height > w32::kMaxDibSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A zero side becomes 1: 0 x 5 gives a 1 x 5 bitmap.
    width = std::max(width, 1);
    height = std::max(height, 1);
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Object o;
    Bitmap b;
    b.width = width;
    b.height = height;
    try {
        // The product is taken in size_t so that two large sides do not overflow int.
        b.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    o.data = std::move(b);
    return static_cast<HBITMAP>(g.add(std::move(o)));
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    auto o = g.object(object);
    // An unknown DC or object handle selects nothing and returns null.
    if (!d || !o) return nullptr;
    HGDIOBJ previous = nullptr;
    if (std::holds_alternative<Pen>(o->data)) {
        // Each kind swaps with the DC's current object of that kind and returns it, so the caller
        // can select it back later.
        previous = std::exchange(d->pen, object);
    } else if (std::holds_alternative<Brush>(o->data)) {
        previous = std::exchange(d->brush, object);
    } else if (std::holds_alternative<Font>(o->data)) {
        previous = std::exchange(d->font, object);
    } else if (auto* b = std::get_if<Bitmap>(&o->data)) {
        // Only memory DCs take bitmaps, and a bitmap is in one DC at a time.
        if (d->target != Target::Memory || (o->selected_in && o->selected_in != dc)) return nullptr;
        previous = std::exchange(d->bitmap, object);
        // Clearing the old bitmap's mark lets it be selected into another DC.
        if (auto old = g.object(previous)) old->selected_in = nullptr;
        o->selected_in = dc;
        d->visible = {Rect{0, 0, b->width, b->height}};
        // Selecting a bitmap resets the clip to the bitmap's full bounds, discarding any clip set
        // before.
        d->clip = d->visible;
    } else {
        return nullptr;  // palettes go through SelectPalette
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    return g.remove_object(object) ? TRUE : FALSE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    // Each setter returns the previous value, and CLR_INVALID for an unknown DC; colours keep only
    // their low 24 bits.
    return with_dc(dc, COLORREF(CLR_INVALID), [&](Gdi&, Dc& d) { return std::exchange(d.text_color, color & 0xFFFFFF); });
}
COLORREF GetTextColor(HDC dc) {
    return with_dc(dc, COLORREF(CLR_INVALID), [](Gdi&, Dc& d) { return d.text_color; });
}
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return with_dc(dc, COLORREF(CLR_INVALID), [&](Gdi&, Dc& d) { return std::exchange(d.bk_color, color & 0xFFFFFF); });
}
COLORREF GetBkColor(HDC dc) {
    return with_dc(dc, COLORREF(CLR_INVALID), [](Gdi&, Dc& d) { return d.bk_color; });
}
int SetBkMode(HDC dc, int mode) {
    // Any mode but TRANSPARENT or OPAQUE is refused with 0 and leaves the DC as it was.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return with_dc(dc, 0, [&](Gdi&, Dc& d) { return std::exchange(d.bk_mode, mode); });
}
int GetBkMode(HDC dc) { return with_dc(dc, 0, [](Gdi&, Dc& d) { return d.bk_mode; }); }
int SetROP2(HDC dc, int mode) {
    // Only modes from R2_BLACK through R2_WHITE are accepted.
    if (mode < R2_BLACK || mode > R2_WHITE) return 0;
    return with_dc(dc, 0, [&](Gdi&, Dc& d) { return std::exchange(d.rop2, mode); });
}
int GetROP2(HDC dc) { return with_dc(dc, 0, [](Gdi&, Dc& d) { return d.rop2; }); }

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return with_dc(dc, ERROR, [&](Gdi&, Dc& d) {
        // The rectangle goes from logical to device coordinates and then cuts every clip
        // rectangle, so the clip can only shrink here.
        d.clip = w32::intersect_all(d.clip, to_target(d, logical_rect(left, top, right, bottom)));
        return region_kind(d);
    });
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    return with_dc(dc, ERROR, [&](Gdi&, Dc& d) {
        // Subtracting may split the clip into several rectangles, which region_kind then reports
        // as COMPLEXREGION.
        d.clip = w32::subtract(d.clip, to_target(d, logical_rect(left, top, right, bottom)));
        return region_kind(d);
    });
}

int GetClipBox(HDC dc, LPRECT out) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d || !out) return ERROR;
    Rect box = w32::bounding_box(d->clip);
    // A screen DC with a pixel surface reports the whole surface instead of its clip list.
    if (d->target == Target::Screen && d->pixels) box = d->pixels->view().bounds();
    // Moving back by the origin gives logical coordinates: with origin (10, 20), {10, 20, 110,
    // 220} gives {0, 0, 100, 200}.
    box = w32::offset(box, -d->origin_x, -d->origin_y);
    *out = {box.left, box.top, box.right, box.bottom};
    // A screen DC is always reported as SIMPLEREGION.
    return d->target == Target::Screen ? SIMPLEREGION : region_kind(*d);
}

}  // extern "C"
