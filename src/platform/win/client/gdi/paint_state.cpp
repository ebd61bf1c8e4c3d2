// Invalid areas and the paint messages of the calling thread's windows.
#include "platform/win/client/gdi/paint_state.h"

#include "platform/win/client/core/messaging.h"
#include "platform/win/client/gdi/gdi_state.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace w32::client {

namespace {

// Stands for a whole client area of any size; a quarter of INT_MAX leaves room to add offsets
// without int overflow.
constexpr RECT kEverything{0, 0, INT_MAX / 4, INT_MAX / 4};

bool empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The invalid area is a single bounding rectangle, so it takes in any gap between pieces. Adding
// {10, 10, 20, 20} to {0, 0, 5, 5} gives {0, 0, 20, 20}. An empty addition is ignored.
void add_area(LocalWindow& w, const RECT& r) {
    if (empty(r)) return;
    if (empty(w.update)) {
        w.update = r;
        return;
    }
    w.update = {std::min(w.update.left, r.left), std::min(w.update.top, r.top), std::max(w.update.right, r.right),
                std::max(w.update.bottom, r.bottom)};
}

// The kernel thread id from the raw syscall, compared with each window's thread_id.
DWORD current_tid() { return static_cast<DWORD>(::syscall(SYS_gettid)); }

// Counts parent links until it reaches a window with no parent or a parent outside this process's
// table. The count is capped at 256, so a cycle cannot loop forever.
int depth_of(const std::unordered_map<uint32_t, LocalWindow>& windows, HWND h) {
    int depth = 0;
    for (auto it = windows.find(from_hwnd(h)); it != windows.end() && it->second.parent && depth < 256; ++depth)
        it = windows.find(from_hwnd(it->second.parent));
    return depth;
}

// Walks the chain from `h`'s parent upward, so a window never descends from itself. The walk stops
// at `ancestor`, at a window outside the table, or after 256 steps.
bool descends_from(const std::unordered_map<uint32_t, LocalWindow>& windows, uint32_t h, HWND ancestor) {
    for (int depth = 0; depth < 256; ++depth) {
        auto it = windows.find(h);
        if (it == windows.end() || !it->second.parent) return false;
        if (it->second.parent == ancestor) return true;
        h = from_hwnd(it->second.parent);
    }
    return false;
}

}  // namespace

// Areas and flags accumulate across calls until painting takes them; an unknown window is ignored.
void invalidate_window(HWND hwnd, const RECT* rect, bool erase, bool frame) {
    Process& p = process();
    std::lock_guard g(p.lock);
    auto it = p.windows.find(from_hwnd(hwnd));
    if (it == p.windows.end()) return;
    add_area(it->second, rect ? *rect : kEverything);
    it->second.update_erase |= erase;
    it->second.frame_dirty |= frame;
    // Children lie on top of their parent's client area: what the parent paints over them
    // they paint again.
    for (auto& [h, w] : p.windows)
        if (descends_from(p.windows, h, hwnd)) {
            // Every descendant, not only a direct child, gets its whole area and frame marked,
            // whatever `rect` covered.
            add_area(w, kEverything);
            w.update_erase |= erase;
            w.frame_dirty = true;
        }
}

void invalidate_frame(HWND hwnd) {
    Process& p = process();
    std::lock_guard g(p.lock);
    if (auto it = p.windows.find(from_hwnd(hwnd)); it != p.windows.end()) it->second.frame_dirty = true;
}

// Activating a window already shown as active returns false.
bool set_frame_active(HWND hwnd, bool active) {
    Process& p = process();
    std::lock_guard g(p.lock);
    auto it = p.windows.find(from_hwnd(hwnd));
    if (it == p.windows.end()) return false;
    return std::exchange(it->second.nc_active, active) != active;
}

bool frame_active(HWND hwnd) {
    Process& p = process();
    std::lock_guard g(p.lock);
    auto it = p.windows.find(from_hwnd(hwnd));
    return it != p.windows.end() && it->second.nc_active;
}

// Only windows whose thread_id is the calling thread's count.
bool paint_pending() {
    Process& p = process();
    std::lock_guard g(p.lock);
    DWORD tid = current_tid();
    for (auto& [h, w] : p.windows)
        if (w.thread_id == tid && (w.frame_dirty || !empty(w.update))) return true;
    return false;
}

// Picks the shallowest window first, with ties broken by the lowest handle, so a parent comes
// before its children. Each round paints one frame at once. A window that needed only its frame is
// then done, and the next round looks again. WM_PAINT is returned without clearing the area. The
// loop is capped at 4096 rounds.
bool take_paint_message(MSG* out, HWND filter, UINT min, UINT max) {
    // A 0, 0 range means no message filter, as with GetMessage and PeekMessage.
    bool wants_paint = (min == 0 && max == 0) || (min <= WM_PAINT && WM_PAINT <= max);
    for (int guard = 0; guard < 4096; ++guard) {
        HWND next = nullptr;
        bool frame = false, client = false;
        {
            Process& p = process();
            std::lock_guard g(p.lock);
            DWORD tid = current_tid();
            int best_depth = INT_MAX;
            uint32_t best = 0;
            for (auto& [h, w] : p.windows) {
                if (w.thread_id != tid || (!w.frame_dirty && empty(w.update))) continue;
                // A null filter and the value -1 both let every window through.
                if (filter && filter != reinterpret_cast<HWND>(-1) && filter != to_hwnd(h)) continue;
                int depth = depth_of(p.windows, to_hwnd(h));
                if (depth < best_depth || (depth == best_depth && h < best)) {
                    best_depth = depth;
                    best = h;
                }
            }
            if (!best) return false;
            LocalWindow& w = p.windows[best];
            next = to_hwnd(best);
            frame = std::exchange(w.frame_dirty, false);
            client = !empty(w.update);
        }
        if (frame) call_local(next, WM_NCPAINT, 1, 0);
        if (client && wants_paint) {
            *out = MSG{};
            out->hwnd = next;
            out->message = WM_PAINT;
            return true;
        }
        // This window would be picked again next round, so the search stops here even if other
        // windows need only their frames.
        if (client) return false;  // the filter leaves WM_PAINT for later
    }
    return false;
}

// WM_SIZE, and a WM_SHOWWINDOW with a non-zero wParam, invalidate the window and its frame with
// erasing; a hide changes nothing.
void note_for_painting(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
    case WM_NCDESTROY: gdi::forget_surface(hwnd); break;
    case WM_SIZE: invalidate_window(hwnd, nullptr, true, true); break;
    case WM_SHOWWINDOW:
        if (wp) invalidate_window(hwnd, nullptr, true, true);
        break;
    case WM_MOVE: {
        // A child that moved leaves its old place to the parent.
        HWND parent = nullptr;
        {
            Process& p = process();
            std::lock_guard g(p.lock);
            if (auto it = p.windows.find(from_hwnd(hwnd)); it != p.windows.end()) parent = it->second.parent;
        }
        if (parent) invalidate_window(parent, nullptr, true, false);
        break;
    }
    default: break;
    }
}

}  // namespace w32::client
