// The pop-up menu window class "#32768": a window the menu loop shows for each open pop-up.
// It never takes the activation or the focus, so keys keep going to the menu's owner; it
// paints the menu whose handle it holds in its extra bytes.
#include "platform/win/client/menus/menu_paint.h"
#include "platform/win/controls/class_procs.h"
#include "platform/win/controls/control_paint.h"

namespace w32::controls {

LRESULT CALLBACK menu_popup_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
        return paint_with(hwnd, [&](HDC dc) {
            auto menu = reinterpret_cast<HMENU>(GetWindowLongPtr(hwnd, 0));
            if (auto contents = w32::client::menu_contents(menu)) w32::client::paint_popup(dc, *contents);
        });
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // namespace w32::controls
