// The scroll-bar calls: SB_CTL goes to the ScrollBar control as its SBM_ messages; SB_HORZ
// and SB_VERT work on the ranges the owning process keeps for the window (another process
// reads them by asking it). A window's bar is
// shown while its range can scroll and hidden when it cannot (the style bit follows), unless
// SIF_DISABLENOSCROLL keeps it; the window hears of the new client size.
#include "platform/win/client/core/scroll_bars.h"

#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"
#include "platform/win/client/core/scroll_tracking.h"
#include "platform/win/client/gdi/paint_state.h"
#include "platform/win/common/nc_geometry.h"

#include <cstdint>
#include <mutex>
#include <utility>

namespace w32::client {

namespace {

// SB_CTL and SB_BOTH are not window bars.
bool window_bar(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

// Any bar other than SB_HORZ maps to WS_VSCROLL, so callers check the bar first.
DWORD style_bit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// Runs `change` on the window's range under the process lock; false when the window is not
// one of this process's.
template <class Change>
bool with_range(HWND hwnd, int bar, Change change) {
    Process& p = process();
    std::lock_guard g(p.lock);
    auto it = p.windows.find(from_hwnd(hwnd));
    if (it == p.windows.end()) return false;
    // change runs with p.lock held. bar must be SB_HORZ or SB_VERT to index scroll.
    change(it->second.scroll[bar]);
    return true;
}

// Shows or hides the bars in `bits`; the window gets WM_SIZE when its client area changed.
void show_bars(HWND hwnd, DWORD bits, bool show) {
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    DWORD wanted = show ? (style | bits) : (style & ~bits);
    // No change to the style means no repaint and no WM_SIZE.
    if (wanted == style) return;
    SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(wanted));
    RECT client{};
    // The client rect is read after the style changes, so the size sent reflects the bar's new
    // space.
    GetClientRect(hwnd, &client);
    invalidate_window(hwnd, nullptr, true, true);
    SendMessage(hwnd, WM_SIZE, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

void after_change(HWND hwnd, int bar, const ScrollRange& range, bool redraw, bool keep_shown) {
    // When last_pos() is not past min, nothing can scroll and the bar hides unless keep_shown
    // holds.
    bool scrollable = range.last_pos() > range.min;
    show_bars(hwnd, style_bit(bar), scrollable || keep_shown);
    if (redraw) invalidate_frame(hwnd);
}

// Sets the error and returns false, so callers can return the result directly.
bool no_such_bar(DWORD error) {
    SetLastError(error);
    return false;
}

bool checked(HWND hwnd, int bar) {
    if (!IsWindow(hwnd)) return no_such_bar(ERROR_INVALID_WINDOW_HANDLE);
    if (!window_bar(bar)) return no_such_bar(ERROR_INVALID_PARAMETER);
    return true;
}

SCROLLINFO info_of(const ScrollRange& r) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    fill_scroll_info(info, r);
    return info;
}

ScrollRange range_of(const SCROLLINFO& info) { return {info.nMin, info.nMax, info.nPage, info.nPos}; }

// A change to a bar of this process's window; returns the position before it.
int change_here(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw) {
    int old = 0;
    ScrollRange now;
    // The old position is read and now is copied under the lock. after_change runs after the lock
    // is released, because it sends WM_SIZE.
    with_range(hwnd, bar, [&](ScrollRange& r) {
        old = r.pos;
        apply_scroll_info(r, info);
        now = r;
    });
    // Only a change to range or page can show or hide the bar. A change to position only redraws
    // the frame.
    if (info.fMask & (SIF_RANGE | SIF_PAGE)) after_change(hwnd, bar, now, redraw, (info.fMask & SIF_DISABLENOSCROLL) != 0);
    else if (redraw) invalidate_frame(hwnd);
    return old;
}

// The bar as it stands, here or in the process that owns the window.
std::optional<ScrollRange> read_bar(HWND hwnd, int bar) {
    if (!checked(hwnd, bar)) return std::nullopt;
    if (is_local(hwnd)) return window_scroll_range(hwnd, bar);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // The owning process answers through answer_scroll_bar_read. A zero reply means the bar could
    // not be read.
    if (!SendMessage(hwnd, kScrollBarRead, static_cast<WPARAM>(bar), reinterpret_cast<LPARAM>(&info))) return std::nullopt;
    return range_of(info);
}

// Changes the bar; the position before the change and the bar after it. Only the owner's
// process changes its windows' bars (other processes may read them).
std::optional<std::pair<int, ScrollRange>> change_bar(HWND hwnd, int bar, const SCROLLINFO& change, bool redraw) {
    if (!checked(hwnd, bar)) return std::nullopt;
    if (!is_local(hwnd)) {
        // Writes to another process's window fail with ERROR_ACCESS_DENIED.
        no_such_bar(ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    int old = change_here(hwnd, bar, change, redraw);
    // The range is read again after the change. It falls back to a default range if the window has
    // gone.
    return std::pair{old, window_scroll_range(hwnd, bar).value_or(ScrollRange{})};
}

SCROLLINFO change_of(UINT mask, int min, int max, unsigned page, int pos) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = mask;
    info.nMin = min;
    info.nMax = max;
    info.nPage = page;
    info.nPos = pos;
    return info;
}

}  // namespace

void apply_scroll_info(ScrollRange& range, const SCROLLINFO& info) {
    if (info.fMask & SIF_RANGE) {
        range.min = info.nMin;
        range.max = info.nMax;
    }
    if (info.fMask & SIF_PAGE) range.page = info.nPage;
    if (info.fMask & SIF_POS) range.pos = info.nPos;
    // The position is clamped again on every apply, so a narrower range pulls an out-of-range
    // position back even when SIF_POS is not set.
    range.pos = range.clamp(range.pos);
}

void fill_scroll_info(SCROLLINFO& info, const ScrollRange& range) {
    if (info.fMask & SIF_RANGE) {
        info.nMin = range.min;
        info.nMax = range.max;
    }
    if (info.fMask & SIF_PAGE) info.nPage = range.page;
    if (info.fMask & SIF_POS) info.nPos = range.pos;
    // No separate track position is kept, so SIF_TRACKPOS reports the current position.
    if (info.fMask & SIF_TRACKPOS) info.nTrackPos = range.pos;
}

std::optional<ScrollRange> window_scroll_range(HWND hwnd, int bar) {
    if (!window_bar(bar)) return std::nullopt;
    std::optional<ScrollRange> out;
    // Stays nullopt when the window is not one of this process's.
    with_range(hwnd, bar, [&](ScrollRange& r) { out = r; });
    return out;
}

LRESULT answer_scroll_bar_read(HWND hwnd, WPARAM wp, SCROLLINFO& info) {
    int bar = LOWORD(wp);
    // Returns FALSE for a bar that is not a window bar or a window this process does not own. The
    // asking side turns that into nullopt.
    if (!window_bar(bar) || !is_local(hwnd)) return FALSE;
    info = info_of(window_scroll_range(hwnd, bar).value_or(ScrollRange{}));
    return TRUE;
}

void track_window_scroll_bar(HWND hwnd, int hit, POINT screen) {
    // Any hit other than HTHSCROLL tracks the vertical bar.
    int bar = hit == HTHSCROLL ? SB_HORZ : SB_VERT;
    auto facts = window_facts(hwnd);
    const auto* info = process().info;
    if (!facts || !info) return;
    Metrics metrics(static_cast<int>(info->screen_width), static_cast<int>(info->screen_height), info->double_click_time.load());
    RECT window_rect = facts->rect;
    // The layout is rebuilt on every call from the window's current style, using the size captured
    // at the start and coordinates relative to the window.
    auto layout_now = [hwnd, bar, metrics, window_rect]() {
        auto f = window_facts(hwnd);
        FrameStyle frame{f ? f->style : 0, f ? f->exstyle : 0, f && f->has_menu};
        Rect window{0, 0, window_rect.right - window_rect.left, window_rect.bottom - window_rect.top};
        NcLayout nc = nc_layout(frame, window, metrics);
        ScrollRange range = window_scroll_range(hwnd, bar).value_or(ScrollRange{});
        return scroll_layout(bar == SB_VERT ? nc.vertical_scroll : nc.horizontal_scroll, bar == SB_VERT, range);
    };
    POINT client_origin{0, 0};
    ClientToScreen(hwnd, &client_origin);
    ScrollTracking tracking;
    tracking.capture = hwnd;
    tracking.notify = hwnd;
    // The offset from the window's top-left corner to the client origin.
    tracking.client_to_bar = {client_origin.x - window_rect.left, client_origin.y - window_rect.top};
    tracking.layout = layout_now;
    // The range is read live, so changes the window makes during the drag are seen.
    tracking.range = [hwnd, bar] { return window_scroll_range(hwnd, bar).value_or(ScrollRange{}); };
    track_scroll(tracking, {screen.x - window_rect.left, screen.y - window_rect.top});
}

}  // namespace w32::client

using namespace w32::client;
using w32::ScrollRange;

extern "C" {

int GetScrollPos(HWND hwnd, int bar) {
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    auto range = read_bar(hwnd, bar);
    // A failed read returns 0, the same as a position of 0.
    return range ? range->pos : 0;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    // Returns the position before the change.
    auto changed = change_bar(hwnd, bar, change_of(SIF_POS, 0, 0, 0, pos), redraw != FALSE);
    return changed ? changed->first : 0;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT min_pos, LPINT max_pos) {
    if (!min_pos || !max_pos) return FALSE;
    if (bar == SB_CTL) {
        // The control's own window handles the pointers. Success is judged only by whether the
        // window still exists.
        SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(min_pos), reinterpret_cast<LPARAM>(max_pos));
        return IsWindow(hwnd);
    }
    auto range = read_bar(hwnd, bar);
    *min_pos = range ? range->min : 0;
    *max_pos = range ? range->max : 0;
    return range ? TRUE : FALSE;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min_pos, int max_pos, BOOL redraw) {
    // Win32 refuses a range wider than a LONG holds.
    if (static_cast<int64_t>(max_pos) - min_pos > INT32_MAX) {
        SetLastError(ERROR_INVALID_SCROLLBAR_RANGE);
        return FALSE;
    }
    if (bar == SB_CTL) {
        SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(min_pos), max_pos);
        return IsWindow(hwnd);
    }
    // Only the range is changed here. The position is clamped again, and the page is left as it
    // was.
    return change_bar(hwnd, bar, change_of(SIF_RANGE, min_pos, max_pos, 0, 0), redraw != FALSE) ? TRUE : FALSE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
    if (!IsWindow(hwnd)) return no_such_bar(ERROR_INVALID_WINDOW_HANDLE);
    if (bar == SB_CTL) {
        // SB_CTL shows or hides the control window itself.
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    if (bar != SB_BOTH && !window_bar(bar)) return no_such_bar(ERROR_INVALID_PARAMETER);
    DWORD bits = bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : style_bit(bar);
    // An explicit show or hide can be undone by the next range or page change, through
    // after_change.
    show_bars(hwnd, bits, show != FALSE);
    return TRUE;
}

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
    if (!info) return 0;
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    auto changed = change_bar(hwnd, bar, *info, redraw != FALSE);
    // Unlike SetScrollPos, this returns the position after the change.
    return changed ? changed->second.pos : 0;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
    if (!info) return FALSE;
    if (bar == SB_CTL) return SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
    auto range = read_bar(hwnd, bar);
    if (!range) return FALSE;
    // Only the fields named by the caller's fMask are filled.
    fill_scroll_info(*info, *range);
    return TRUE;
}

}  // extern "C"
