// Finding a window by its identification: the focus-frame search (the children of the
// frame that holds the focus, or of the foreground window), the global search (the whole
// desktop, depth first in stacking order) and the waiting look-up that tries both once a
// second up to the time-out.
#pragma once

#include <windows.h>

namespace wr {

struct WindowIdent {
    const char* parent = nullptr;
    const char* class_name = nullptr;
    const char* text = nullptr;
    WORD id = 0;
    WORD mask = 0;
};

HWND focus_frame_search(const WindowIdent& ident);
// `root` null: the whole desktop.
HWND global_search(HWND root, const WindowIdent& ident);
// Both searches, retried up to the time-out; null (reported, error 1100) when none appears.
HWND wait_for_window(const WindowIdent& ident);

// Whether a handle from an earlier look-up still names a window; a window that has died
// since is reported like a failed look-up (error 1100).
bool still_exists(HWND window);

// The plain forms' look-up: a visible window.
inline HWND look_up(const char* parent, const char* class_name, const char* text, WORD id) {
    return wait_for_window({parent, class_name, text, id, 0x0001});
}

}  // namespace wr
