// Frames, captions, menu bars and scroll-bar areas.
#include "platform/win/client/gdi/nonclient_paint.h"

#include "platform/win/client/core/link.h"
#include "platform/win/client/core/scroll_bars.h"
#include "platform/win/client/gdi/scroll_bar_paint.h"
#include "platform/win/client/gdi/edges.h"
#include "platform/win/client/menus/menu_paint.h"
#include "platform/win/common/nc_geometry.h"

#include <string>

namespace w32::client {

namespace {

RECT to_rect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Draws a caption button: a button-face fill inside a deep raised edge. On it goes either a black
// bar two pixels high, inset 3 pixels from each side of the inner box (the system menu box), or a
// black arrow. An empty box draws nothing.
void caption_box(HDC dc, const Rect& box, Arrow direction, bool system) {
    if (box.empty()) return;
    RECT r = to_rect(box);
    fill_sys(dc, r, COLOR_BTNFACE);
    RECT inner = raised_edge(dc, r, true);
    if (system)
        // The system menu box shows a bar, as the classic desktop does.
        fill_color(dc, {inner.left + 3, (inner.top + inner.bottom) / 2 - 1, inner.right - 3, (inner.top + inner.bottom) / 2 + 1},
                   RGB(0, 0, 0));
    else
        arrow(dc, inner, direction, RGB(0, 0, 0));
}

}  // namespace

// Lays the frame out with nc_layout in window coordinates, with the origin at the window's
// top-left. It uses the window's style and size and the screen metrics from the info page. Each
// part is painted through one whole-window DC, which is released at the end. Nothing is drawn for
// an unknown window or when the info page is missing.
void paint_non_client(HWND hwnd, bool active) {
    auto facts = window_facts(hwnd);
    const auto* info = process().info;
    if (!facts || !info) return;
    Metrics metrics(static_cast<int>(info->screen_width), static_cast<int>(info->screen_height),
                    info->double_click_time.load());
    FrameStyle frame{facts->style, facts->exstyle, facts->has_menu};
    Rect window{0, 0, facts->rect.right - facts->rect.left, facts->rect.bottom - facts->rect.top};
    NcLayout layout = nc_layout(frame, window, metrics);
    if (layout.client == window) return;  // no non-client area at all
    HDC dc = GetWindowDC(hwnd);
    if (!dc) return;
    // The frame band: the window less its client area, caption, menu bar and scroll bars.
    if (layout.border > 0) {
        bool sizing = (facts->style & WS_THICKFRAME) != 0;
        // A dialog frame is a fixed frame more than one pixel wide. Border 1 gives a thin
        // COLOR_WINDOWFRAME band; border 3 without WS_THICKFRAME gives a button-face band.
        bool dialog = !sizing && layout.border > 1;
        RECT all = to_rect(window);
        int band = sizing ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER) : dialog ? COLOR_BTNFACE : COLOR_WINDOWFRAME;
        int b = layout.border;
        // Four strips of width b; each corner is painted twice, once by a horizontal strip and
        // once by a vertical one.
        fill_sys(dc, {all.left, all.top, all.right, all.top + b}, band);
        fill_sys(dc, {all.left, all.bottom - b, all.right, all.bottom}, band);
        fill_sys(dc, {all.left, all.top, all.left + b, all.bottom}, band);
        fill_sys(dc, {all.right - b, all.top, all.right, all.bottom}, band);
        outline(dc, all, GetSysColor(COLOR_WINDOWFRAME));
        if (layout.border > 1) {
            // A second outline one pixel inside the band; for example, border 4 on a 200 × 100
            // window gives {3, 3, 197, 97}.
            RECT inner{layout.border - 1, layout.border - 1, window.right - layout.border + 1, window.bottom - layout.border + 1};
            outline(dc, inner, GetSysColor(sizing ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW));
        }
    }
    if (!layout.caption.empty()) {
        RECT caption = to_rect(layout.caption);
        fill_sys(dc, caption, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        // The caption's bottom line.
        fill_sys(dc, {caption.left, caption.bottom - 1, caption.right, caption.bottom}, COLOR_WINDOWFRAME);
        caption_box(dc, layout.system_menu_box, Arrow::Up, true);
        caption_box(dc, layout.minimize_box, Arrow::Down, false);
        caption_box(dc, layout.maximize_box, Arrow::Up, false);
        // The title spans from the system menu box, or the caption's left edge, to the leftmost
        // minimize or maximize box present, or the caption's right edge. It stops above the
        // caption's bottom line.
        RECT title{layout.system_menu_box.empty() ? caption.left : layout.system_menu_box.right, caption.top,
                   layout.minimize_box.empty() ? (layout.maximize_box.empty() ? caption.right : layout.maximize_box.left)
                                               : layout.minimize_box.left,
                   caption.bottom - 1};
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        DrawText(dc, facts->text.c_str(), -1, &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    if (!layout.menu_bar.empty()) {
        paint_menu_bar(hwnd, dc, to_rect(layout.menu_bar));
    }
    // A window with no scroll range paints with a default ScrollRange. An empty bar rectangle
    // makes paint_scroll_bar draw nothing.
    paint_scroll_bar(dc, layout.vertical_scroll, true, window_scroll_range(hwnd, SB_VERT).value_or(ScrollRange{}));
    paint_scroll_bar(dc, layout.horizontal_scroll, false, window_scroll_range(hwnd, SB_HORZ).value_or(ScrollRange{}));
    if (!layout.size_box.empty()) fill_sys(dc, to_rect(layout.size_box), COLOR_BTNFACE);
    ReleaseDC(hwnd, dc);
}

}  // namespace w32::client
