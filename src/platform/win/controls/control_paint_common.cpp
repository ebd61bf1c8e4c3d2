// What the controls' painters share: the drawing font and the parent's background.
#include "platform/win/controls/control_paint.h"

namespace w32::controls {

// A null font, meaning no WM_SETFONT font, falls back to the stock ANSI_VAR_FONT.
HFONT drawing_font(HFONT font) { return font ? font : static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT)); }

// The DC colours are set before the parent is asked, so a parent that answers WM_CTLCOLOR* may
// still override them. With no parent, or a null brush in the answer, the system window brush is
// used.
HBRUSH parent_background(HWND hwnd, HDC dc, UINT message) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    HWND parent = GetParent(hwnd);
    HBRUSH brush = parent ? reinterpret_cast<HBRUSH>(SendMessage(parent, message, reinterpret_cast<WPARAM>(dc),
                                                                 reinterpret_cast<LPARAM>(hwnd)))
                          : nullptr;
    return brush ? brush : GetSysColorBrush(COLOR_WINDOW);
}

}  // namespace w32::controls
