// DefWindowProc: what a window does with the messages its procedure leaves alone. The text
// of a window lives on the desktop, so that other processes read it without asking (and
// without waiting on) the owner.
#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"
#include "platform/win/client/core/scroll_bars.h"
#include "platform/win/client/gdi/nonclient_paint.h"
#include "platform/win/client/gdi/paint_state.h"
#include "platform/win/client/menus/menu_loop.h"
#include "platform/win/common/nc_geometry.h"

#include <algorithm>
#include <cstring>

using namespace w32::client;
namespace wire = w32::wire;

namespace {

bool set_desktop_text(HWND hwnd, const char* text) {
    wire::Writer w(wire::Op::SetWindowText);
    w.u32(from_hwnd(hwnd)).str(text ? text : "");
    return request(w).ok();
}

LRESULT hit_test(HWND hwnd, LPARAM lp) {
    auto f = window_facts(hwnd);
    const auto* info = process().info;
    if (!f || !info) return HTNOWHERE;
    w32::Metrics metrics(static_cast<int>(info->screen_width), static_cast<int>(info->screen_height),
                         info->double_click_time.load());
    w32::FrameStyle frame{f->style, f->exstyle, f->has_menu};
    w32::Rect rect{f->rect.left, f->rect.top, f->rect.right, f->rect.bottom};
    return w32::nc_hit_test(frame, rect, GET_X_LPARAM(lp), GET_Y_LPARAM(lp), metrics);
}

HBRUSH class_background(HWND hwnd) {
    Process& p = process();
    std::lock_guard g(p.lock);
    auto it = p.windows.find(from_hwnd(hwnd));
    return it != p.windows.end() && it->second.cls ? it->second.cls->background : nullptr;
}

// The class background over what the DC may paint; false when the class has none.
bool erase_background(HWND hwnd, HDC dc) {
    HBRUSH brush = class_background(hwnd);
    if (!brush || !dc) return false;
    RECT box;
    GetClipBox(dc, &box);
    FillRect(dc, &box, brush);
    return true;
}

// What a window answers its controls' WM_CTLCOLOR* with: its own class background (the
// controls then sit on the same colour as the window), else the window colour.
LRESULT control_color(HWND hwnd, HDC dc) {
    HBRUSH brush = class_background(hwnd);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(brush ? brush : GetSysColorBrush(COLOR_WINDOW));
}

HWND top_level(HWND hwnd) {
    HWND top = hwnd;
    while (top && (GetWindowLong(top, GWL_STYLE) & WS_CHILD)) top = GetParent(top);
    return top;
}

}  // namespace

extern "C" LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) return control_color(hwnd, reinterpret_cast<HDC>(wp));
    switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_NCHITTEST: return hit_test(hwnd, lp);
    case WM_SETTEXT:
        if (!set_desktop_text(hwnd, reinterpret_cast<const char*>(lp))) return FALSE;
        invalidate_frame(hwnd);  // the caption shows the new title
        return TRUE;
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<char*>(lp);
        if (!out || wp == 0) return 0;
        auto f = window_facts(hwnd);
        std::string text = f ? f->text : std::string();
        std::size_t n = std::min<std::size_t>(text.size(), wp - 1);
        std::memcpy(out, text.data(), n);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
        auto f = window_facts(hwnd);
        return f ? static_cast<LRESULT>(f->text.size()) : 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
        switch (wp & 0xFFF0) {
        case SC_CLOSE: SendMessage(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_SHOWMAXIMIZED); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_KEYMENU: run_keyboard_menu(hwnd, static_cast<int>(lp)); return 0;
        default: return 0;  // the task list and menus have nothing to do here
        }
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window.
        if (wp == VK_F4 && (lp & (1 << 29)))
            PostMessage(top_level(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSKEYUP:
        // Alt pressed and released alone, or F10, asks for the menu.
        if ((wp == VK_MENU && thread_state().alt_alone) || wp == VK_F10) {
            thread_state().alt_alone = false;
            SendMessage(top_level(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    case WM_SYSCHAR:
        // Alt with a character (Alt+Space, Alt+letter) asks for the menu with that key.
        if (lp & (1 << 29)) SendMessage(top_level(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp));
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) != WA_INACTIVE && !HIWORD(wp)) {
            // Activation gives the focus to the window unless it already holds it inside.
            HWND focus = GetFocus();
            if (!focus || (focus != hwnd && !IsChild(hwnd, focus))) SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEACTIVATE: return MA_ACTIVATE;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wp == HTHSCROLL || wp == HTVSCROLL)
            track_window_scroll_bar(hwnd, static_cast<int>(wp), {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        if (wp == HTMENU || wp == HTSYSMENU) run_mouse_menu(top_level(hwnd), {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        return 0;
    case WM_NCACTIVATE:
        if (set_frame_active(hwnd, wp != 0)) paint_non_client(hwnd, wp != 0);
        return TRUE;
    case WM_NCPAINT: paint_non_client(hwnd, frame_active(hwnd)); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return erase_background(hwnd, reinterpret_cast<HDC>(wp)) ? 1 : 0;
    case WM_CANCELMODE:
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    case WM_QUERYENDSESSION: return TRUE;
    default: return 0;
    }
}
