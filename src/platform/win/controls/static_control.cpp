// The static control ("Static"): labels, frames, rectangles and icons. It keeps its style and
// text (on the desktop, through DefWindowProc), holds an icon, and lets the mouse through to
// what lies below.
#include "platform/win/controls/class_procs.h"
#include "platform/win/controls/control_paint.h"
#include "platform/win/controls/window_state.h"

namespace w32::controls {

namespace {

constexpr DWORD kTypeMask = 0x1F;

struct StaticState {
    HICON icon = nullptr;
    HFONT font = nullptr;
};

// An icon static names its icon in its window text, as a resource of the creating module.
HICON icon_named_at_creation(LPARAM lp) {
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
    if (!cs || (static_cast<DWORD>(cs->style) & kTypeMask) != SS_ICON) return nullptr;
    if (!cs->lpszName || (!IS_INTRESOURCE(cs->lpszName) && !*cs->lpszName)) return nullptr;
    return LoadIcon(cs->hInstance, cs->lpszName);
}

}  // namespace

LRESULT CALLBACK static_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto st = std::make_unique<StaticState>();
        st->icon = icon_named_at_creation(lp);
        attach_state(hwnd, std::move(st));
        return DefWindowProc(hwnd, msg, wp, lp);
    }
    auto* st = state_of<StaticState>(hwnd);
    if (!st) return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCDESTROY:
        release_state<StaticState>(hwnd);
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case STM_SETICON: {
        HICON previous = st->icon;
        st->icon = reinterpret_cast<HICON>(wp);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(st->icon);
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wp);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_PAINT: return paint_with(hwnd, [&](HDC dc) { paint_static(hwnd, dc, st->font); });
    case WM_SETTEXT:
    case WM_ENABLE: {
        LRESULT r = DefWindowProc(hwnd, msg, wp, lp);
        InvalidateRect(hwnd, nullptr, TRUE);
        return r;
    }
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // namespace w32::controls
