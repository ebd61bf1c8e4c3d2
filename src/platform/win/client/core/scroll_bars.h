// The scroll bars of a window (WS_HSCROLL, WS_VSCROLL): their ranges, kept with the window in
// the process that owns it, and what DefWindowProc does with a press on one.
#pragma once

#include "platform/win/common/scroll_geometry.h"

#include <windows.h>

#include <optional>

namespace w32::client {

// The range of SB_HORZ or SB_VERT of a window of this process.
std::optional<ScrollRange> window_scroll_range(HWND hwnd, int bar);
// A press (screen point) on the window's scroll bar `hit` (HTHSCROLL or HTVSCROLL): tracks
// it, sending WM_HSCROLL or WM_VSCROLL with a null lParam to the window itself.
void track_window_scroll_bar(HWND hwnd, int hit, POINT screen);

}  // namespace w32::client
