// The non-client area of a window: where the frame, caption, caption boxes, menu bar and
// scroll bars lie for a given style, and which part a point falls on. The server routes the
// mouse with it and DefWindowProc answers WM_NCHITTEST with it, so both always agree.
#pragma once

#include <cstdint>

#include "platform/win/common/metrics.h"
#include "platform/win/common/rect.h"

namespace w32 {

struct FrameStyle {
    uint32_t style = 0;     // WS_
    uint32_t exstyle = 0;   // WS_EX_
    bool has_menu = false;  // a menu bar is attached (ignored for child windows)
};

// Every part in the coordinates of `window`; a part the style does not have is an empty
// rectangle {0, 0, 0, 0}. The parts and the client area tile the window inside its border.
struct NcLayout {
    Rect window;
    Rect client;
    Rect caption;  // with its bottom line
    Rect system_menu_box;
    Rect minimize_box;
    Rect maximize_box;
    Rect menu_bar;
    Rect vertical_scroll;
    Rect horizontal_scroll;
    Rect size_box;   // where both scroll bars meet
    int border = 0;  // width of the frame on every side
};

NcLayout nc_layout(const FrameStyle &frame, const Rect &window, const Metrics &metrics);

// The HT code of point (x, y), in the coordinates of `window` (normally the screen).
int nc_hit_test(const FrameStyle &frame, const Rect &window, int x, int y, const Metrics &metrics);

}  // namespace w32
