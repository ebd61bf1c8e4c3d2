// The button control ("Button"): push buttons, check boxes, radio buttons and group boxes.
// It keeps the check and pushed states, turns mouse and Space presses into clicks, runs the
// automatic styles' check logic and tells the parent with BN_ notifications.
#include "platform/win/controls/class_procs.h"
#include "platform/win/controls/control_paint.h"
#include "platform/win/controls/notify.h"
#include "platform/win/controls/window_state.h"

#include <vector>

namespace w32::controls {

namespace {

// The low four style bits select the BS_ type; BM_SETSTYLE replaces only these bits.
constexpr DWORD kTypeMask = 0x0F;

// Each button's own state is attached at WM_NCCREATE and released at WM_NCDESTROY. `pushed` is
// what gets drawn, while mouse_down and space_down record which input is holding it.
struct ButtonState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool mouse_down = false;  // a left press is being tracked
    // Set once per Space press, so auto-repeated key-downs do not restart the press.
    bool space_down = false;
    // The handle from WM_SETFONT, stored only to be returned by WM_GETFONT and used for painting.
    HFONT font = nullptr;
};

DWORD type_of(HWND hwnd) { return style_of(hwnd) & kTypeMask; }

bool is_checkable(DWORD type) {
    switch (type) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_AUTORADIOBUTTON: return true;
    default: return false;
    }
}

bool is_three_state(DWORD type) { return type == BS_3STATE || type == BS_AUTO3STATE; }

// Double clicks that these buttons report as such; the others count them as presses.
bool reports_double_clicks(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_USERBUTTON ||
           type == BS_OWNERDRAW;
}

