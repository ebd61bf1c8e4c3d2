// IsDialogMessage and the dialog's keyboard: Tab and Shift+Tab through the tab stops,
// arrows within a group, Enter for the default (or focused) push button, Esc for Cancel,
// and mnemonics, each unless the focused control asks for the key (WM_GETDLGCODE).
#include "platform/win/common/text_layout.h"

#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

std::vector<HWND> children_of(HWND dialog) {
    std::vector<HWND> out;
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
}

LONG style_of(HWND h) { return GetWindowLong(h, GWL_STYLE); }
bool usable(HWND h) { return (style_of(h) & WS_VISIBLE) && !(style_of(h) & WS_DISABLED); }

// The direct child of the dialog that holds `h`.
HWND control_in(HWND dialog, HWND h) {
    while (h && GetParent(h) != dialog) h = (style_of(h) & WS_CHILD) ? GetParent(h) : nullptr;
    return h;
}

// The next (or previous) child, cyclically, that `fits`; `from` itself when none other does.
template <class Fits>
HWND step_through(const std::vector<HWND>& list, HWND from, bool previous, Fits fits) {
    auto n = static_cast<int>(list.size());
    if (n == 0) return nullptr;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<std::size_t>(i)] == from) at = i;
    if (at < 0) at = previous ? 0 : n - 1;
    for (int k = 1; k <= n; ++k) {
        HWND h = list[static_cast<std::size_t>(((at + (previous ? -k : k)) % n + n) % n)];
        if (fits(h)) return h;
    }
    return from;
}

LRESULT dialog_code(HWND control, MSG* m) {
    return control ? SendMessage(control, WM_GETDLGCODE, m ? m->wParam : 0, reinterpret_cast<LPARAM>(m)) : 0;
}

constexpr LRESULT kPushButton = DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON;

// The push button with the focus shows as the default one; with the focus elsewhere the
// dialog's default button does.
void show_default(HWND dialog, HWND focus) {
    bool focus_pushes = focus && (dialog_code(focus, nullptr) & kPushButton);
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    int default_id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0;
    for (HWND h : children_of(dialog)) {
        LRESULT code = dialog_code(h, nullptr);
        if (!(code & kPushButton)) continue;
        bool wanted = focus_pushes ? h == focus : GetDlgCtrlID(h) == default_id;
        if (wanted != ((code & DLGC_DEFPUSHBUTTON) != 0))
            SendMessage(h, BM_SETSTYLE, wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
}

void focus_control(HWND control) {
    if (!control) return;
    SetFocus(control);
    if (dialog_code(control, nullptr) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
    if (HWND dialog = GetParent(control)) show_default(dialog, control);
}

int mnemonic_of(HWND h) {
    char text[256] = {};
    GetWindowText(h, text, sizeof text);
    return w32::mnemonic_of(text);
}

void command(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    if (button && !IsWindowEnabled(button)) return;
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

// Enter: the focused push button, else the default button, else IDOK.
void enter(HWND dialog, HWND focus) {
    if (focus && (dialog_code(focus, nullptr) & kPushButton)) {
        command(dialog, GetDlgCtrlID(focus));
        return;
    }
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    command(dialog, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK);
}

// A mnemonic: a button is clicked; a label hands the focus to the control after it.
bool mnemonic(HWND dialog, int ch) {
    int wanted = std::tolower(ch);
    auto list = children_of(dialog);
    for (std::size_t i = 0; i < list.size(); ++i) {
        HWND h = list[i];
        if (!usable(h) || mnemonic_of(h) != wanted) continue;
        LRESULT code = dialog_code(h, nullptr);
        if (code & DLGC_STATIC) {
            HWND next = step_through(list, h, false, [](HWND c) { return usable(c) && !(dialog_code(c, nullptr) & DLGC_STATIC); });
            focus_control(next);
        } else if (code & DLGC_BUTTON) {
            focus_control(h);
            SendMessage(h, BM_CLICK, 0, 0);
        } else {
            focus_control(h);
        }
        return true;
    }
    return false;
}

}  // namespace

extern "C" {

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    auto list = children_of(dialog);
    return step_through(list, control_in(dialog, control), previous,
                        [](HWND h) { return usable(h) && (style_of(h) & WS_TABSTOP); });
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    auto list = children_of(dialog);
    HWND at = control_in(dialog, control);
    // The group: from the nearest WS_GROUP at or before the control to the next WS_GROUP.
    std::size_t start = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (style_of(list[i]) & WS_GROUP) start = i;
        if (list[i] == at) break;
    }
    std::vector<HWND> group;
    for (std::size_t i = start; i < list.size(); ++i) {
        if (i > start && (style_of(list[i]) & WS_GROUP)) break;
        group.push_back(list[i]);
    }
    return step_through(group, at, previous, usable);
}

BOOL IsDialogMessage(HWND dialog, LPMSG m) {
    if (!m || !dialog || (m->hwnd != dialog && !IsChild(dialog, m->hwnd))) return FALSE;
    HWND focus = GetFocus();
    if (focus && focus != dialog && !IsChild(dialog, focus)) focus = nullptr;
    LRESULT code = dialog_code(focus, m);
    if (m->message == WM_KEYDOWN && !(code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS))) {
        switch (m->wParam) {
        case VK_TAB:
            if (code & DLGC_WANTTAB) break;
            focus_control(GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if (code & DLGC_WANTARROWS) break;
            bool previous = m->wParam == VK_LEFT || m->wParam == VK_UP;
            HWND next = GetNextDlgGroupItem(dialog, focus, previous);
            if (!next || next == focus) return TRUE;
            SetFocus(next);
            // Moving onto an automatic radio button checks it.
            if ((dialog_code(next, nullptr) & DLGC_RADIOBUTTON) && (style_of(next) & 0x0F) == BS_AUTORADIOBUTTON)
                SendMessage(next, BM_CLICK, 0, 0);
            return TRUE;
        }
        case VK_RETURN: enter(dialog, focus); return TRUE;
        case VK_ESCAPE: command(dialog, IDCANCEL); return TRUE;
        default: break;
        }
    }
    if (m->message == WM_SYSCHAR || (m->message == WM_CHAR && !(code & (DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTALLKEYS)))) {
        if (mnemonic(dialog, static_cast<int>(m->wParam))) return TRUE;
    }
    TranslateMessage(m);
    DispatchMessage(m);
    return TRUE;
}

}  // extern "C"
