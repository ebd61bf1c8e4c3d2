// The mouse on a scroll bar: a press on an arrow or on the track sends its SB_ code at once
// and again, on a timer, while the button stays down over the same part; a press on the
// thumb drags it with SB_THUMBTRACK and ends with SB_THUMBPOSITION; SB_ENDSCROLL closes
// every press. The loop holds the capture and dispatches everything else meanwhile, so sent
// messages and the application's own timers are served while the button is down.
#pragma once

#include "platform/win/common/scroll_geometry.h"

#include <windows.h>

#include <functional>

namespace w32::client {

struct ScrollTracking {
    HWND capture = nullptr;  // takes the mouse while the button is down
    HWND notify = nullptr;   // receives WM_HSCROLL or WM_VSCROLL
    HWND control = nullptr;  // their lParam: the control, or null for a window's own bar
    POINT client_to_bar{};   // added to the capture window's client points
    // The bar as it stands now, in the bar's coordinates, and its range.
    std::function<ScrollLayout()> layout;
    std::function<ScrollRange()> range;
};

// Runs until the button is released or the capture is lost; `press` in bar coordinates.
void track_scroll(const ScrollTracking& tracking, POINT press);

// The SB_ code a part of the bar sends, or -1 for the thumb and for no part.
int scroll_code_of(ScrollPart part);

}  // namespace w32::client
