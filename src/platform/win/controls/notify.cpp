// Control notifications and the window facts the controls share.
#include "platform/win/controls/notify.h"

namespace w32::controls {

// Does nothing for a window without a parent, so top-level controls raise no notification.
void notify_parent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent) return;
    // The ID is cut to a WORD so it fits the low half of wParam; an ID above 0xFFFF loses its high
    // bits.
    auto id = static_cast<WORD>(GetDlgCtrlID(control));
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

DWORD style_of(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }

bool client_contains(HWND hwnd, POINT point) {
    RECT client{};
    if (!GetClientRect(hwnd, &client)) return false;
    // Left and top are inside and right and bottom outside: in a 100-pixel-wide client, x = 99 is
    // contained and x = 100 is not.
    return point.x >= client.left && point.x < client.right && point.y >= client.top &&
           point.y < client.bottom;
}

HWND top_level_of(HWND hwnd) {
    HWND top = hwnd;
    // Climbs while the window has WS_CHILD. A child with no parent ends the climb and is returned
    // itself, and a null hwnd gives null.
    while (top && (style_of(top) & WS_CHILD)) {
        HWND parent = GetParent(top);
        if (!parent) break;
        top = parent;
    }
    return top;
}

}  // namespace w32::controls
