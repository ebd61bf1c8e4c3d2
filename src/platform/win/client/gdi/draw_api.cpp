// Drawing on a DC: rectangles, lines, pixels and block transfers, each clipped to the DC.
#include "platform/win/client/gdi/gdi_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

using namespace w32::client::gdi;
using w32::Pixel;
using w32::PixelView;
using w32::Rect;

namespace {

// Applies the DC's ROP2 mix to one 0xRRGGBB pixel. Only black, white, not, XOR-pen and no-op are
// told apart; any other mode, R2_COPYPEN included, stores the pen colour. Inverting XORs only the
// low 24 bits.
void apply_rop2(Pixel& d, Pixel pen, int rop2) {
    switch (rop2) {
    case R2_BLACK: d = 0; break;
    case R2_WHITE: d = 0xFFFFFF; break;
    case R2_NOT: d ^= 0xFFFFFF; break;
    case R2_XORPEN: d ^= pen; break;
    case R2_NOP: break;
    default: d = pen; break;
    }
}

// A point is visible when any clip rectangle holds it, so an empty clip list hides every point.
bool in_clip(const Dc& dc, int x, int y) {
    for (const Rect& r : dc.clip)
        if (r.contains(x, y)) return true;
    return false;
}

// One pixel at target (x, y) with the DC's mix mode.
void plot(const PixelView& v, const Dc& dc, int x, int y, Pixel pen) {
    // The bounds check must come before row(y), which indexes the pixel memory directly.
    if (x < 0 || y < 0 || x >= v.width || y >= v.height || !in_clip(dc, x, y)) return;
    apply_rop2(v.row(y)[x], pen, dc.rop2);
}

// Each clip rectangle is filled where it meets target_rect.
void fill_clipped(const PixelView& v, const Dc& dc, const Rect& target_rect, Pixel p) {
    for (const Rect& c : dc.clip) v.fill(w32::intersect(target_rect, c), p);
}

// An area covered by two clip rectangles would be inverted twice, which relies on the clip
// rectangles not overlapping.
void invert_clipped(const PixelView& v, const Dc& dc, const Rect& target_rect) {
    for (const Rect& c : dc.clip) v.invert(w32::intersect(target_rect, c));
}

// Coordinates beyond this lie outside every surface; clamping keeps the arithmetic in range.
constexpr long kCoordinateLimit = 1L << 24;

// For example, 1L << 30 becomes 16777216, and -(1L << 30) becomes -16777216.
int clamped(long v) { return static_cast<int>(std::clamp<long>(v, -kCoordinateLimit, kCoordinateLimit)); }

// Orders each pair before clamping, so left <= right and top <= bottom. The corners (10, 5, 2, 8)
// give {2, 5, 10, 8}.
Rect corners(long left, long top, long right, long bottom) {
    return {clamped(std::min(left, right)), clamped(std::min(top, bottom)), clamped(std::max(left, right)),
            clamped(std::max(top, bottom))};
}

// The sums are done in long, so x near INT_MAX plus a width cannot overflow. x 10 with width -4
// gives left 6 and right 10.
Rect normalised(int x, int y, int width, int height) {
    return corners(x, y, static_cast<long>(x) + width, static_cast<long>(y) + height);
}

Rect corners_of(const RECT* r) { return corners(r->left, r->top, r->right, r->bottom); }

// Returns null when the DC has no pen object or its pen is PS_NULL; callers then draw no outline.
const Pen* dc_pen(Gdi& g, Dc& dc) {
    auto o = g.object(dc.pen);
    auto* pen = o ? std::get_if<Pen>(&o->data) : nullptr;
    return pen && pen->style != PS_NULL ? pen : nullptr;
}

// A line from (x0, y0) towards (x1, y1), the last point left out, in target pixels.
void bresenham(const PixelView& v, const Dc& dc, int x0, int y0, int x1, int y1, const Pen& pen) {
    Pixel ink = w32::pixel_from_colorref(pen.color);
    // dy is kept negative so that err = dx + dy is the usual single error term. Each step moves x
    // when 2*err >= dy and y when 2*err <= dx.
    long dx = std::labs(static_cast<long>(x1) - x0), dy = -std::labs(static_cast<long>(y1) - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long err = dx + dy;
    int x = x0, y = y0;
    // A wide pen stamps a width-by-width square around each point. Width 3 covers x-1 to x+1, and
    // width 4 covers x-1 to x+2.
    int half = (pen.width - 1) / 2;
    // steps is the length of the longer axis, so the end point is never plotted. From (0,0) to
    // (3,1) it plots (0,0), (1,0) and (2,1).
    long steps = std::max(dx, -dy);
    for (long i = 0; i < steps; ++i) {
        if (pen.width <= 1)
            plot(v, dc, x, y, ink);
        else
            for (int py = y - half; py < y - half + pen.width; ++py)
                for (int px = x - half; px < x - half + pen.width; ++px) plot(v, dc, px, py, ink);
        long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// A line far longer than the surface is cut to the part that can reach it first (in
// floating point), so that no line walks millions of pixels outside the surface.
void line(const PixelView& v, const Dc& dc, int x0, int y0, int x1, int y1, const Pen& pen) {
    // Any line whose longer axis fits within this reach is drawn directly, with no cutting.
    long reach = 4L * (v.width + v.height) + 8;
    if (std::max(std::labs(static_cast<long>(x1) - x0), std::labs(static_cast<long>(y1) - y0)) <= reach)
        return bresenham(v, dc, x0, y0, x1, y1, pen);
    // Keeping pen width + 1 pixels beyond each edge lets wide-pen squares that overlap the surface
    // from just outside still be drawn.
    double margin = pen.width + 1;
    double lo = 0, hi = 1, dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
    auto cut = [&](double p, double q) {  // Liang-Barsky: keep where p * t <= q
        // A line parallel to an edge is kept whole if it lies on the inner side, and dropped
        // otherwise.
        if (p == 0) return q >= 0;
        double t = q / p;
        if (p < 0) lo = std::max(lo, t);
        else hi = std::min(hi, t);
        return lo <= hi;
    };
    // The four cuts are the left, right, top and bottom edges. If the kept interval becomes empty,
    // no pixel is drawn.
    if (!cut(-dx, x0 + margin) || !cut(dx, v.width + margin - x0) || !cut(-dy, y0 + margin) ||
        !cut(dy, v.height + margin - y0))
        return;
    // The kept interval's ends are rounded to pixels. Because bresenham leaves out its last point,
    // the far cut end is not plotted.
    bresenham(v, dc, static_cast<int>(std::lround(x0 + lo * dx)), static_cast<int>(std::lround(y0 + lo * dy)),
              static_cast<int>(std::lround(x0 + hi * dx)), static_cast<int>(std::lround(y0 + hi * dy)), pen);
}

// Handles the raster ops that need no source. Any other op, or a DC without pixels, returns FALSE.
// With a hollow brush, PATCOPY and PATINVERT succeed but draw nothing.
BOOL pattern_blt(Gdi& g, Dc& d, const Rect& logical, DWORD rop) {
    PixelView v = target_view(g, d);
    if (!v.valid()) return FALSE;
    Rect r = to_target(d, logical);
    bool hollow = false;
    Pixel brush = brush_pixel(g, static_cast<HBRUSH>(d.brush), hollow);
    switch (rop) {
    case BLACKNESS: fill_clipped(v, d, r, 0); return TRUE;
    case WHITENESS: fill_clipped(v, d, r, 0xFFFFFF); return TRUE;
    case DSTINVERT: invert_clipped(v, d, r); return TRUE;
    case PATCOPY:
        if (!hollow) fill_clipped(v, d, r, brush);
        return TRUE;
    case PATINVERT:
        if (hollow) return TRUE;
        for (const Rect& c : d.clip) {
            // Cut to the view's bounds here because the loop below indexes rows directly.
            Rect a = w32::intersect(w32::intersect(r, c), v.bounds());
            for (int y = a.top; y < a.bottom; ++y)
                for (int x = a.left; x < a.right; ++x) v.row(y)[x] ^= brush;
        }
        return TRUE;
    default: return FALSE;
    }
}

// Must list exactly the ops that pattern_blt handles, or BitBlt would send a source op there and
// fail.
bool needs_source(DWORD rop) {
    return rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT && rop != PATCOPY && rop != PATINVERT;
}

// SRCCOPY and any op not listed copy the source. NOTSRCCOPY masks to 24 bits so the top byte stays
// zero.
Pixel mix_source(Pixel d, Pixel s, DWORD rop) {
    switch (rop) {
    case SRCPAINT: return d | s;
    case SRCAND: return d & s;
    case SRCINVERT: return d ^ s;
    case NOTSRCCOPY: return ~s & 0xFFFFFF;
    default: return s;
    }
}

// Fills and outlines with a brush share their set-up: nothing without a rectangle, a
// hollow brush or pixels.
template <class Draw>
int with_brush(HDC dc, const RECT* rect, HBRUSH brush, Draw draw) {
    if (!rect) return 0;
    return with_dc(dc, 0, [&](Gdi& g, Dc& d) {
        PixelView v = target_view(g, d);
        bool hollow = false;
        Pixel p = brush_pixel(g, brush, hollow);
        Rect r = to_target(d, corners_of(rect));
        // Returns 1 even when a hollow brush, no pixels or an empty rectangle means nothing is
        // drawn.
        if (!hollow && v.valid() && !r.empty()) draw(v, d, r, p);
        return 1;
    });
}

}  // namespace

extern "C" {

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    // The rectangle's right and bottom edges are exclusive, and its corners may come in either
    // order.
    return with_brush(dc, rect, brush, [](const PixelView& v, Dc& d, const Rect& r, Pixel p) { fill_clipped(v, d, r, p); });
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    // A one-pixel border made of four strips. The corners are filled twice, which changes nothing
    // for a plain fill.
    return with_brush(dc, rect, brush, [](const PixelView& v, Dc& d, const Rect& r, Pixel p) {
        fill_clipped(v, d, {r.left, r.top, r.right, r.top + 1}, p);
        fill_clipped(v, d, {r.left, r.bottom - 1, r.right, r.bottom}, p);
        fill_clipped(v, d, {r.left, r.top, r.left + 1, r.bottom}, p);
        fill_clipped(v, d, {r.right - 1, r.top, r.right, r.bottom}, p);
    });
}

// Fails only for a bad DC or a null rectangle. A DC without pixels still returns TRUE.
BOOL InvertRect(HDC dc, const RECT* rect) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d || !rect) return FALSE;
    PixelView v = target_view(g, *d);
    if (v.valid()) invert_clipped(v, *d, to_target(*d, corners_of(rect)));
    return TRUE;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d || !rect) return FALSE;
    PixelView v = target_view(g, *d);
    Rect r = w32::intersect(to_target(*d, corners_of(rect)), v.bounds());
    // Pixels where x + y is even are inverted, so (0,0) changes and (1,0) does not.
    if (!v.valid() || r.empty()) return TRUE;
    // A dotted outline, every other pixel inverted, so drawing it twice removes it.
    auto dot = [&](int x, int y) {
        if (((x + y) & 1) == 0 && x >= 0 && y >= 0 && x < v.width && y < v.height && in_clip(*d, x, y))
            v.row(y)[x] ^= 0xFFFFFF;
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // A one-row rectangle is done once, because a second pass would invert the same dots back.
        if (r.bottom - 1 != r.top) dot(x, r.bottom - 1);
    }
    // The vertical sides skip the top and bottom rows, which the loop above already did.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 != r.left) dot(r.right - 1, y);
    }
    return TRUE;
}

