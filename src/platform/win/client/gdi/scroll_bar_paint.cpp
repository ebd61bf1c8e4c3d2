// Scroll bars: arrow boxes, the track in the scroll-bar colour and a raised thumb.
#include "platform/win/client/gdi/scroll_bar_paint.h"

#include "platform/win/client/gdi/edges.h"

namespace w32::client {

namespace {

RECT to_rect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// An empty box draws nothing. The arrow goes inside a deep raised edge, in grey text colour when
// the bar cannot scroll.
void arrow_box(HDC dc, const Rect& box, Arrow direction, bool live) {
    if (box.empty()) return;
    RECT r = to_rect(box);
    fill_sys(dc, r, COLOR_BTNFACE);
    arrow(dc, raised_edge(dc, r, true), direction, GetSysColor(live ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
}

}  // namespace

void paint_scroll_bar(HDC dc, const Rect& bar, bool vertical, const ScrollRange& range) {
    if (bar.empty()) return;
    ScrollLayout layout = scroll_layout(bar, vertical, range);
    fill_sys(dc, to_rect(bar), COLOR_SCROLLBAR);
    // The bar can scroll only when its last reachable position lies past the minimum. Otherwise
    // both arrows are grey and no thumb is drawn.
    bool live = range.last_pos() > range.min;
    arrow_box(dc, layout.up_arrow, vertical ? Arrow::Up : Arrow::Left, live);
    arrow_box(dc, layout.down_arrow, vertical ? Arrow::Down : Arrow::Right, live);
    if (!layout.thumb.empty() && live) {
        RECT thumb = to_rect(layout.thumb);
        fill_sys(dc, thumb, COLOR_BTNFACE);
        raised_edge(dc, thumb, true);
    }
}

}  // namespace w32::client
