// The window procedure of the dialog class "#32770": the dialog procedure kept in
// DWLP_DLGPROC sees each message first; what it leaves is handled here: the default button
// ID, closing as Cancel, and the focus going back to the control that had it when the dialog
// is activated again.
#include "platform/win/controls/class_procs.h"
#include "platform/win/controls/dialog_class.h"

namespace w32::controls {

namespace {

// Messages whose answer is the dialog procedure's own return value, not DWLP_MSGRESULT.
bool answers_directly(UINT msg) {
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON: return true;
    default: return false;
    }
}

void remember_focus(HWND dialog) {
    HWND focus = GetFocus();
    if (focus && IsChild(dialog, focus))
        SetWindowLongPtr(dialog, kDialogFocusSlot, reinterpret_cast<LONG_PTR>(focus));
}

bool restore_focus(HWND dialog) {
    auto focus = reinterpret_cast<HWND>(GetWindowLongPtr(dialog, kDialogFocusSlot));
    if (!focus || !IsWindow(focus) || !IsChild(dialog, focus)) {
        auto id = static_cast<int>(GetWindowLongPtr(dialog, kDialogDefaultIdSlot));
        focus = id ? GetDlgItem(dialog, id) : nullptr;
    }
    if (!focus) return false;
    SetFocus(focus);
    return true;
}

LRESULT default_handling(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case DM_GETDEFID: {
        auto id = static_cast<WORD>(GetWindowLongPtr(hwnd, kDialogDefaultIdSlot));
        return id ? MAKELRESULT(id, DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
        SetWindowLongPtr(hwnd, kDialogDefaultIdSlot, static_cast<LONG_PTR>(static_cast<WORD>(wp)));
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND next = lp ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(hwnd, GetFocus(), wp != 0);
        if (next) SetFocus(next);
        return 0;
    }
    case WM_CLOSE:
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            remember_focus(hwnd);
            return 0;
        }
        if (HIWORD(wp)) return 0;  // minimised
        if (HWND focus = GetFocus(); focus && IsChild(hwnd, focus)) return 0;
        if (restore_focus(hwnd)) return 0;
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_SETFOCUS:
        restore_focus(hwnd);
        return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // namespace

LRESULT CALLBACK dialog_class_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (auto dialog_proc = reinterpret_cast<DLGPROC>(GetWindowLongPtr(hwnd, DWLP_DLGPROC))) {
        SetWindowLongPtr(hwnd, DWLP_MSGRESULT, 0);
        if (INT_PTR handled = dialog_proc(hwnd, msg, wp, lp))
            return answers_directly(msg) ? handled : GetWindowLongPtr(hwnd, DWLP_MSGRESULT);
    }
    return default_handling(hwnd, msg, wp, lp);
}

}  // namespace w32::controls
