// How menus look: the entries of a window's menu bar, and a pop-up's entries. A highlighted
// entry is the one whose MF_HILITE the desktop holds, so what is painted is what any
// process reads.
#pragma once

#include "platform/win/client/menus/menu_access.h"

namespace w32::client {

// The bar's face and entries; `bar` in the coordinates of the window DC.
void paint_menu_bar(HWND hwnd, HDC dc, const RECT& bar);
// A whole pop-up window's client area.
void paint_popup(HDC dc, const MenuContents& menu);

}  // namespace w32::client
