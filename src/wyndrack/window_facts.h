// What a look-up reads of a window: its text (through its own get-text message, the whole
// text however long), its class, and its state bits.
#pragma once

#include <windows.h>

#include <string>

namespace wr {

std::string window_text(HWND window);
std::string window_class(HWND window);
WORD window_state(HWND window);

// Whether a text argument names something (NULL and "" are wildcards).
inline bool given(const char* text) { return text && *text; }

}  // namespace wr
