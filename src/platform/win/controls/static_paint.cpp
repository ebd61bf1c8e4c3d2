// Labels, rectangles and frames.
#include "platform/win/client/gdi/edges.h"
#include "platform/win/controls/control_paint.h"

#include <string>

namespace w32::controls {

void paint_static(HWND hwnd, HDC dc, HFONT font) {
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    // The low five bits select the static's type, the same mask the static window procedure uses.
    DWORD type = style & 0x1F;
    switch (type) {
    // The rectangle and frame types return here, so their window text is never drawn.
    case SS_BLACKRECT: client::fill_sys(dc, r, COLOR_WINDOWFRAME); return;
    case SS_GRAYRECT: client::fill_sys(dc, r, COLOR_BTNSHADOW); return;
    case SS_WHITERECT: client::fill_sys(dc, r, COLOR_WINDOW); return;
    case SS_BLACKFRAME: client::outline(dc, r, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME: client::outline(dc, r, GetSysColor(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: client::outline(dc, r, GetSysColor(COLOR_WINDOW)); return;
    case SS_ICON:
        // The icon is drawn unscaled at the top-left corner. It is read through STM_GETICON, so it
        // comes from the state the static procedure keeps.
        FillRect(dc, &r, parent_background(hwnd, dc, WM_CTLCOLORSTATIC));
        DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(SendMessage(hwnd, STM_GETICON, 0, 0)));
        return;
    default: break;
    }
    HBRUSH background = parent_background(hwnd, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &r, background);
    int length = GetWindowTextLength(hwnd);
    // One extra byte holds the terminator that GetWindowText writes, and the resize then drops it.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    GetWindowText(hwnd, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    SelectObject(dc, drawing_font(font));
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(hwnd)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    UINT format = (style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
    switch (type) {
    // SS_CENTER and SS_RIGHT wrap words. SS_SIMPLE and SS_LEFTNOWORDWRAP draw one unwrapped line,
    // and the remaining types, SS_LEFT among them, wrap and align left.
    case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: format |= DT_SINGLELINE; break;
    default: format |= DT_WORDBREAK; break;
    }
    // Tabs are expanded whatever the style.
    DrawText(dc, text.c_str(), length, &r, format | DT_EXPANDTABS);
}

}  // namespace w32::controls
