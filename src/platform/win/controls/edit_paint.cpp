// Edit controls: text on the window colour, the selection highlighted while focused.
#include "platform/win/client/gdi/edges.h"
#include "platform/win/controls/control_paint.h"

#include <algorithm>

namespace w32::controls {

namespace {

// Draws one run at (x, y) in the DC's colours; returns where the next run starts.
int run(HDC dc, int x, int y, const std::string& text, std::size_t from, std::size_t to) {
    if (to <= from) return x;
    TextOut(dc, x, y, text.c_str() + from, static_cast<int>(to - from));
    SIZE size{};
    GetTextExtentPoint32(dc, text.c_str() + from, static_cast<int>(to - from), &size);
    return x + size.cx;
}

}  // namespace

void paint_edit(HWND hwnd, HDC dc, const EditLook& look) {
    RECT r;
    GetClientRect(hwnd, &r);
    COLORREF face = GetSysColor(look.enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    client::fill_color(dc, r, face);
    SelectObject(dc, drawing_font(look.font));
    SetBkColor(dc, face);
    SetTextColor(dc, GetSysColor(look.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    SetBkMode(dc, OPAQUE);
    if (look.multiline) {
        RECT text{r.left + kEditMarginX, r.top + kEditMarginY, r.right, r.bottom};
        DrawText(dc, look.text.c_str(), static_cast<int>(look.text.size()), &text, DT_NOPREFIX | DT_EXPANDTABS);
        return;
    }
    std::string shown = look.password_char ? std::string(look.text.size(), look.password_char) : look.text;
    std::size_t start = std::min(look.selection_start, shown.size());
    std::size_t end = std::min(std::max(look.selection_end, start), shown.size());
    if (!look.focused) start = end = 0;
    int x = run(dc, kEditMarginX, kEditMarginY, shown, 0, start);
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    x = run(dc, x, kEditMarginY, shown, start, end);
    SetBkColor(dc, face);
    SetTextColor(dc, GetSysColor(look.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    run(dc, x, kEditMarginY, shown, end, shown.size());
}

}  // namespace w32::controls
