// Captures of the desktop the way an application takes them (a screen DC, a memory bitmap,
// BitBlt and GetDIBits to a 24-bit DIB), and comparison with checked-in PNG references.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/common/png_file.h"

namespace pixels_test {

struct Capture {
    std::vector<uint8_t> dib;  // the 24-bit rows GetDIBits gave, bottom-up
    w32::Image image;          // the same pixels, top-down
};

// The screen rectangle `area`; an empty image when a GDI call fails.
Capture capture(const RECT& area);
Capture capture_screen();
// What a window's own surface holds (no caret, nothing above it), in screen-sized pixels
// of its client area: read through a DC on the window.
w32::Image client_pixels(HWND hwnd);

// Compares with tests/data/win/pixels/NAME.png. With no reference yet the capture becomes
// it. A difference writes NAME.actual.png and NAME.diff.png beside the reference and
// returns a description of it; an empty string means equal.
std::string compare_with_reference(const w32::Image& image, const std::string& name);
// The same against references kept in `dir`.
std::string compare_with_reference(const w32::Image& image, const std::string& name, const std::filesystem::path& dir);

}  // namespace pixels_test
