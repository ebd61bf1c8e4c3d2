// Painting of a window's non-client area: its border or frame, the caption with its title
// and boxes, the menu bar and the scroll-bar areas, in the system colours, laid out by the
// same geometry the desktop hit-tests with.
#pragma once

#include <windows.h>

namespace w32::client {

void paint_non_client(HWND hwnd, bool active);

}  // namespace w32::client