// A group box answers like a static control; every other type counts as a button.
LRESULT dialog_code(DWORD type) {
    switch (type) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

bool has_group_style(HWND hwnd) { return (style_of(hwnd) & WS_GROUP) != 0; }

// The siblings of `hwnd`'s WS_GROUP group: from the control that starts it up to the next
// one that starts another.
std::vector<HWND> group_of(HWND hwnd) {
    // Walks back to the nearest sibling with WS_GROUP, or to the first sibling if none has it.
    // hwnd itself starts the group when it has the style.
    HWND first = hwnd;
    while (!has_group_style(first)) {
        HWND previous = GetWindow(first, GW_HWNDPREV);
        if (!previous) break;
        first = previous;
    }
    std::vector<HWND> group{first};
    // Collects siblings forward until the next one with WS_GROUP, so the result always contains
    // hwnd.
    for (HWND h = GetWindow(first, GW_HWNDNEXT); h && !has_group_style(h); h = GetWindow(h, GW_HWNDNEXT))
        group.push_back(h);
    return group;
}

void check_in_group(HWND hwnd) {
    // Checking goes through messages so that subclassed buttons see them. Only siblings that
    // answer DLGC_RADIOBUTTON are unchecked; other controls in the group are left alone.
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
    for (HWND sibling : group_of(hwnd)) {
        if (sibling == hwnd) continue;
        if (SendMessage(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
            SendMessage(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

// A completed click: the automatic styles change their check first, so that the parent
// reads the new state when BN_CLICKED arrives.
void click(HWND hwnd, const ButtonState& st) {
    switch (type_of(hwnd)) {
    case BS_AUTOCHECKBOX:
        // st.check still holds the old state here, since BM_SETCHECK changes it only inside this
        // call.
        SendMessage(hwnd, BM_SETCHECK, st.check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED, 0);
        break;
    // The cycle runs unchecked, then checked, then indeterminate, then back to unchecked (0, 1, 2,
    // then 0).
    case BS_AUTO3STATE: SendMessage(hwnd, BM_SETCHECK, (st.check + 1) % 3, 0); break;
    case BS_AUTORADIOBUTTON: check_in_group(hwnd); break;
    default: break;
    }
    notify_parent(hwnd, BN_CLICKED);
}

void press(HWND hwnd, ButtonState& st) {
    // Focus comes first, and capture then makes the release arrive here even when the pointer has
    // left the button.
    if (GetFocus() != hwnd) SetFocus(hwnd);
    st.mouse_down = true;
    st.pushed = true;
    SetCapture(hwnd);
}

void release(HWND hwnd, ButtonState& st, POINT at) {
    // A release without a tracked press, such as one after a cancel, does nothing. Capture is let
    // go before the click, and a release outside the client area gives no click.
    if (!st.mouse_down) return;
    st.mouse_down = false;
    st.pushed = false;
    bool inside = client_contains(hwnd, at);
    if (GetCapture() == hwnd) ReleaseCapture();
    if (inside) click(hwnd, st);
}

void cancel_tracking(HWND hwnd, ButtonState& st) {
    // Both mouse and Space presses end without a click. Capture is released only when this button
    // was tracking a mouse press and still holds it.
    bool had_capture = st.mouse_down;
    st.mouse_down = st.space_down = st.pushed = false;
    if (had_capture && GetCapture() == hwnd) ReleaseCapture();
}

void set_check(HWND hwnd, ButtonState& st, WPARAM value) {
    DWORD type = type_of(hwnd);
    if (!is_checkable(type)) return;
    // A two-state button treats indeterminate as checked, and any value above indeterminate also
    // counts as checked. For example, 5 stores BST_CHECKED; non-checkable types ignore the call.
    if (value == BST_INDETERMINATE && !is_three_state(type)) value = BST_CHECKED;
    st.check = value > BST_INDETERMINATE ? BST_CHECKED : static_cast<UINT>(value);
}

POINT point_of(LPARAM lp) { return POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}; }

ButtonLook look_of(HWND hwnd, const ButtonState& st) {
    ButtonLook look;
    DWORD style = style_of(hwnd);
    look.type = style & kTypeMask;
    look.check = st.check;
    look.pushed = st.pushed;
    look.focused = st.focused;
    look.enabled = !(style & WS_DISABLED);
    look.text_left = (style & BS_LEFTTEXT) != 0;
    look.font = st.font;
    int length = GetWindowTextLength(hwnd);
    // The buffer is sized with room for the terminator, then trimmed to the characters actually
    // copied.
    look.text.assign(static_cast<size_t>(length) + 1, '\0');
    look.text.resize(static_cast<size_t>(GetWindowText(hwnd, look.text.data(), length + 1)));
    return look;
}

LRESULT button_messages(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace

// The button repaints whenever what it shows changed: its check, pushed or focus state,
// its text, style, font or enabled state.
LRESULT CALLBACK button_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // During WM_NCCREATE no state is attached yet. WM_PAINT is answered here and never reaches
    // button_messages.
    auto* st = msg == WM_NCCREATE ? nullptr : state_of<ButtonState>(hwnd);
    if (st && msg == WM_PAINT) return paint_with(hwnd, [&](HDC dc) { paint_button(hwnd, dc, look_of(hwnd, *st)); });
    // The state is copied before handling so that changes made through st can be compared
    // afterwards.
    ButtonState before = st ? *st : ButtonState{};
    LRESULT result = button_messages(hwnd, msg, wp, lp);
    // st is not read after WM_NCDESTROY, which hands the state to release_state.
    if (!st || msg == WM_NCDESTROY) return result;
    bool looks_changed = before.check != st->check || before.pushed != st->pushed || before.focused != st->focused ||
                         msg == WM_SETTEXT || msg == WM_ENABLE || msg == BM_SETSTYLE || msg == WM_SETFONT;
    if (looks_changed) InvalidateRect(hwnd, nullptr, FALSE);
    return result;
}

namespace {

LRESULT button_messages(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        attach_state(hwnd, std::make_unique<ButtonState>());
        return DefWindowProc(hwnd, msg, wp, lp);
    }
    auto* st = state_of<ButtonState>(hwnd);
    // Messages arriving with no state attached get default handling.
    if (!st) return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCDESTROY:
        release_state<ButtonState>(hwnd);
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_NCHITTEST:
        // A group box lets hit tests through to the windows beneath it.
        if (type_of(hwnd) == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_GETDLGCODE: return dialog_code(type_of(hwnd));

    // Non-checkable types report unchecked whatever is stored.
    case BM_GETCHECK: return is_checkable(type_of(hwnd)) ? st->check : BST_UNCHECKED;
    case BM_SETCHECK: set_check(hwnd, *st, wp); return 0;
    case BM_GETSTATE:
        return st->check | (st->pushed ? BST_PUSHED : 0) | (st->focused ? BST_FOCUS : 0);
    // This changes only the drawn pushed state and never clicks.
    case BM_SETSTATE: st->pushed = wp != 0; return 0;
    case BM_SETSTYLE: {
        // Only the type bits change. For example, WS_TABSTOP | BS_PUSHBUTTON with wp
        // BS_DEFPUSHBUTTON keeps WS_TABSTOP and takes the new type.
        DWORD style = (style_of(hwnd) & ~kTypeMask) | (static_cast<DWORD>(wp) & kTypeMask);
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
        return 0;
    }
    case BM_CLICK:
        // As a press and release at the client origin, so that a subclass sees them.
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;

    case WM_LBUTTONDBLCLK: {
        DWORD type = type_of(hwnd);
        if (type == BS_GROUPBOX) return 0;
        if (reports_double_clicks(type)) {
            notify_parent(hwnd, BN_DOUBLECLICKED);
            return 0;
        }
        // For the other types a double click acts as a second press, so its following button-up
        // still completes a click.
        press(hwnd, *st);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (type_of(hwnd) != BS_GROUPBOX) press(hwnd, *st);
        return 0;
    case WM_MOUSEMOVE:
        // While tracking, `pushed` follows the pointer, so dragging out draws the button released,
        // and a release outside does not click.
        if (st->mouse_down) st->pushed = client_contains(hwnd, point_of(lp));
        return 0;
    case WM_LBUTTONUP: release(hwnd, *st, point_of(lp)); return 0;
    case WM_CAPTURECHANGED:
        // lp names the window gaining capture; when another window takes it, tracking ends without
        // a click.
        if (st->mouse_down && reinterpret_cast<HWND>(lp) != hwnd) {
            st->mouse_down = false;
            st->pushed = false;
        }
        return 0;
    case WM_CANCELMODE: cancel_tracking(hwnd, *st); return 0;

    case WM_KEYDOWN:
        if (wp == VK_SPACE && type_of(hwnd) != BS_GROUPBOX && !st->space_down) {
            st->space_down = true;
            st->pushed = true;
        }
        return 0;
    case WM_KEYUP:
        if (wp == VK_SPACE && st->space_down) {
            st->space_down = false;
            st->pushed = false;
            // A Space release clicks only when no mouse press is being tracked; otherwise the
            // mouse release decides.
            if (!st->mouse_down) click(hwnd, *st);
        }
        return 0;

    case WM_SETFOCUS: st->focused = true; return 0;
    case WM_KILLFOCUS:
        st->focused = false;
        // Losing focus ends any press, so a focus change mid-press never clicks.
        cancel_tracking(hwnd, *st);
        return 0;
    case WM_ENABLE:
        // Disabling cancels a press in progress; enabling changes nothing here.
        if (!wp) cancel_tracking(hwnd, *st);
        return 0;
    // The redraw flag in lp is not read; button_proc repaints after every WM_SETFONT anyway.
    case WM_SETFONT: st->font = reinterpret_cast<HFONT>(wp); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // namespace

}  // namespace w32::controls
