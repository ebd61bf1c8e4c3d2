// When windows of this process need painting, and the WM_PAINT and WM_NCPAINT messages that
// follow: invalid areas are kept per window, a window is painted after its parent, and the
// thread waits for messages only once nothing of its own is left to paint, so that a desktop
// that says it is idle has every window painted.
#pragma once

#include "platform/win/client/core/state.h"

namespace w32::client {

// Marks the client area (`rect` in client coordinates, or all of it) of `hwnd` and of its
// children in this process as needing paint; `frame` marks the non-client area too.
void invalidate_window(HWND hwnd, const RECT* rect, bool erase, bool frame);
// Marks only the non-client area (a new title, a change of active state).
void invalidate_frame(HWND hwnd);
// Sets the caption's active state; false when it did not change.
bool set_frame_active(HWND hwnd, bool active);
bool frame_active(HWND hwnd);
// Whether a window of the calling thread still needs painting.
bool paint_pending();
// Paints the frame of the calling thread's next window that needs it, and gives the
// WM_PAINT message of the next window with an invalid client area when one matches the
// filter. WM_PAINT stays until the window is validated (BeginPaint does it).
bool take_paint_message(MSG* out, HWND filter, UINT min, UINT max);
// Invalidation that follows from messages a window receives (shown, sized, a child moved),
// and the surface mapping a destroyed window leaves.
void note_for_painting(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace w32::client
