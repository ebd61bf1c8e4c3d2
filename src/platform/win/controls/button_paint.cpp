// Push buttons, check boxes, radio buttons and group boxes.
#include "platform/win/client/gdi/edges.h"
#include "platform/win/controls/control_paint.h"

namespace w32::controls {

namespace {

using client::fill_color;
using client::fill_sys;
using client::outline;

// Side in pixels of a check box's square. The cross in check_mark runs i from 1 to 11, so it never
// touches the square's first or last row or column.
constexpr int kMarkSize = 13;

// A radio button's ring, 12 x 12: '#' is the ring.
constexpr const char* kRing[] = {
    "....####....", "..##....##..", ".#........#.", ".#........#.", "#..........#", "#..........#",
    "#..........#", "#..........#", ".#........#.", ".#........#.", "..##....##..", "....####....",
};

// The mode is transparent so that whatever was painted behind the text shows through, whether the
// parent's brush or the button face. A disabled look draws in the gray text color.
void draw_text(HDC dc, const ButtonLook& look, RECT r, UINT format) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(look.enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawText(dc, look.text.c_str(), -1, &r, format);
}

// Draws nothing unless the control is focused and has text. DT_CALCRECT is run on a copy, so area
// keeps its size. Centring is done here because the measured rectangle starts at the top left.
// Example: area 0..100, text width 40, centred: left is (0+100-40)/2 = 30 and the focus frame
// spans 29..71.
void focus_around_text(HDC dc, const ButtonLook& look, const RECT& area, UINT format) {
    if (!look.focused || look.text.empty()) return;
    RECT measured = area;
    DrawText(dc, look.text.c_str(), -1, &measured, format | DT_CALCRECT);
    int width = measured.right - measured.left, height = measured.bottom - measured.top;
    int left = (format & DT_CENTER) ? (area.left + area.right - width) / 2 : area.left;
    int top = (area.top + area.bottom - height) / 2;
    RECT focus{left - 1, top, left + width + 1, top + height};
    DrawFocusRect(dc, &focus);
}

// A black outline comes first. A BS_DEFPUSHBUTTON gets a second black ring one pixel inside it.
// Then the 3D edge is drawn, and the rectangle the edge call returns becomes the face that holds
// the text.
void push_button(HDC dc, const ButtonLook& look, RECT r) {
    fill_sys(dc, r, COLOR_BTNFACE);
    outline(dc, r, RGB(0, 0, 0));
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    if (look.type == BS_DEFPUSHBUTTON) {
        outline(dc, inner, RGB(0, 0, 0));
        inner = {inner.left + 1, inner.top + 1, inner.right - 1, inner.bottom - 1};
    }
    RECT face = look.pushed ? client::sunken_edge(dc, inner, false) : client::raised_edge(dc, inner, true);
    // The pressed look moves the text one pixel down and to the right, so the face seems to sink.
    if (look.pushed) OffsetRect(&face, 1, 1);
    draw_text(dc, look, face, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Inset by 2 so that the dotted focus frame stays inside the edge.
    RECT focus_area{face.left + 2, face.top + 2, face.right - 2, face.bottom - 2};
    focus_around_text(dc, look, focus_area, DT_CENTER | DT_SINGLELINE);
}

// A radio mark is the ring from kRing, plus a 4 x 4 dot at offsets 4..8 only when checked, so an
// indeterminate radio shows just the ring. A check box is filled with the window color, or the
// face color when indeterminate, then outlined. It gets a cross unless unchecked, and the cross is
// gray when indeterminate.
void check_mark(HDC dc, const ButtonLook& look, const RECT& box, bool radio) {
    if (radio) {
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                if (kRing[y][x] == '#') SetPixel(dc, box.left + x, box.top + y, RGB(0, 0, 0));
            }
        if (look.check == BST_CHECKED) fill_color(dc, {box.left + 4, box.top + 4, box.left + 8, box.top + 8}, RGB(0, 0, 0));
        return;
    }
    fill_color(dc, box, look.check == BST_INDETERMINATE ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
    outline(dc, box, RGB(0, 0, 0));
    if (look.check == BST_UNCHECKED) return;
    // A cross from corner to corner, as the classic check box shows it.
    COLORREF ink = look.check == BST_INDETERMINATE ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
    for (int i = 1; i < kMarkSize - 1; ++i) {
        SetPixel(dc, box.left + i, box.top + i, ink);
        SetPixel(dc, box.right - 1 - i, box.top + i, ink);
    }
}

// The whole client area first takes the parent's WM_CTLCOLORBTN brush. The mark is centred
// vertically: a 20-pixel-high client area and a 13-pixel box give top = (0+20-13)/2 = 3. text_left
// moves the mark to the right edge. The text keeps a 4-pixel gap from the mark on either side.
void check_button(HWND hwnd, HDC dc, const ButtonLook& look, RECT r, bool radio) {
    FillRect(dc, &r, parent_background(hwnd, dc, WM_CTLCOLORBTN));
    int size = radio ? 12 : kMarkSize;
    int top = (r.top + r.bottom - size) / 2;
    RECT box = look.text_left ? RECT{r.right - size, top, r.right, top + size} : RECT{r.left, top, r.left + size, top + size};
    check_mark(dc, look, box, radio);
    RECT text = look.text_left ? RECT{r.left, r.top, r.right - size - 4, r.bottom} : RECT{r.left + size + 4, r.top, r.right, r.bottom};
    draw_text(dc, look, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    focus_around_text(dc, look, text, DT_LEFT | DT_SINGLELINE);
}

// The frame starts half a text line down, so its top line runs through the middle of the label.
void group_box(HWND hwnd, HDC dc, const ButtonLook& look, RECT r) {
    HBRUSH background = parent_background(hwnd, dc, WM_CTLCOLORBTN);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    int half = tm.tmHeight / 2;
    RECT frame{r.left, r.top + half, r.right, r.bottom};
    outline(dc, frame, GetSysColor(COLOR_WINDOWFRAME));
    if (look.text.empty()) return;
    // 2 * half + 1 covers the full text height even when it is odd: 15 gives half 7 and 15 rows.
    // DT_CALCRECT then shrinks the label to the text. The rectangle is widened by 2 on each side
    // and filled with the background, which breaks the frame line around the text. After that the
    // left edge goes back to r.left + 8 for the text.
    RECT label{r.left + 8, r.top, r.right - 8, r.top + 2 * half + 1};
    DrawText(dc, look.text.c_str(), -1, &label, DT_CALCRECT | DT_SINGLELINE);
    label.right += 2;
    label.left -= 2;
    FillRect(dc, &label, background);
    label.left += 2;
    draw_text(dc, look, label, DT_LEFT | DT_SINGLELINE);
}

}  // namespace

// Selects the control's font before dispatch. Any style not listed, BS_PUSHBUTTON and
// BS_DEFPUSHBUTTON among them, is painted as a push button.
void paint_button(HWND hwnd, HDC dc, const ButtonLook& look) {
    RECT r;
    GetClientRect(hwnd, &r);
    SelectObject(dc, drawing_font(look.font));
    switch (look.type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE: check_button(hwnd, dc, look, r, false); break;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: check_button(hwnd, dc, look, r, true); break;
    case BS_GROUPBOX: group_box(hwnd, dc, look, r); break;
    default: push_button(dc, look, r); break;
    }
}

}  // namespace w32::controls
