// mouse_event with MOUSEEVENTF_ABSOLUTE takes normalized coordinates, 0 to 65,535 across
// the screen; tests think in pixels. The rounding up makes the desktop's conversion land
// on the very pixel.
#pragma once

#include <windows.h>

namespace w32test {

inline DWORD normalized(int pixel, int extent) {
    return extent > 0 ? static_cast<DWORD>((static_cast<long long>(pixel) * 65536 + extent - 1) / extent) : 0;
}

// A hardware mouse event at the screen pixel (x, y).
inline void mouse_at(DWORD flags, int x, int y) {
    mouse_event(flags | MOUSEEVENTF_ABSOLUTE, normalized(x, GetSystemMetrics(SM_CXSCREEN)),
                normalized(y, GetSystemMetrics(SM_CYSCREEN)), 0, 0);
}

}  // namespace w32test