// With a pen, the brush fills one pixel inside and four lines outline the edge. Each line leaves
// out its end, so every corner is drawn once, which matters under R2_XORPEN or R2_NOT. For
// (0,0,4,3), the top plots x 0-2, the right y 0-1, the bottom x 3-1, and the left y 2-1.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d) return FALSE;
    PixelView v = target_view(g, *d);
    if (!v.valid()) return TRUE;
    Rect r = to_target(*d, corners(left, top, right, bottom));
    const Pen* pen = dc_pen(g, *d);
    bool hollow = false;
    Pixel brush = brush_pixel(g, static_cast<HBRUSH>(d->brush), hollow);
    // The fill ignores the DC's ROP2. Without a pen, the whole rectangle is filled.
    if (!hollow) fill_clipped(v, *d, pen ? Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1} : r, brush);
    if (pen && !r.empty()) {
        line(v, *d, r.left, r.top, r.right - 1, r.top, *pen);
        line(v, *d, r.right - 1, r.top, r.right - 1, r.bottom - 1, *pen);
        line(v, *d, r.right - 1, r.bottom - 1, r.left, r.bottom - 1, *pen);
        line(v, *d, r.left, r.bottom - 1, r.left, r.top, *pen);
    }
    return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    return with_dc(dc, FALSE, [&](Gdi&, Dc& d) {
        // The position is kept in logical, unclamped coordinates, and the old value is reported
        // before it is replaced.
        if (previous) *previous = d.position;
        d.position = {x, y};
        return TRUE;
    });
}

