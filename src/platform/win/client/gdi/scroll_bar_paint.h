// How a scroll bar looks: arrows at both ends, the track, and the thumb where the range puts
// it. The window scroll bars and the ScrollBar control are drawn by this one function.
#pragma once

#include "platform/win/common/scroll_geometry.h"

#include <windows.h>

namespace w32::client {

// `bar` in the DC's coordinates. The arrows are greyed when the range cannot scroll.
void paint_scroll_bar(HDC dc, const Rect& bar, bool vertical, const ScrollRange& range);

}  // namespace w32::client
