// The few shapes the frame and the controls are drawn from: filled rectangles in system
// colours and raised or sunken three-dimensional edges.
#pragma once

#include <windows.h>

namespace w32::client {

void fill_sys(HDC dc, const RECT& r, int color_index);
void fill_color(HDC dc, const RECT& r, COLORREF color);
// A one-pixel outline.
void outline(HDC dc, const RECT& r, COLORREF color);
// Highlight on the top and left, shadow (and a dark outer line when `deep`) on the bottom
// and right; sunken swaps them. Returns the rectangle inside the edge.
RECT raised_edge(HDC dc, const RECT& r, bool deep);
RECT sunken_edge(HDC dc, const RECT& r, bool deep);
// A small upward, downward, left or right pointing triangle centred in `r`.
enum class Arrow { Up, Down, Left, Right };
void arrow(HDC dc, const RECT& r, Arrow direction, COLORREF color);

}  // namespace w32::client
