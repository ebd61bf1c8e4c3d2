// How the standard controls look: each paints its whole client area from its state, so a
// repaint never depends on what was there before. The background of the labels, check
// boxes and radio buttons is the one the parent answers WM_CTLCOLOR* with.
#pragma once

#include <windows.h>

#include <string>

namespace w32::controls {

struct ButtonLook {
    DWORD type = BS_PUSHBUTTON;
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool enabled = true;
    bool text_left = false;  // BS_LEFTTEXT
    std::string text;
    HFONT font = nullptr;
};
void paint_button(HWND hwnd, HDC dc, const ButtonLook& look);

void paint_static(HWND hwnd, HDC dc, HFONT font);

struct EditLook {
    std::string text;
    std::size_t selection_start = 0;
    std::size_t selection_end = 0;
    bool focused = false;
    bool enabled = true;
    bool multiline = false;
    std::size_t first_line = 0;  // of a multi-line edit
    int wrap_width = 0;          // of a multi-line edit that wraps
    char password_char = 0;
    HFONT font = nullptr;
};
// Where the edit's text starts inside its client area.
inline constexpr int kEditMarginX = 2;
inline constexpr int kEditMarginY = 1;
void paint_edit(HWND hwnd, HDC dc, const EditLook& look);

// Answers WM_PAINT: `paint(dc)` between BeginPaint and EndPaint.
template <class Paint>
LRESULT paint_with(HWND hwnd, Paint paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paint(dc);
    EndPaint(hwnd, &ps);
    return 0;
}

// The control's font for drawing: its WM_SETFONT font, else the dialog font.
HFONT drawing_font(HFONT font);
// Asks the parent for the background brush (and sets the DC's colours) with `message`.
HBRUSH parent_background(HWND hwnd, HDC dc, UINT message);

}  // namespace w32::controls
