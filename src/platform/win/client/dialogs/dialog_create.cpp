// Dialog creation.
#include "platform/win/client/dialogs/dialog_create.h"

#include "platform/win/client/gdi/text_measure.h"
#include "platform/win/controls/dialog_class.h"

#include <strings.h>

namespace w32::client {

namespace {

// Multiplies before dividing so that the fraction is kept until the end, then truncates toward
// zero: scale(10, 7, 4) is 70 / 4 = 17.
int scale(long value, int numerator, int denominator) {
    return static_cast<int>(value * numerator / denominator);
}

HFONT dialog_font() { return static_cast<HFONT>(GetStockObject(ANSI_VAR_FONT)); }

// A menu name takes precedence over a numeric menu id; with neither, the dialog has no menu.
HMENU menu_of(HINSTANCE instance, const DialogPlan& plan) {
    if (!plan.menu_name.empty()) return LoadMenu(instance, plan.menu_name.c_str());
    if (plan.menu_id) return LoadMenu(instance, MAKEINTRESOURCE(plan.menu_id));
    return nullptr;
}

// Places the dialog: its template's client size, at its template position in the owner's
// client area (or the screen's), or centred with DS_CENTER.
void place(HWND dialog, const DialogPlan& plan, HWND owner) {
    RECT client = dialog_units_to_pixels(plan.units);
    RECT outer{}, inner{};
    GetWindowRect(dialog, &outer);
    GetClientRect(dialog, &inner);
    // The template gives the client size, so the frame is added as the difference between the
    // window and client rectangles: a 200-pixel client in a window 10 pixels wider than its client
    // gives 210.
    int width = (client.right - client.left) + (outer.right - outer.left) - (inner.right - inner.left);
    int height = (client.bottom - client.top) + (outer.bottom - outer.top) - (inner.bottom - inner.top);
    POINT at{client.left, client.top};
    // DS_CENTER centres on the screen and ignores the owner; otherwise a top-level dialog's
    // template position is taken in its owner's client area, and a child's stays in its parent's
    // client coordinates.
    if (plan.style & DS_CENTER) {
        at = {(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
    } else if (owner && !(plan.style & WS_CHILD)) {
        ClientToScreen(owner, &at);
    }
    MoveWindow(dialog, at.x, at.y, width, height, FALSE);
}

// Walks the children in Z order and returns the first that is a tab stop, visible and enabled;
// create_dialog passes it as WM_INITDIALOG's wParam.
HWND first_tab_stop(HWND dialog) {
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        LONG style = GetWindowLong(h, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) return h;
    }
    return nullptr;
}

}  // namespace

SIZE dialog_base_units() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int total = measure_text(dialog_font(), kLetters);
    // Rounds the average width of the 52 letters half up: a total of 390 gives 390 / 26 = 15, then
    // (15 + 1) / 2 = 8, where the exact average is 7.5.
    return SIZE{(total / 26 + 1) / 2, font_height(dialog_font())};
}

RECT dialog_units_to_pixels(const RECT& units) {
    SIZE base = dialog_base_units();
    return RECT{scale(units.left, base.cx, 4), scale(units.top, base.cy, 8), scale(units.right, base.cx, 4),
                scale(units.bottom, base.cy, 8)};
}

HWND create_dialog(HINSTANCE instance, const DialogPlan& plan, HWND owner, DLGPROC proc, LPARAM param, bool show) {
    const char* cls = plan.class_name.empty() ? "#32770" : plan.class_name.c_str();
    bool child = plan.style & WS_CHILD;
    DWORD exstyle = plan.exstyle | ((plan.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
    HMENU menu = child ? nullptr : menu_of(instance, plan);
    // WS_VISIBLE is stripped so that placement, the controls and WM_INITDIALOG all happen before
    // the dialog first appears.
    HWND dialog = CreateWindowEx(exstyle, cls, plan.caption.c_str(), plan.style & ~static_cast<DWORD>(WS_VISIBLE),
                                 0, 0, 100, 100, owner, menu, instance, nullptr);
    if (!dialog) {
        if (menu) DestroyMenu(menu);
        return nullptr;
    }
    SetWindowLongPtr(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    place(dialog, plan, owner);
    int default_id = 0;
    for (const DialogItemPlan& item : plan.items) {
        RECT r = dialog_units_to_pixels(item.units);
        HWND control = CreateWindowEx(item.exstyle, item.class_name.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                      r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(item.id)), instance, nullptr);
        if (!control) {
            // Destroying the dialog also takes the controls made so far.
            DestroyWindow(dialog);
            return nullptr;
        }
        bool push = strcasecmp(item.class_name.c_str(), "Button") == 0;
        // Only the first Button whose type bits equal BS_DEFPUSHBUTTON becomes the default; an id
        // of 0 counts as none.
        if (push && !default_id && (item.style & 0x0F) == BS_DEFPUSHBUTTON) default_id = item.id;
    }
    if (default_id) SendMessage(dialog, DM_SETDEFID, static_cast<WPARAM>(default_id), 0);
    HWND first = first_tab_stop(dialog);
    // A nonzero WM_INITDIALOG result asks for the focus on the first tab stop; the dialog
    // procedure may also destroy the dialog here, which the next check turns into a null result.
    if (SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first && IsWindow(first))
        SetFocus(first);
    if (!IsWindow(dialog)) return nullptr;
    // The control that has the focus now gets it back whenever the dialog is activated.
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus))
        SetWindowLongPtr(dialog, w32::controls::kDialogFocusSlot, reinterpret_cast<LONG_PTR>(focus));
    if (show || (plan.style & WS_VISIBLE)) show_dialog(dialog);
    return dialog;
}

void show_dialog(HWND dialog) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    HWND focus = GetFocus();
    // The saved control is restored only when the focus is not already inside the dialog, so a
    // focus the dialog procedure set is kept.
    if (!focus || !IsChild(dialog, focus)) {
        auto kept = reinterpret_cast<HWND>(GetWindowLongPtr(dialog, w32::controls::kDialogFocusSlot));
        if (kept && IsWindow(kept)) SetFocus(kept);
    }
    UpdateWindow(dialog);
}

}  // namespace w32::client
