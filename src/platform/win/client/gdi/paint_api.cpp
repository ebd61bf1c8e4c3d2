// BeginPaint and EndPaint, and the calls that make windows invalid or valid again.
#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"
#include "platform/win/client/gdi/gdi_state.h"
#include "platform/win/client/gdi/paint_state.h"

#include <algorithm>
#include <climits>
#include <utility>

using namespace w32::client;

namespace {

bool is_empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The window's invalid area and erase flag, taken (the window is valid afterwards).
std::pair<RECT, bool> take_update(HWND hwnd, bool& frame) {
    // An unknown window gives an empty area and no erase, and leaves `frame` as it was.
    Process& p = process();
    std::lock_guard g(p.lock);
    auto it = p.windows.find(from_hwnd(hwnd));
    if (it == p.windows.end()) return {RECT{}, false};
    frame = std::exchange(it->second.frame_dirty, false);
    return {std::exchange(it->second.update, RECT{}), std::exchange(it->second.update_erase, false)};
}

// Clears the client area and the erase flag but not frame_dirty, so a marked frame still gets its
// WM_NCPAINT.
void validate(HWND hwnd) {
    Process& p = process();
    std::lock_guard g(p.lock);
    if (auto it = p.windows.find(from_hwnd(hwnd)); it != p.windows.end()) {
        it->second.update = RECT{};
        it->second.update_erase = false;
    }
}

}  // namespace

extern "C" {

// Returns nullptr for a null `ps` or a window of another thread; the window then stays invalid.
// Otherwise the frame is painted first when marked. The client DC it returns is clipped to the
// invalid area cut to the client rectangle. Because take_update empties that area, the window no
// longer yields WM_PAINT.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    if (!ps || !is_this_thread(hwnd)) return nullptr;
    bool frame = false;
    auto [update, erase] = take_update(hwnd, frame);
    if (frame) call_local(hwnd, WM_NCPAINT, 1, 0);
    *ps = PAINTSTRUCT{};
    RECT client{};
    GetClientRect(hwnd, &client);
    // A whole-window invalidation, stored as a huge rectangle from (0, 0), becomes the client
    // rectangle, e.g. {0, 0, 300, 200}. An area wholly outside the client becomes all zero.
    RECT paint{std::max(update.left, client.left), std::max(update.top, client.top),
               std::min(update.right, client.right), std::min(update.bottom, client.bottom)};
    if (is_empty(paint)) paint = RECT{};
    HDC dc = GetDC(hwnd);
    // A window the desktop has no surface for still gets a DC, one that keeps nothing.
    if (!dc) dc = CreateCompatibleDC(nullptr);
    IntersectClipRect(dc, paint.left, paint.top, paint.right, paint.bottom);
    ps->hdc = dc;
    ps->rcPaint = paint;
    // fErase is TRUE only when erasing was asked for and WM_ERASEBKGND returned zero. A handler
    // that fills the background and returns 1 gives FALSE.
    ps->fErase = erase && !is_empty(paint) ? !call_local(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) : FALSE;
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps) return FALSE;
    // When ReleaseDC returns FALSE, the DC is deleted instead.
    if (!ReleaseDC(hwnd, ps->hdc)) DeleteDC(ps->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    // The top-level handles are collected under the lock and invalidated after it is released,
    // because invalidate_window takes the lock itself. Their descendants follow through
    // invalidate_window.
    if (!hwnd) {
        // Every window of this process (the desktop's other windows paint themselves).
        std::vector<HWND> tops;
        {
            Process& p = process();
            std::lock_guard g(p.lock);
            for (auto& [h, w] : p.windows)
                if (!w.parent) tops.push_back(to_hwnd(h));
        }
        for (HWND h : tops) invalidate_window(h, nullptr, erase != FALSE, true);
        return TRUE;
    }
    // Another process's window is not tracked here, so the result only says whether the window
    // exists.
    if (!is_local(hwnd)) return IsWindow(hwnd);
    invalidate_window(hwnd, rect, erase != FALSE, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
    if (!is_local(hwnd)) return IsWindow(hwnd);
    validate(hwnd);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    Process& p = process();
    std::lock_guard g(p.lock);
    auto it = p.windows.find(from_hwnd(hwnd));
    if (it == p.windows.end()) return FALSE;
    RECT u = it->second.update;
    if (rect) *rect = u;
    // TRUE only while a non-empty client area is pending; the frame flag does not count.
    return !is_empty(u);
}

// Sends the messages directly instead of queueing them: WM_NCPAINT first when the frame is marked,
// then WM_PAINT when the client area is invalid. The frame flag is cleared here, while the area
// stays until BeginPaint takes it.
BOOL UpdateWindow(HWND hwnd) {
    if (!is_this_thread(hwnd)) return IsWindow(hwnd);
    bool frame = false, client = false;
    {
        Process& p = process();
        std::lock_guard g(p.lock);
        auto it = p.windows.find(from_hwnd(hwnd));
        if (it == p.windows.end()) return FALSE;
        frame = std::exchange(it->second.frame_dirty, false);
        client = !is_empty(it->second.update);
    }
    if (frame) call_local(hwnd, WM_NCPAINT, 1, 0);
    if (client) call_local(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

// The steps run in order: invalidate, then validate, then paint. So RDW_INVALIDATE | RDW_VALIDATE
// leaves only a frame mark, and only when RDW_FRAME is set.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN, UINT flags) {
    if (hwnd && !is_local(hwnd)) return IsWindow(hwnd);
    if (flags & RDW_INVALIDATE) {
        if (!hwnd)
            InvalidateRect(nullptr, nullptr, (flags & RDW_ERASE) != 0);
        else
            invalidate_window(hwnd, rect, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0);
    }
    if ((flags & RDW_VALIDATE) && hwnd) validate(hwnd);
    if ((flags & (RDW_UPDATENOW | RDW_ERASENOW)) && hwnd) UpdateWindow(hwnd);
    return TRUE;
}

}  // extern "C"
