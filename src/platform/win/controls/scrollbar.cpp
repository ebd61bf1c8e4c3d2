// The scroll-bar control ("ScrollBar", SBS_HORZ or SBS_VERT): its range and position, the
// SBM_ messages, and the mouse and keys, which only tell the parent (WM_HSCROLL or
// WM_VSCROLL with the control in lParam): the thumb moves when the parent sets the position,
// never by itself.
#include "platform/win/client/core/scroll_bars.h"
#include "platform/win/client/core/scroll_tracking.h"
#include "platform/win/client/gdi/scroll_bar_paint.h"
#include "platform/win/controls/class_procs.h"
#include "platform/win/controls/control_paint.h"
#include "platform/win/controls/notify.h"
#include "platform/win/controls/window_state.h"

#include <cstdint>

namespace w32::controls {

namespace {

// One per scroll-bar window, owned through the window's state slot from WM_NCCREATE to
// WM_NCDESTROY.
struct ScrollBarState {
    ScrollRange range;  // a new control's range is empty
    // Zero means no keyboard scroll is under way.
    WPARAM key_down = 0;  // the key whose release ends a keyboard scroll with SB_ENDSCROLL
};

bool vertical(HWND hwnd) { return (style_of(hwnd) & SBS_VERT) != 0; }

// Converts the client RECT into the Rect type that the layout and painting helpers take.
Rect client_bar(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return {r.left, r.top, r.right, r.bottom};
}

// The position is packed into wParam's high word as a WORD, so 70000 would arrive as 4464; the
// keyboard callers here pass 0.
void notify_scroll(HWND hwnd, int code, int pos) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    SendMessage(parent, vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)),
                reinterpret_cast<LPARAM>(hwnd));
}

// Returns the previous position.
int set_pos(HWND hwnd, ScrollBarState& st, int pos, bool redraw) {
    int old = st.range.pos;
    // The stored position is always kept inside the range, whatever the caller asks for.
    st.range.pos = st.range.clamp(pos);
    // No erase is asked for, and this control's WM_ERASEBKGND erases nothing anyway.
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

// wp and lp are read as signed 32-bit values, so a minimum such as 0xFFFFFFF6 becomes -10. The
// return is the position before the change, which re-clamping may have moved.
LRESULT set_range(HWND hwnd, ScrollBarState& st, WPARAM wp, LPARAM lp, bool redraw) {
    int old = st.range.pos;
    st.range.min = static_cast<int>(static_cast<int32_t>(wp));
    st.range.max = static_cast<int>(static_cast<int32_t>(lp));
    st.range.pos = st.range.clamp(st.range.pos);
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return old;
}

// wp is the redraw flag. With a null info the range is left alone and the current position is
// returned.
LRESULT set_info(HWND hwnd, ScrollBarState& st, WPARAM redraw, const SCROLLINFO* info) {
    if (!info) return st.range.pos;
    client::apply_scroll_info(st.range, *info);
    if (redraw) InvalidateRect(hwnd, nullptr, FALSE);
    return st.range.pos;
}

// Returns FALSE for a null info and TRUE once the structure is filled.
LRESULT get_info(const ScrollBarState& st, SCROLLINFO* info) {
    if (!info) return FALSE;
    client::fill_scroll_info(*info, st.range);
    return TRUE;
}

// A press takes focus only for WS_TABSTOP scroll bars. The lambdas look the state up again on each
// call, so the tracking loop sees positions the parent sets while dragging. If the state has gone
// they see an empty range.
void press(HWND hwnd, LPARAM lp) {
    if ((style_of(hwnd) & WS_TABSTOP) && GetFocus() != hwnd) SetFocus(hwnd);
    client::ScrollTracking tracking;
    tracking.capture = hwnd;
    tracking.notify = GetParent(hwnd);
    tracking.control = hwnd;
    tracking.layout = [hwnd] {
        auto* st = state_of<ScrollBarState>(hwnd);
        return scroll_layout(client_bar(hwnd), vertical(hwnd), st ? st->range : ScrollRange{});
    };
    tracking.range = [hwnd] {
        auto* st = state_of<ScrollBarState>(hwnd);
        return st ? st->range : ScrollRange{};
    };
    // Without a parent nobody would get the notifications, so no tracking is started.
    if (tracking.notify) client::track_scroll(tracking, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
}

// Any key other than these six gives -1, which the WM_KEYDOWN handler ignores.
int key_code(WPARAM vk) {
    switch (vk) {
    case VK_UP:
    case VK_LEFT: return SB_LINEUP;
    case VK_DOWN:
    case VK_RIGHT: return SB_LINEDOWN;
    case VK_PRIOR: return SB_PAGEUP;
    case VK_NEXT: return SB_PAGEDOWN;
    case VK_HOME: return SB_TOP;
    case VK_END: return SB_BOTTOM;
    default: return -1;
    }
}

}  // namespace

LRESULT CALLBACK scrollbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The state is attached before DefWindowProc, so every later message of this window finds it.
    if (msg == WM_NCCREATE) {
        attach_state(hwnd, std::make_unique<ScrollBarState>());
        return DefWindowProc(hwnd, msg, wp, lp);
    }
    auto* st = state_of<ScrollBarState>(hwnd);
    // Messages without a state, such as those after WM_NCDESTROY, get default handling.
    if (!st) return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCDESTROY:
        // The slot is zeroed and the object freed before default destruction runs.
        release_state<ScrollBarState>(hwnd);
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_PAINT:
        return paint_with(hwnd, [&](HDC dc) { client::paint_scroll_bar(dc, client_bar(hwnd), vertical(hwnd), st->range); });
    // A nonzero lParam asks for a redraw.
    case SBM_SETPOS: return set_pos(hwnd, *st, static_cast<int>(static_cast<int32_t>(wp)), lp != 0);
    case SBM_GETPOS: return st->range.pos;
    case SBM_SETRANGE: return set_range(hwnd, *st, wp, lp, false);
    case SBM_SETRANGEREDRAW: return set_range(hwnd, *st, wp, lp, true);
    case SBM_GETRANGE:
        // Either output pointer may be null and is then skipped.
        if (wp) *reinterpret_cast<INT*>(wp) = st->range.min;
        if (lp) *reinterpret_cast<INT*>(lp) = st->range.max;
        return 0;
    case SBM_SETSCROLLINFO: return set_info(hwnd, *st, wp, reinterpret_cast<const SCROLLINFO*>(lp));
    case SBM_GETSCROLLINFO: return get_info(*st, reinterpret_cast<SCROLLINFO*>(lp));
    // The request is accepted without recording anything.
    case SBM_ENABLE_ARROWS: return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: press(hwnd, lp); return 0;
    case WM_KEYDOWN: {
        int code = key_code(wp);
        if (code < 0) return 0;
        // A repeated WM_KEYDOWN overwrites this, so the last key pressed is the one whose release
        // ends the scroll.
        st->key_down = wp;
        notify_scroll(hwnd, code, 0);
        return 0;
    }
    case WM_KEYUP:
        // Releasing a different key sends nothing.
        if (st->key_down == wp) {
            st->key_down = 0;
            notify_scroll(hwnd, SB_ENDSCROLL, 0);
        }
        return 0;
    // Asks dialogs to leave the arrow keys to the control instead of using them for navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
    // Reports the background as erased, so the painting alone draws the control.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // namespace w32::controls
