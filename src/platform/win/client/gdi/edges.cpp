// Frame and control shapes.
#include "platform/win/client/gdi/edges.h"

#include <algorithm>

namespace w32::client {

// Creates and deletes a solid brush on every call, so nothing stays selected or leaks.
void fill_color(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void fill_sys(HDC dc, const RECT& r, int color_index) { fill_color(dc, r, GetSysColor(color_index)); }

// Draws a one-pixel frame in the colour, using a temporary brush.
void outline(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

namespace {

// Draws a one-pixel bevel and returns the area inside it. With deep, a bottom and right outer line
// comes first and the bevel shrinks by one. For (0,0,10,10) with deep, the outer line is at x 9
// and y 9, and {1,1,8,8} is returned.
RECT edge(HDC dc, const RECT& r, COLORREF top_left, COLORREF bottom_right, COLORREF outer_bottom_right, bool deep) {
    RECT inner = r;
    if (deep) {
        fill_color(dc, {inner.left, inner.bottom - 1, inner.right, inner.bottom}, outer_bottom_right);
        fill_color(dc, {inner.right - 1, inner.top, inner.right, inner.bottom}, outer_bottom_right);
        inner.right--;
        inner.bottom--;
    }
    // Top-left strips go first, so the bottom-right colour wins at the top-right and bottom-left
    // corners.
    fill_color(dc, {inner.left, inner.top, inner.right, inner.top + 1}, top_left);
    fill_color(dc, {inner.left, inner.top, inner.left + 1, inner.bottom}, top_left);
    fill_color(dc, {inner.left, inner.bottom - 1, inner.right, inner.bottom}, bottom_right);
    fill_color(dc, {inner.right - 1, inner.top, inner.right, inner.bottom}, bottom_right);
    return {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
}

}  // namespace

RECT raised_edge(HDC dc, const RECT& r, bool deep) {
    return edge(dc, r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), RGB(0, 0, 0), deep);
}

RECT sunken_edge(HDC dc, const RECT& r, bool deep) {
    if (!deep) return edge(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), 0, false);
    // Shadow outside on the top and left, highlight outside on the bottom and right.
    RECT inner = edge(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), 0, false);
    fill_color(dc, {inner.left, inner.top, inner.right, inner.top + 1}, RGB(0, 0, 0));
    fill_color(dc, {inner.left, inner.top, inner.left + 1, inner.bottom}, RGB(0, 0, 0));
    return {inner.left + 1, inner.top + 1, inner.right, inner.bottom};
}

void arrow(HDC dc, const RECT& r, Arrow direction, COLORREF color) {
    // size is a quarter of the shorter side, at least 1, and each row grows by one pixel on each
    // side. In a 16 by 16 box, an up arrow has size 4, with rows at y 6 to 9 of widths 1, 3, 5 and
    // 7 centred on x 8.
    int size = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    for (int i = 0; i < size; ++i) {
        switch (direction) {
        case Arrow::Up: fill_color(dc, {cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i + 1}, color); break;
        case Arrow::Down: fill_color(dc, {cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i + 1}, color); break;
        case Arrow::Left: fill_color(dc, {cx - size / 2 + i, cy - i, cx - size / 2 + i + 1, cy + i + 1}, color); break;
        case Arrow::Right: fill_color(dc, {cx + size / 2 - i, cy - i, cx + size / 2 - i + 1, cy + i + 1}, color); break;
        }
    }
}

}  // namespace w32::client