// The end point is not drawn. The position moves even when there is no pen or no pixels.
BOOL LineTo(HDC dc, int x, int y) {
    return with_dc(dc, FALSE, [&](Gdi& g, Dc& d) {
        PixelView v = target_view(g, d);
        const Pen* pen = dc_pen(g, d);
        if (v.valid() && pen)
            line(v, d, clamped(d.position.x) + d.origin_x, clamped(d.position.y) + d.origin_y, clamped(x) + d.origin_x,
                 clamped(y) + d.origin_y, *pen);
        d.position = {x, y};
        return TRUE;
    });
}

// Writes the colour directly, ignoring ROP2. It returns the colour with its top byte cleared, or
// CLR_INVALID outside the target or the clip.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d) return CLR_INVALID;
    PixelView v = target_view(g, *d);
    int tx = clamped(x) + d->origin_x, ty = clamped(y) + d->origin_y;
    if (!v.valid() || tx < 0 || ty < 0 || tx >= v.width || ty >= v.height || !in_clip(*d, tx, ty))
        return CLR_INVALID;
    v.row(ty)[tx] = w32::pixel_from_colorref(color);
    return color & 0xFFFFFF;
}

// Unlike SetPixel, reading does not check the clip.
COLORREF GetPixel(HDC dc, int x, int y) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d) return CLR_INVALID;
    int tx = clamped(x) + d->origin_x, ty = clamped(y) + d->origin_y;
    if (d->target == Target::Screen) {
        auto composed = composed_screen(Rect{tx, ty, tx + 1, ty + 1});
        // On a screen DC the one pixel is freshly composed first. If composing fails, the pixels
        // held before are read.
        if (composed) d->pixels = composed;
    }
    PixelView v = target_view(g, *d);
    if (!v.valid() || tx < 0 || ty < 0 || tx >= v.width || ty >= v.height) return CLR_INVALID;
    return w32::colorref_from_pixel(v.row(ty)[tx]);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d) return FALSE;
    return pattern_blt(g, *d, normalised(x, y, width, height), rop);
}

