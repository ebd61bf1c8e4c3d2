// Calling the procedures of this process's windows, with the WH_CALLWNDPROC chain first.
#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"
#include "platform/win/client/gdi/paint_state.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace w32::client {

namespace {
// The kernel thread id, which is compared with the thread_id recorded for each window in
// is_this_thread.
DWORD current_tid() { return static_cast<DWORD>(::syscall(SYS_gettid)); }
}  // namespace

WNDPROC local_proc(HWND hwnd) {
    Process& p = process();
    std::lock_guard g(p.lock);
    auto it = p.windows.find(from_hwnd(hwnd));
    return it == p.windows.end() ? nullptr : it->second.proc;
}

bool is_local(HWND hwnd) {
    Process& p = process();
    std::lock_guard g(p.lock);
    return p.windows.count(from_hwnd(hwnd)) != 0;
}

bool is_this_thread(HWND hwnd) {
    Process& p = process();
    std::lock_guard g(p.lock);
    auto it = p.windows.find(from_hwnd(hwnd));
    return it != p.windows.end() && it->second.thread_id == current_tid();
}

LRESULT call_local(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    refresh_message_hooks();
    std::vector<HookEntry> hooks;
    {
        Process& p = process();
        std::lock_guard g(p.lock);
        // Hooks are copied under the lock so that the hook procedure runs with the process lock
        // released.
        for (auto& h : p.message_hooks)
            if (h.type == WH_CALLWNDPROC) hooks.push_back(h);
    }
    if (!hooks.empty()) {
        CWPSTRUCT cwp{lp, wp, msg, hwnd};
        // Only the first WH_CALLWNDPROC hook is called here; later ones run only if it calls
        // CallNextHookEx. wParam is 0 when the window belongs to the calling thread, 1 otherwise.
        hooks.front().proc(HC_ACTION, is_this_thread(hwnd) ? 0 : 1, reinterpret_cast<LPARAM>(&cwp));
    }
    WNDPROC proc = local_proc(hwnd);
    // A window missing from this process's table yields 0, even though the hooks have already seen
    // the message.
    if (!proc) return 0;
    note_for_painting(hwnd, msg, wp, lp);
    return proc(hwnd, msg, wp, lp);
}

}  // namespace w32::client
