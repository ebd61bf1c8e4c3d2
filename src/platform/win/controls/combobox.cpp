// The combo box ("ComboBox") in its three styles: a simple box (an edit over a list that is
// always shown), a drop-down box (an edit and a button that drops the list) and a drop-down
// list (a selection field and the button). The edit child is an "Edit" with ID 1001; the list
// is a "ComboLBox" with ID 1000, a child of a simple box and otherwise a pop-up owned by the
// combo box and shown while dropped. CB_ messages become the children's LB_ and EM_
// messages; the CBN_ notifications go to the parent.
#include "platform/win/client/gdi/edges.h"
#include "platform/win/client/gdi/text_measure.h"
#include "platform/win/controls/class_procs.h"
#include "platform/win/controls/control_paint.h"
#include "platform/win/controls/listbox.h"
#include "platform/win/controls/notify.h"
#include "platform/win/controls/window_state.h"

#include <algorithm>
#include <string>

namespace w32::controls {

namespace {

// child_command tells the children's WM_COMMAND notifications apart by these IDs.
constexpr int kListId = 1000;
constexpr int kEditId = 1001;
// Added to the font's height to give the field's height in pixels.
constexpr int kFieldPadding = 6;

// One per combo box window, attached on WM_NCCREATE and released on WM_NCDESTROY.
struct ComboState {
    DWORD kind = CBS_DROPDOWN;  // CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST
    HWND edit = nullptr;
    HWND list = nullptr;
    WNDPROC edit_proc = nullptr;  // the edit's own procedure, under the combo's subclass
    bool dropped = false;
    bool focused = false;      // a drop-down list's field has the focus
    bool quiet_edit = false;   // the combo box itself is changing the edit's text
    int field_height = 0;
    int list_height = 0;
    // LB_ERR while no selection has been reported. close_up puts this index back when a drop is
    // cancelled.
    long chosen = LB_ERR;      // the selection the parent was last told of
    HFONT font = nullptr;
    bool extended_ui = false;
};

// combobox_proc treats a null result as a window without state and leaves it to DefWindowProc.
ComboState* state(HWND hwnd) { return state_of<ComboState>(hwnd); }

// lay_out, press and paint all use this width for the button at the right of the field, so the
// three agree on where it lies.
int button_width() { return GetSystemMetrics(SM_CXVSCROLL); }

// With no list it returns CB_ERR (-1), so current then reads as "no selection" and counts and
// lengths read as errors.
LRESULT to_list(const ComboState& st, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return st.list ? SendMessage(st.list, msg, wp, lp) : CB_ERR;
}

long current(const ComboState& st) { return static_cast<long>(to_list(st, LB_GETCURSEL)); }

// A negative length, such as LB_ERR for a bad index, gives an empty string. The buffer has room
// for the terminator and is then trimmed to the length.
std::string item_text(const ComboState& st, long index) {
    LRESULT length = to_list(st, LB_GETTEXTLEN, static_cast<WPARAM>(index));
    if (length < 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    to_list(st, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The text other processes read without asking (the combo box's desktop copy).
void publish(HWND hwnd, const std::string& text) { DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); }

// The buffer gets one extra character for GetWindowText's terminator, which is then cut off.
std::string edit_text(const ComboState& st) {
    if (!st.edit) return {};
    int length = GetWindowTextLength(st.edit);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    GetWindowText(st.edit, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// What the field shows: the edit's text, or the selected item of a drop-down list.
std::string field_text(const ComboState& st) {
    // When there is an edit its text wins, even if it matches no item in the list.
    if (st.edit) return edit_text(st);
    long index = current(st);
    return index >= 0 ? item_text(st, index) : std::string();
}

// The field follows the selection (the edit's text is replaced and selected, as Win32 does).
void show_selection(HWND hwnd, ComboState& st) {
    long index = current(st);
    std::string text = index >= 0 ? item_text(st, index) : std::string();
    if (st.edit) {
        // quiet_edit is held across SetWindowText, so the edit's EN_UPDATE and EN_CHANGE reach the
        // parent without becoming CBN_EDITUPDATE or CBN_EDITCHANGE.
        st.quiet_edit = true;
        SetWindowText(st.edit, text.c_str());
        SendMessage(st.edit, EM_SETSEL, 0, -1);
        st.quiet_edit = false;
    }
    // Publishing happens for every style, so a drop-down list's window text follows its selection
    // too.
    publish(hwnd, text);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// A selection the user made: the parent hears of it when it changed.
void user_selected(HWND hwnd, ComboState& st, long index) {
    // Out-of-range indexes are ignored. Picking the same item again refreshes the field but sends
    // nothing: with chosen 2, choosing 2 gives no CBN_SELCHANGE.
    if (index < 0 || index >= to_list(st, LB_GETCOUNT)) return;
    to_list(st, LB_SETCURSEL, static_cast<WPARAM>(index));
    show_selection(hwnd, st);
    if (index == st.chosen) return;
    st.chosen = index;
    notify_parent(hwnd, CBN_SELCHANGE);
}

void drop(HWND hwnd, ComboState& st) {
    // A no-op for simple boxes, for a list already dropped, and when there is no list.
    if (st.kind == CBS_SIMPLE || st.dropped || !st.list) return;
    notify_parent(hwnd, CBN_DROPDOWN);  // the parent may still fill the list
    // The parent's CBN_DROPDOWN handler may have destroyed the combo box or its list, so both are
    // checked again before use.
    if (!IsWindow(hwnd) || !st.list) return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    // At least one item plus 2 pixels of border: with list_height 0 and 16-pixel items the list is
    // 18 pixels high.
    int height = std::max(st.list_height, static_cast<int>(to_list(st, LB_GETITEMHEIGHT)) + 2);
    // The list is a pop-up, so its position is in screen coordinates, taken from the box's window
    // rectangle, just below the box.
    SetWindowPos(st.list, HWND_TOPMOST, r.left, r.bottom, r.right - r.left, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    st.dropped = true;
    // While dropped, all mouse input goes to the list. combo_list_done lets the list end the drop.
    SetCapture(st.list);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void close_up(HWND hwnd, ComboState& st, bool accept) {
    if (!st.dropped) return;
    // The flag is cleared first, so a nested call made while notifying returns at once.
    st.dropped = false;
    if (GetCapture() == st.list) ReleaseCapture();
    ShowWindow(st.list, SW_HIDE);
    InvalidateRect(hwnd, nullptr, FALSE);
    long index = current(st);
    // A cancel puts back chosen, LB_ERR included, and sends CBN_SELENDCANCEL and then CBN_CLOSEUP,
    // but no CBN_SELCHANGE.
    if (!accept) {
        // Back to the selection the parent knows.
        to_list(st, LB_SETCURSEL, static_cast<WPARAM>(st.chosen));
        notify_parent(hwnd, CBN_SELENDCANCEL);
        notify_parent(hwnd, CBN_CLOSEUP);
        return;
    }
    // Order on accept: CBN_SELENDOK, then CBN_CLOSEUP, then CBN_SELCHANGE through user_selected if
    // the index differs from chosen.
    notify_parent(hwnd, CBN_SELENDOK);
    notify_parent(hwnd, CBN_CLOSEUP);
    if (IsWindow(hwnd)) user_selected(hwnd, st, index);
}

void toggle_drop(HWND hwnd, ComboState& st) {
    if (st.dropped) close_up(hwnd, st, true);
    else drop(hwnd, st);
}

// Keys for the combo box, whether the edit or the drop-down list field has the focus;
// true when the key was taken.
bool combo_key(HWND hwnd, ComboState& st, UINT msg, WPARAM vk) {
    // Alt+Up and Alt+Down open or close the list. Any other system key is not taken.
    if (msg == WM_SYSKEYDOWN) {
        if (vk != VK_DOWN && vk != VK_UP) return false;
        toggle_drop(hwnd, st);
        return true;
    }
    if (msg != WM_KEYDOWN) return false;
    // Every key is checked against the two cases with nothing dropped, in which Enter and Esc go
    // back to the caller.
    long count = static_cast<long>(to_list(st, LB_GETCOUNT));
    long index = current(st);
    switch (vk) {
    case VK_F4: toggle_drop(hwnd, st); return true;
    case VK_RETURN:
        if (!st.dropped) return false;
        close_up(hwnd, st, true);
        return true;
    case VK_ESCAPE:
        if (!st.dropped) return false;
        close_up(hwnd, st, false);
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END: {
        // With an empty list the navigation keys are taken but do nothing.
        if (count <= 0) return true;
        // Up and Down clamp to the list's ends: with 5 items, Down at index 4 stays at 4, and from
        // no selection (-1) either arrow goes to 0.
        long to = vk == VK_HOME ? 0 : vk == VK_END ? count - 1 : vk == VK_UP ? std::max(0L, index - 1) : std::min(count - 1, index + 1);
        if (index < 0 && vk == VK_UP) to = 0;
        // While dropped the list's highlight and the field move at once. user_selected then
        // applies the index and tells the parent if it changed.
        if (st.dropped) {
            to_list(st, LB_SETCURSEL, static_cast<WPARAM>(to));
            show_selection(hwnd, st);
        }
        user_selected(hwnd, st, to);
        return true;
    }
    default: return false;
    }
}

// What the combo box (or its edit) asks of a dialog: the arrows always, and Enter and Esc
// while its list is dropped, so that they close the list rather than the dialog.
LRESULT dialog_code(const ComboState& st, LPARAM lp) {
    LRESULT code = DLGC_WANTARROWS;
    const auto* m = reinterpret_cast<const MSG*>(lp);
    if (st.dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
    return code;
}

// The edit finds its combo box through its parent. Without that box's state or saved procedure,
// messages go to DefWindowProc.
LRESULT CALLBACK edit_subclass(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    HWND combo = GetParent(edit);
    ComboState* st = combo ? state(combo) : nullptr;
    WNDPROC original = st ? st->edit_proc : nullptr;
    if (!original) return DefWindowProc(edit, msg, wp, lp);
    if (msg == WM_GETDLGCODE) return CallWindowProc(original, edit, msg, wp, lp) | dialog_code(*st, lp);
    // Keys the combo box takes never reach the edit's own procedure.
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && combo_key(combo, *st, msg, wp)) return 0;
    // Enter and Esc characters are swallowed only while the list is still dropped.
    if (msg == WM_CHAR && (wp == '\r' || wp == 0x1B) && st->dropped) return 0;
    return CallWindowProc(original, edit, msg, wp, lp);
}

// The edit leaves room for the button except in a simple box. A simple box's list fills everything
// below the field, never less than zero in height.
void lay_out(HWND hwnd, ComboState& st) {
    RECT r{};
    GetClientRect(hwnd, &r);
    int width = r.right;
    if (st.edit) {
        int edit_width = st.kind == CBS_SIMPLE ? width : width - button_width();
        MoveWindow(st.edit, 0, 0, std::max(0, edit_width), st.field_height, TRUE);
    }
    if (st.kind == CBS_SIMPLE && st.list) MoveWindow(st.list, 0, st.field_height, width, std::max(0, r.bottom - st.field_height), TRUE);
}

// Maps the combo box's style bits to the matching list box bits. LBS_NOTIFY is always set, so a
// simple box's list sends the LBN_ notifications that child_command handles.
DWORD list_style_for(DWORD combo_style) {
    DWORD style = WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
    if (combo_style & CBS_SORT) style |= LBS_SORT;
    if (combo_style & CBS_OWNERDRAWFIXED) style |= LBS_OWNERDRAWFIXED;
    if (combo_style & CBS_OWNERDRAWVARIABLE) style |= LBS_OWNERDRAWVARIABLE;
    if (combo_style & CBS_HASSTRINGS) style |= LBS_HASSTRINGS;
    if (combo_style & CBS_DISABLENOSCROLL) style |= LBS_DISABLENOSCROLL;
    return style;
}

// Order matters: the field's height comes from the font and is used to size both children. Example
// for a drop-down with cy 150 and a 22-pixel field: list_height becomes 128 and the box shrinks to
// 22 pixels. Returning -1 fails creation when a child could not be made.
LRESULT create(HWND hwnd, const CREATESTRUCT* cs) {
    ComboState& st = *state(hwnd);
    st.field_height = client::font_height(drawing_font(st.font)) + kFieldPadding;
    int width = cs->cx, height = cs->cy;
    HINSTANCE instance = cs->hInstance;
    if (st.kind != CBS_DROPDOWNLIST) {
        st.edit = CreateWindowEx(0, "Edit", cs->lpszName, WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 0, 0, width,
                                 st.field_height, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance, nullptr);
        if (!st.edit) return -1;
        // The edit's own procedure is saved so that edit_subclass can forward everything it does
        // not take.
        st.edit_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(st.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_subclass)));
    }
    DWORD list_style = list_style_for(static_cast<DWORD>(cs->style));
    if (st.kind == CBS_SIMPLE) {
        st.list = CreateWindowEx(0, "ComboLBox", nullptr, WS_CHILD | WS_VISIBLE | list_style, 0, st.field_height, width,
                                 std::max(0, height - st.field_height), hwnd,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, nullptr);
    } else {
        st.list_height = std::max(0, height - st.field_height);
        st.list = CreateWindowEx(WS_EX_TOPMOST, "ComboLBox", nullptr, WS_POPUP | list_style, 0, 0, width, st.list_height, hwnd,
                                 nullptr, instance, nullptr);
        // A pop-up's HMENU argument is a menu, not an ID, so the ID is set afterwards.
        // child_command relies on it being kListId.
        if (st.list) SetWindowLong(st.list, GWL_ID, kListId);
        // The box itself is only as tall as its field; the list drops below it.
        SetWindowPos(hwnd, nullptr, 0, 0, width, st.field_height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!st.list) return -1;
    lay_out(hwnd, st);
    // Gives the window its text right after creation, through publish.
    publish(hwnd, field_text(st));
    return 0;
}

// A selection set by the program updates chosen without CBN_SELCHANGE, so a later user pick of
// that item sends nothing either.
LRESULT set_cur_sel(HWND hwnd, ComboState& st, WPARAM wp) {
    LRESULT r = to_list(st, LB_SETCURSEL, wp);
    st.chosen = current(st);
    show_selection(hwnd, st);
    return r;
}

// WM_COMMAND from the children: the list's and the edit's notifications as the combo box's.
void child_command(HWND hwnd, ComboState& st, WPARAM wp) {
    WORD id = LOWORD(wp), code = HIWORD(wp);
    if (id == kListId) {
        // List notifications are turned into combo box notifications only for a simple box.
        if (code == LBN_SELCHANGE && st.kind == CBS_SIMPLE) user_selected(hwnd, st, current(st));
        else if (code == LBN_DBLCLK && st.kind == CBS_SIMPLE) notify_parent(hwnd, CBN_DBLCLK);
        return;
    }
    if (id != kEditId) return;
    switch (code) {
    case EN_UPDATE:
        if (!st.quiet_edit) notify_parent(hwnd, CBN_EDITUPDATE);
        break;
    case EN_CHANGE:
        // Publishing happens even during quiet changes, so the window's text follows every edit.
        publish(hwnd, edit_text(st));
        if (!st.quiet_edit) notify_parent(hwnd, CBN_EDITCHANGE);
        break;
    case EN_SETFOCUS: notify_parent(hwnd, CBN_SETFOCUS); break;
    case EN_KILLFOCUS:
        // Losing focus cancels a dropped list before the parent hears CBN_KILLFOCUS.
        close_up(hwnd, st, false);
        notify_parent(hwnd, CBN_KILLFOCUS);
        break;
    default: break;
    }
}

// The click's x is in client coordinates, and the rightmost button_width() pixels count as the
// button. A drop-down list toggles on a click anywhere, a drop-down box only on the button. Focus
// goes to the edit if there is one.
void press(HWND hwnd, ComboState& st, LPARAM lp) {
    if (st.kind == CBS_SIMPLE) return;
    RECT r{};
    GetClientRect(hwnd, &r);
    bool on_button = GET_X_LPARAM(lp) >= r.right - button_width();
    if (GetFocus() != hwnd && !(st.edit && GetFocus() == st.edit)) SetFocus(st.edit ? st.edit : hwnd);
    if (on_button || st.kind == CBS_DROPDOWNLIST) toggle_drop(hwnd, st);
}

void character(HWND hwnd, ComboState& st, WPARAM ch) {
    // Only a drop-down list has type-ahead, and control characters below 0x20 are ignored.
    if (st.kind != CBS_DROPDOWNLIST || ch < 0x20) return;
    char text[2] = {static_cast<char>(ch), 0};
    // LB_FINDSTRING searches from the item after the current one, so pressing the same letter
    // again moves to the next match. With no selection (-1) the search starts at the top.
    LRESULT index = to_list(st, LB_FINDSTRING, static_cast<WPARAM>(current(st)), reinterpret_cast<LPARAM>(text));
    if (index >= 0) user_selected(hwnd, st, static_cast<long>(index));
}

void paint(HWND hwnd, HDC dc, const ComboState& st) {
    RECT r{};
    GetClientRect(hwnd, &r);
    RECT field{0, 0, r.right, std::min<LONG>(r.bottom, st.field_height)};
    // A simple box paints nothing itself: its edit and list children cover the client area.
    if (st.kind == CBS_SIMPLE) return;
    client::fill_sys(dc, field, IsWindowEnabled(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE);
    client::outline(dc, field, GetSysColor(COLOR_WINDOWFRAME));
    RECT button{field.right - button_width(), field.top, field.right, field.bottom};
    client::fill_sys(dc, button, COLOR_BTNFACE);
    RECT face = st.dropped ? client::sunken_edge(dc, button, false) : client::raised_edge(dc, button, true);
    client::arrow(dc, face, client::Arrow::Down, GetSysColor(COLOR_BTNTEXT));
    if (st.kind != CBS_DROPDOWNLIST) return;
    RECT text_area{field.left + 2, field.top + 2, button.left - 1, field.bottom - 2};
    std::string text = field_text(st);
    SelectObject(dc, drawing_font(st.font));
    SetBkMode(dc, TRANSPARENT);
    // A focused, closed drop-down list shows its field in highlight colors with a focus frame.
    if (st.focused && !st.dropped) {
        client::fill_sys(dc, text_area, COLOR_HIGHLIGHT);
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    }
    RECT inner{text_area.left + 1, text_area.top, text_area.right, text_area.bottom};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (st.focused && !st.dropped) DrawFocusRect(dc, &text_area);
}

// wp is the buffer size including the terminator, and the text is cut to fit. With wp 4 and
// "hello" the caller gets "hel" and 3.
LRESULT get_text(const ComboState& st, WPARAM wp, LPARAM lp) {
    auto* out = reinterpret_cast<char*>(lp);
    if (!out || wp == 0) return 0;
    std::string text = field_text(st);
    std::size_t n = std::min<std::size_t>(text.size(), wp - 1);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

// Screen coordinates. A drop-down rectangle reaches down past the box by list_height.
LRESULT dropped_rect(HWND hwnd, const ComboState& st, LPARAM lp) {
    auto* out = reinterpret_cast<RECT*>(lp);
    if (!out) return CB_ERR;
    RECT r{};
    GetWindowRect(hwnd, &r);
    if (st.kind == CBS_SIMPLE) *out = r;
    else *out = {r.left, r.top, r.right, r.bottom + st.list_height};
    return TRUE;
}

// Messages that go to the list as their LB_ counterparts, with its result.
UINT list_message(UINT msg) {
    switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    case CB_GETITEMHEIGHT: return LB_GETITEMHEIGHT;
    case CB_INITSTORAGE: return LB_INITSTORAGE;
    // 0 means the message has no list box counterpart. combo_messages relies on this to fall
    // through to its own handling.
    default: return 0;
    }
}

// The list's owner-draw questions, passed on to the combo box's parent as the combo box's
// own: its ID, and itself as the control.
LRESULT for_parent(HWND hwnd, UINT msg, LPARAM lp) {
    HWND parent = GetParent(hwnd);
    // Without a parent or a structure there is no one to answer, so the result is 0.
    if (!parent || !lp) return 0;
    auto id = static_cast<UINT>(GetDlgCtrlID(hwnd));
    if (msg == WM_MEASUREITEM) reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->CtlID = id;
    if (msg == WM_DRAWITEM) {
        auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        d->CtlID = id;
        d->hwndItem = hwnd;
    }
    if (msg == WM_COMPAREITEM) {
        auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lp);
        c->CtlID = id;
        c->hwndItem = hwnd;
    }
    return SendMessage(parent, msg, id, lp);
}

LRESULT combo_messages(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, ComboState& st) {
    // Forwarded messages return the list's own result, or CB_ERR when there is no list.
    if (UINT lb = list_message(msg)) return to_list(st, lb, wp, lp);
    switch (msg) {
    case WM_CREATE: return create(hwnd, reinterpret_cast<const CREATESTRUCT*>(lp));
    case WM_DESTROY:
        // The pop-up list is no child of the box: it goes with it all the same.
        if (st.list && st.kind != CBS_SIMPLE) DestroyWindow(st.list);
        // With both handles cleared, any later to_list call returns CB_ERR instead of reaching a
        // destroyed window.
        st.list = st.edit = nullptr;
        return 0;
    case WM_NCDESTROY:
        // The state is released here, so every later message finds none and goes to DefWindowProc.
        release_state<ComboState>(hwnd);
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_PAINT: return paint_with(hwnd, [&](HDC dc) { paint(hwnd, dc, st); });
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: lay_out(hwnd, st); return 0;
    case WM_SETFONT:
        st.font = reinterpret_cast<HFONT>(wp);
        if (st.edit) SendMessage(st.edit, WM_SETFONT, wp, lp);
        if (st.list) SendMessage(st.list, WM_SETFONT, wp, lp);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    // DLGC_WANTCHARS lets a drop-down list receive the WM_CHAR messages that drive type-ahead.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | dialog_code(st, lp);
    case WM_SETFOCUS:
        // With an edit, focus moves to it, and the edit's EN_SETFOCUS produces CBN_SETFOCUS
        // through child_command.
        if (st.edit) {
            SetFocus(st.edit);
            return 0;
        }
        st.focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        notify_parent(hwnd, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // With an edit, focus changes are reported through the edit's EN_KILLFOCUS instead.
        if (st.edit) return 0;
        st.focused = false;
        close_up(hwnd, st, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        notify_parent(hwnd, CBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: press(hwnd, st, lp); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (combo_key(hwnd, st, msg, wp)) return 0;
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_CHAR: character(hwnd, st, wp); return 0;
    case WM_COMMAND: child_command(hwnd, st, wp); return 0;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_COMPAREITEM:
        return for_parent(hwnd, msg, lp);
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
        // The children's color requests go to the combo box's parent unchanged, with the child's
        // device context in wp.
        if (HWND parent = GetParent(hwnd)) return SendMessage(parent, msg, wp, lp);
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_GETTEXT: return get_text(st, wp, lp);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(field_text(st).size());
    case WM_SETTEXT:
        // A drop-down list has no edit, so its text can only follow the selection.
        if (!st.edit) return CB_ERR;
        st.quiet_edit = true;
        SetWindowText(st.edit, lp ? reinterpret_cast<const char*>(lp) : "");
        st.quiet_edit = false;
        publish(hwnd, edit_text(st));
        return TRUE;
    case CB_DELETESTRING: {
        LRESULT left = to_list(st, LB_DELETESTRING, wp);
        // chosen is read again after a deletion, and no notification is sent.
        st.chosen = current(st);
        return left;
    }
    case CB_RESETCONTENT:
        to_list(st, LB_RESETCONTENT);
        st.chosen = LB_ERR;
        show_selection(hwnd, st);
        return CB_OKAY;
    case CB_SETCURSEL: return set_cur_sel(hwnd, st, wp);
    case CB_SELECTSTRING: {
        LRESULT index = to_list(st, LB_FINDSTRING, wp, lp);
        if (index < 0) return CB_ERR;
        return set_cur_sel(hwnd, st, static_cast<WPARAM>(index));
    }
    case CB_SHOWDROPDOWN:
        if (wp) drop(hwnd, st);
        else close_up(hwnd, st, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return st.dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: return dropped_rect(hwnd, st, lp);
    case CB_SETITEMHEIGHT: return to_list(st, LB_SETITEMHEIGHT, 0, lp);
    case CB_SETEXTENDEDUI: st.extended_ui = wp != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return st.extended_ui ? TRUE : FALSE;
    case CB_LIMITTEXT:
        if (!st.edit) return FALSE;
        SendMessage(st.edit, EM_LIMITTEXT, wp, 0);
        return TRUE;
    case CB_GETEDITSEL:
        if (!st.edit) return CB_ERR;
        return SendMessage(st.edit, EM_GETSEL, wp, lp);
    case CB_SETEDITSEL:
        if (!st.edit) return CB_ERR;
        // Both halves are sign-extended so that 0xFFFF becomes -1: an lp of 0xFFFF0000 selects
        // from 0 to the end.
        SendMessage(st.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<int16_t>(LOWORD(lp))),
                    static_cast<int16_t>(HIWORD(lp)));
        return TRUE;
    // Filling the list from a directory is not supported.
    case CB_DIR: return CB_ERR;
    case WM_ENABLE:
        if (st.edit) EnableWindow(st.edit, wp != 0);
        if (st.list) EnableWindow(st.list, wp != 0);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // namespace

// Lets the list end a drop, accepting or cancelling. A null combo handle or one without state is
// ignored.
void combo_list_done(HWND combo, bool accept) {
    if (ComboState* st = combo ? state(combo) : nullptr) close_up(combo, *st, accept);
}

LRESULT CALLBACK combobox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto st = std::make_unique<ComboState>();
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        // The low two bits of the style pick the kind (1 simple, 2 drop-down, 3 drop-down list). A
        // value of 0 becomes CBS_DROPDOWN.
        DWORD kind = cs ? static_cast<DWORD>(cs->style) & 3 : CBS_DROPDOWN;
        st->kind = kind ? kind : CBS_DROPDOWN;
        attach_state(hwnd, std::move(st));
        return DefWindowProc(hwnd, msg, wp, lp);
    }
    ComboState* st = state(hwnd);
    // Messages before WM_NCCREATE or after WM_NCDESTROY find no state and get default handling.
    if (!st) return DefWindowProc(hwnd, msg, wp, lp);
    return combo_messages(hwnd, msg, wp, lp, *st);
}

}  // namespace w32::controls