// The source rectangle has the destination's normalised size. Ops that need no source skip the
// source DC entirely. A screen source must compose, or the call fails.
BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    Gdi& g = gdi();
    std::lock_guard guard(g.lock);
    Dc* d = g.dc(dc);
    if (!d) return FALSE;
    Rect to = normalised(x, y, width, height);
    if (!needs_source(rop)) return pattern_blt(g, *d, to, rop);
    Dc* s = g.dc(source);
    if (!s) return FALSE;
    PixelView dv = target_view(g, *d);
    // Source rectangle on the source's target.
    Rect from = w32::offset(normalised(sx, sy, to.width(), to.height()), s->origin_x, s->origin_y);
    if (s->target == Target::Screen) {
        auto composed = composed_screen(from);
        if (!composed) return FALSE;
        s->pixels = composed;
    }
    PixelView sv = target_view(g, *s);
    if (!dv.valid() || !sv.valid()) return FALSE;
    Rect target_rect = to_target(*d, to);
    // dx and dy shift a source-target point to its destination-target point.
    int dx = target_rect.left - from.left, dy = target_rect.top - from.top;
    // A window's pixels read into a bitmap show the caret, as the screen does; never copied
    // back onto a surface, where it would stay once the caret moved.
    std::optional<Rect> caret;
    if (d->target == Target::Memory) caret = caret_on_surface(*s);
    if (rop == SRCCOPY) {
        for (const Rect& c : d->clip) {
            Rect area = w32::intersect(c, target_rect);
            // Each clip area is copied separately.
            w32::copy_pixels(dv, target_rect.left, target_rect.top, sv, from, area);
            // The caret is inverted only where it lies inside the copied source, as moved onto the
            // destination and cut to the clip area.
            if (caret)
                dv.invert(w32::intersect(w32::intersect(area, w32::offset(w32::intersect(*caret, w32::intersect(from, sv.bounds())), dx, dy)),
                                         dv.bounds()));
        }
        return TRUE;
    }
    for (const Rect& c : d->clip) {
        // Limited to the clip, the destination's bounds and the part of the source that exists
        // once shifted, so both row reads stay in range.
        Rect a = w32::intersect(w32::intersect(w32::intersect(target_rect, c), dv.bounds()), w32::offset(sv.bounds(), dx, dy));
        for (int ty = a.top; ty < a.bottom; ++ty)
            for (int tx = a.left; tx < a.right; ++tx) {
                Pixel source = sv.row(ty - dy)[tx - dx];
                // The caret is applied to the source pixel before it is mixed with the
                // destination.
                if (caret && caret->contains(tx - dx, ty - dy)) source ^= 0x00FFFFFF;
                dv.row(ty)[tx] = mix_source(dv.row(ty)[tx], source, rop);
            }
    }
    return TRUE;
}

}  // extern "C"
