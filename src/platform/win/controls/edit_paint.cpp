// Edit controls: text on the window colour, the selection highlighted while focused; a
// multi-line edit line by line from its first visible line.
#include "platform/win/client/gdi/edges.h"
#include "platform/win/client/gdi/text_measure.h"
#include "platform/win/controls/control_paint.h"
#include "platform/win/controls/edit_lines.h"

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

// One line's text from `from` to `to`, with the part inside [sel_start, sel_end) highlighted.
void line_runs(HDC dc, int y, const std::string& text, std::size_t from, std::size_t to, std::size_t sel_start,
               std::size_t sel_end, COLORREF face, COLORREF ink) {
    std::size_t a = std::clamp(sel_start, from, to), b = std::clamp(sel_end, from, to);
    int x = run(dc, kEditMarginX, y, text, from, a);
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    x = run(dc, x, y, text, a, b);
    SetBkColor(dc, face);
    SetTextColor(dc, ink);
    run(dc, x, y, text, b, to);
}

// A multi-line edit: its lines from the first visible one down.
void paint_lines(HDC dc, const EditLook& look, const RECT& client, COLORREF face) {
    HFONT font = drawing_font(look.font);
    EditLines lines(look.text, look.wrap_width, [font](std::string_view run) { return client::measure_text(font, run); });
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int height = std::max(1, static_cast<int>(tm.tmHeight));
    std::size_t sel_start = look.focused ? look.selection_start : 0, sel_end = look.focused ? look.selection_end : 0;
    COLORREF ink = GetSysColor(look.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    int y = client.top + kEditMarginY;
    for (std::size_t line = look.first_line; line < lines.count() && y < client.bottom; ++line, y += height) {
        std::size_t from = lines.start(line), to = from + lines.length(line);
        line_runs(dc, y, look.text, from, to, sel_start, sel_end, face, ink);
    }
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
        paint_lines(dc, look, r, face);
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
