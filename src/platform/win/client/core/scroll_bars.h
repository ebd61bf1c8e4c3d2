// The scroll bars of a window (WS_HSCROLL, WS_VSCROLL): their ranges, kept with the window in
// the process that owns it (other processes may read them), and what DefWindowProc does with a
// press on one.
#pragma once

#include "platform/win/common/scroll_geometry.h"

#include <windows.h>

#include <optional>

namespace w32::client {

// A SCROLLINFO applied to a range, or filled from it, as far as its fMask says; applying
// keeps the position inside the range.
void apply_scroll_info(ScrollRange& range, const SCROLLINFO& info);
void fill_scroll_info(SCROLLINFO& info, const ScrollRange& range);

// The range of SB_HORZ or SB_VERT of a window of this process.
std::optional<ScrollRange> window_scroll_range(HWND hwnd, int bar);
// The desktop's own message that reads another process's window scroll bar in the process
// that keeps it: wParam the bar, lParam a SCROLLINFO (marshalled). It is answered before any
// hook or window procedure sees it, and without a call to the desktop.
inline constexpr UINT kScrollBarRead = 0x00EE;
// Answers it for a window of this process.
LRESULT answer_scroll_bar_read(HWND hwnd, WPARAM wp, SCROLLINFO& info);

// A press (screen point) on the window's scroll bar `hit` (HTHSCROLL or HTVSCROLL): tracks
// it, sending WM_HSCROLL or WM_VSCROLL with a null lParam to the window itself.
void track_window_scroll_bar(HWND hwnd, int hit, POINT screen);

}  // namespace w32::client
