// Per-window state of the standard controls: a C++ object made on WM_NCCREATE and freed on
// WM_NCDESTROY. Its pointer lives in the first slot of the window's extra bytes, so that the
// user-data slot stays free for applications, which subclass controls and keep their own
// pointer there.
#pragma once

#include <windows.h>

#include <memory>

namespace w32::controls {

inline constexpr int kStateSlot = 0;
inline constexpr int kStateExtraBytes = sizeof(LONG_PTR);

template <class State>
State* state_of(HWND hwnd) {
    return reinterpret_cast<State*>(GetWindowLongPtr(hwnd, kStateSlot));
}

template <class State>
State* attach_state(HWND hwnd, std::unique_ptr<State> state) {
    State* raw = state.release();
    SetWindowLongPtr(hwnd, kStateSlot, reinterpret_cast<LONG_PTR>(raw));
    return raw;
}

template <class State>
void release_state(HWND hwnd) {
    std::unique_ptr<State> owned(
        reinterpret_cast<State*>(SetWindowLongPtr(hwnd, kStateSlot, 0)));
}

}  // namespace w32::controls
