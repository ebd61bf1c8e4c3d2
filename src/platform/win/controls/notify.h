// What every control shares: its notifications to the parent and a few window facts.
#pragma once

#include <windows.h>

namespace w32::controls {

// WM_COMMAND(MAKEWPARAM(id, code), control), sent to the control's parent. The parent may
// destroy the control meanwhile: callers touch no state of theirs afterwards.
void notify_parent(HWND control, WORD code);

DWORD style_of(HWND hwnd);
// Whether the client point lies in the window's client area.
bool client_contains(HWND hwnd, POINT point);
// The top-level window that holds `hwnd` (itself when it is top-level).
HWND top_level_of(HWND hwnd);

}  // namespace w32::controls
