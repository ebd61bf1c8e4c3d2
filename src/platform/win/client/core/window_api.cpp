// Classes and windows: registration, creation and destruction, the tree, fields, texts and
// geometry. The desktop holds the shared facts of every window; this process keeps only the
// procedure, user data and extra bytes of its own.
#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"
#include "platform/win/client/menus/menu_access.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace w32::client {

namespace {

// Matches names without regard to case and returns the first in list order. RegisterClass inserts
// at the front, so the newest class of a name wins.
std::shared_ptr<ClassInfo> find_class(const char* name) {
    Process& p = process();
    std::lock_guard g(p.lock);
    for (auto& c : p.classes)
        if (::strcasecmp(c->name.c_str(), name) == 0) return c;
    return nullptr;
}

// A failed request gives null; otherwise the answer's first u32 is the handle.
HWND hwnd_answer(wire::Writer& w) {
    Answer a = request(w);
    if (!a.ok()) return nullptr;
    return to_hwnd(a.reader().u32());
}

// cmd is passed to the desktop as it stands: GetWindow hands on its GW_ code, and GetParent a
// wire::Relation value.
HWND related(HWND h, uint32_t cmd) {
    wire::Writer w(wire::Op::GetRelated);
    w.u32(from_hwnd(h)).u32(cmd);
    return hwnd_answer(w);
}

// The caller must hold process().lock, and the pointer is good only while it is held. Only windows
// of this process are found.
LocalWindow* local_window_locked(HWND h) {
    auto& windows = process().windows;
    auto it = windows.find(from_hwnd(h));
    return it == windows.end() ? nullptr : &it->second;
}

// A class-name argument may be an atom; atoms are not kept, so only names are accepted.
bool is_name(LPCSTR s) { return s && !IS_INTRESOURCE(s); }

}  // namespace

}  // namespace w32::client

using namespace w32::client;
namespace wire = w32::wire;

extern "C" {

// A class needs a name string, not an atom, and a procedure. A class already present blocks
// registration unless it has CS_GLOBALCLASS, in which case the new class replaces it. The returned
// atom only counts up from 0xC000 within this process and is not recorded anywhere.
ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !is_name(wc->lpszClassName) || !wc->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!link()) return 0;
    auto existing = find_class(wc->lpszClassName);
    if (existing && !(existing->style & CS_GLOBALCLASS)) {
        SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
        return 0;
    }
    auto c = std::make_shared<ClassInfo>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    // Extra bytes are held to 0..4096: -8 gives 0, and 10000 gives 4096.
    c->window_extra = std::clamp(wc->cbWndExtra, 0, 4096);
    c->instance = wc->hInstance;
    c->background = wc->hbrBackground;
    c->cursor = wc->hCursor;
    c->icon = wc->hIcon;
    if (is_name(wc->lpszMenuName)) c->menu_name = wc->lpszMenuName;
    {
        Process& p = process();
        std::lock_guard g(p.lock);
        // An application class of the same name as a system class takes its place.
        std::erase_if(p.classes, [&](auto& x) { return ::strcasecmp(x->name.c_str(), c->name.c_str()) == 0; });
        p.classes.insert(p.classes.begin(), c);
    }
    wire::Writer w(wire::Op::RegisterClass);
    w.str(c->name).u32(c->style);
    request(w);
    static std::atomic<ATOM> next_atom{0xC000};
    return next_atom++;
}

// Removes the class only from this process's list; the desktop is told only when one was found.
// The instance argument is ignored.
BOOL UnregisterClass(LPCSTR name, HINSTANCE) {
    if (!is_name(name)) return FALSE;
    Process& p = process();
    {
        std::lock_guard g(p.lock);
        auto n = std::erase_if(p.classes, [&](auto& x) { return ::strcasecmp(x->name.c_str(), name) == 0; });
        if (!n) return FALSE;
    }
    wire::Writer w(wire::Op::UnregisterClass);
    w.str(name);
    request(w);
    return TRUE;
}

// Copies at most max-1 characters and always terminates: class "Button" with max 4 gives "But" and
// returns 3.
int GetClassName(HWND hwnd, LPSTR out, int max) {
    auto f = window_facts(hwnd);
    if (!f || !out || max <= 0) return 0;
    int n = std::min<int>(static_cast<int>(f->class_name.size()), max - 1);
    std::memcpy(out, f->class_name.data(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

// Only GCL_STYLE is answered; every other index returns 0.
DWORD GetClassLong(HWND hwnd, int index) {
    auto f = window_facts(hwnd);
    if (!f) return 0;
    if (index == GCL_STYLE) return f->class_style;
    return 0;
}

ULONG_PTR GetClassLongPtr(HWND hwnd, int index) { return GetClassLong(hwnd, index); }

// The window is created hidden at the desktop, registered locally, and given its menu bar. It then
// receives WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, its parent gets WM_PARENTNOTIFY, and
// finally it is shown if WS_VISIBLE was asked for.
HWND CreateWindowEx(DWORD exstyle, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx,
                    int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    if (!link()) return nullptr;
    auto cls = is_name(class_name) ? find_class(class_name) : nullptr;
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    bool child = (style & WS_CHILD) != 0;
    if (child && !parent) {
        SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }
    // A top-level window made without a menu gets its class's, from the class's module.
    if (!child && !menu && !cls->menu_name.empty()) menu = LoadMenu(cls->instance, cls->menu_name.c_str());
    // A window that starts visible is shown after WM_CREATE, as ShowWindow would.
    DWORD initial_style = style & ~static_cast<DWORD>(WS_VISIBLE);
    wire::Writer w(wire::Op::CreateWindow);
    w.str(cls->name).str(title ? title : "").u32(cls->style).u32(initial_style).u32(exstyle);
    w.i32(x).i32(y).i32(cx).i32(cy);
    // For a child, parent goes out as its parent and menu as its ID. For a top-level window,
    // parent goes out as its owner, followed by a flag telling whether it has a menu bar.
    w.u32(child ? from_hwnd(parent) : 0).u32(child ? 0 : from_hwnd(parent));
    w.u32(child ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(menu)) : 0);
    w.u32(!child && menu ? 1 : 0).u64(reinterpret_cast<uintptr_t>(instance));
    Answer a = request(w, Wait::Serving);
    if (!a.ok()) {
        SetLastError(a.status == wire::Status::Quota ? ERROR_NOT_ENOUGH_QUOTA : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto r = a.reader();
    HWND hwnd = to_hwnd(r.u32());
    // The answer gives the rectangle the desktop settled on, and CREATESTRUCT takes its width and
    // height from it, while x and y stay the caller's.
    RECT rect{r.i32(), r.i32(), r.i32(), r.i32()};
    {
        Process& p = process();
        std::lock_guard g(p.lock);
        // Registered before any message is sent, so GetWindowLongPtr and SetWindowLongPtr already
        // work on the window during WM_NCCREATE; the extra bytes start as window_extra zeros.
        LocalWindow lw;
        lw.proc = cls->proc;
        lw.cls = cls;
        lw.extra.assign(static_cast<size_t>(cls->window_extra), 0);
        lw.thread_id = static_cast<DWORD>(::syscall(SYS_gettid));
        lw.instance = instance;
        lw.menu = child ? nullptr : menu;
        lw.parent = child ? parent : nullptr;
        p.windows.emplace(from_hwnd(hwnd), std::move(lw));
    }
    // A top-level window's menu is its bar, held by the desktop with the window.
    if (!child && menu && !attach_menu(hwnd, menu)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = class_name;
    cs.dwExStyle = exstyle;
    // WM_NCCREATE returning 0, or WM_CREATE returning -1, destroys the window and fails the call.
    if (!call_local(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) ||
        call_local(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may have destroyed the window itself while handling WM_CREATE.
    if (!IsWindow(hwnd)) return nullptr;
    // WM_SIZE carries the client size. WM_MOVE carries the client origin, converted to the
    // parent's client coordinates for a child and left in screen coordinates for a top-level
    // window.
    if (auto f = window_facts(hwnd)) {
        call_local(hwnd, WM_SIZE, SIZE_RESTORED,
                   MAKELPARAM(f->client.right - f->client.left, f->client.bottom - f->client.top));
        POINT origin{f->client.left, f->client.top};
        if (child) ScreenToClient(parent, &origin);
        call_local(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    // WM_PARENTNOTIFY goes only to a parent on this thread; its wParam carries the child's ID
    // (menu) in the high word.
    if (child && !(exstyle & WS_EX_NOPARENTNOTIFY) && is_this_thread(parent))
        SendMessage(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, reinterpret_cast<uintptr_t>(menu)),
                    reinterpret_cast<LPARAM>(hwnd));
    if (style & WS_VISIBLE) {
        // WS_MAXIMIZE wins over WS_MINIMIZE; a window with neither gets SW_SHOW.
        int cmd = (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW;
        ShowWindow(hwnd, cmd);
    }
    return hwnd;
}

// Only the calling thread's windows can be destroyed. WM_DESTROY goes to the window and then to
// its descendants in the desktop's list order. The desktop then removes them, WM_NCDESTROY goes
// out in reverse order of the removed list, and the local records are erased last.
BOOL DestroyWindow(HWND hwnd) {
    if (!is_this_thread(hwnd)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // WM_DESTROY goes to the window, then to its children, before the desktop forgets them.
    std::vector<HWND> order{hwnd};
    {
        wire::Writer w(wire::Op::ListWindows);
        w.u32(from_hwnd(hwnd)).u32(static_cast<uint32_t>(wire::ListDepth::Descendants));
        Answer a = request(w);
        auto r = a.reader();
        // If the list cannot be read, only the window itself gets WM_DESTROY.
        uint32_t n = a.ok() ? r.u32() : 0;
        for (uint32_t i = 0; i < n && r.ok(); ++i) order.push_back(to_hwnd(r.u32()));
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    for (HWND h : order)
        if (is_this_thread(h)) call_local(h, WM_DESTROY, 0, 0);
    wire::Writer w(wire::Op::DestroyWindow);
    w.u32(from_hwnd(hwnd));
    Answer a = request(w, Wait::Serving);
    if (!a.ok()) return FALSE;
    auto r = a.reader();
    uint32_t n = r.u32();
    std::vector<HWND> destroyed;
    for (uint32_t i = 0; i < n && r.ok(); ++i) destroyed.push_back(to_hwnd(r.u32()));
    for (auto it = destroyed.rbegin(); it != destroyed.rend(); ++it)
        if (is_this_thread(*it)) call_local(*it, WM_NCDESTROY, 0, 0);
    Process& p = process();
    std::lock_guard g(p.lock);
    for (HWND h : destroyed) p.windows.erase(from_hwnd(h));
    return TRUE;
}

// WM_SHOWWINDOW is sent only to a window of this thread and only when visibility changes, so
// SW_SHOW on a window already visible sends none; the desktop performs the command either way.
BOOL ShowWindow(HWND hwnd, int cmd) {
    bool show = cmd != SW_HIDE;
    if (is_this_thread(hwnd)) {
        auto f = window_facts(hwnd);
        if (f && ((f->style & WS_VISIBLE) != 0) != show) call_local(hwnd, WM_SHOWWINDOW, show, 0);
    }
    wire::Writer w(wire::Op::ShowWindow);
    w.u32(from_hwnd(hwnd)).i32(cmd);
    Answer a = request(w, Wait::Serving);
    return a.ok() ? static_cast<BOOL>(a.reader().u32()) : FALSE;
}


BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    wire::Writer w(wire::Op::SetWindowPos);
    w.u32(from_hwnd(hwnd)).u32(from_hwnd(after)).i32(x).i32(y).i32(cx).i32(cy).u32(flags);
    return request(w, Wait::Serving).ok() ? TRUE : FALSE;
}

// The repaint argument is ignored; the z-order and activation stay as they are.
BOOL MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL BringWindowToTop(HWND hwnd) {
    return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HWND GetWindow(HWND hwnd, UINT cmd) { return related(hwnd, cmd); }
HWND GetParent(HWND hwnd) { return related(hwnd, static_cast<uint32_t>(wire::Relation::Parent)); }
// Found through the Desktop relation of any window the desktop returns. It is cached after the
// first success and looked up again while it is still null.
HWND GetDesktopWindow(void) {
    static HWND desktop = nullptr;
    if (!desktop) {
        wire::Writer w(wire::Op::FindWindow);
        w.u32(0).u32(0).u32(0).str("").str("").u32(0);
        HWND any = hwnd_answer(w);
        if (any) desktop = related(any, static_cast<uint32_t>(wire::Relation::Desktop));
    }
    return desktop;
}

HWND SetParent(HWND, HWND) {
    SetLastError(ERROR_ACCESS_DENIED);  // re-parenting is not part of this desktop
    return nullptr;
}

// Walks up through WS_CHILD windows only, at most 256 steps. A button in a dialog gives TRUE for
// the dialog; a window without WS_CHILD gives FALSE at once.
BOOL IsChild(HWND parent, HWND hwnd) {
    for (int depth = 0; depth < 256 && hwnd; ++depth) {
        auto f = window_facts(hwnd);
        if (!f || !(f->style & WS_CHILD)) return FALSE;
        hwnd = to_hwnd(f->parent);
        if (hwnd == parent) return TRUE;
    }
    return FALSE;
}

// A null class or title leaves its flag clear and matches any. An empty but non-null title still
// sets kFindByTitle.
HWND FindWindowEx(HWND parent, HWND after, LPCSTR class_name, LPCSTR title) {
    wire::Writer w(wire::Op::FindWindow);
    uint32_t flags = (is_name(class_name) ? wire::kFindByClass : 0) | (title ? wire::kFindByTitle : 0);
    w.u32(from_hwnd(parent)).u32(from_hwnd(after)).u32(flags);
    w.str(is_name(class_name) ? class_name : "").str(title ? title : "").u32(0);
    return hwnd_answer(w);
}

HWND FindWindow(LPCSTR class_name, LPCSTR title) { return FindWindowEx(nullptr, nullptr, class_name, title); }

// The whole list is read before any callback runs, so windows made or destroyed by proc do not
// change the walk. The first FALSE from proc ends it with FALSE, and a null proc returns FALSE.
static BOOL enumerate(HWND parent, wire::ListDepth depth, WNDENUMPROC proc, LPARAM lp) {
    wire::Writer w(wire::Op::ListWindows);
    w.u32(from_hwnd(parent)).u32(static_cast<uint32_t>(depth));
    Answer a = request(w);
    if (!a.ok() || !proc) return FALSE;
    auto r = a.reader();
    uint32_t n = r.u32();
    std::vector<HWND> list;
    for (uint32_t i = 0; i < n && r.ok(); ++i) list.push_back(to_hwnd(r.u32()));
    for (HWND h : list)
        if (!proc(h, lp)) return FALSE;
    return TRUE;
}

// Children of no window are the top-level windows. EnumChildWindows with a null parent falls back
// to these.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp) { return enumerate(nullptr, wire::ListDepth::Children, proc, lp); }
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp) {
    return parent ? enumerate(parent, wire::ListDepth::Descendants, proc, lp) : EnumWindows(proc, lp);
}

BOOL IsWindow(HWND hwnd) { return hwnd && window_facts(hwnd).has_value(); }
BOOL IsWindowVisible(HWND hwnd) {
    auto f = window_facts(hwnd);
    return f && f->visible;
}
BOOL IsWindowEnabled(HWND hwnd) {
    auto f = window_facts(hwnd);
    return f && !(f->style & WS_DISABLED);
}
BOOL IsIconic(HWND hwnd) {
    auto f = window_facts(hwnd);
    return f && (f->style & WS_MINIMIZE);
}
BOOL IsZoomed(HWND hwnd) {
    auto f = window_facts(hwnd);
    return f && (f->style & WS_MAXIMIZE);
}

// Returns the desktop's answer about the previous state. Disabling the focused window clears the
// focus.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    wire::Writer w(wire::Op::EnableWindow);
    w.u32(from_hwnd(hwnd)).u32(enable ? 1 : 0);
    Answer a = request(w, Wait::Serving);
    if (!a.ok()) return FALSE;
    BOOL was_disabled = static_cast<BOOL>(a.reader().u32());
    // A window that loses its enabled state also loses the focus.
    if (!enable && GetFocus() == hwnd) SetFocus(nullptr);
    return was_disabled;
}

// Non-negative offsets into the extra bytes, the procedure, user data and instance are read from
// this process's own record. With 16 extra bytes and an 8-byte LONG_PTR, index 8 reads bytes
// 8..15, while index 12 fails because 12 + 8 > 16.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
    if (index >= 0 || index == GWLP_WNDPROC || index == GWLP_USERDATA || index == GWLP_HINSTANCE) {
        Process& p = process();
        std::lock_guard g(p.lock);
        LocalWindow* lw = local_window_locked(hwnd);
        if (!lw) {
            // Another process's window has no local record, so its instance comes from the
            // desktop's facts. The goto leaves the lock's scope, releasing it before window_facts.
            if (index == GWLP_HINSTANCE) goto facts;
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (index == GWLP_WNDPROC) return reinterpret_cast<LONG_PTR>(lw->proc);
        if (index == GWLP_USERDATA) return lw->user_data;
        if (index == GWLP_HINSTANCE) return reinterpret_cast<LONG_PTR>(lw->instance);
        if (static_cast<size_t>(index) + sizeof(LONG_PTR) > lw->extra.size()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        LONG_PTR v;
        std::memcpy(&v, lw->extra.data() + index, sizeof v);
        return v;
    }
facts:
    auto f = window_facts(hwnd);
    if (!f) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE: return static_cast<LONG>(f->style);
    case GWL_EXSTYLE: return static_cast<LONG>(f->exstyle);
    case GWL_ID: return static_cast<LONG>(f->id);
    // A child reports its parent and a top-level window its owner.
    case GWL_HWNDPARENT: return static_cast<LONG_PTR>((f->style & WS_CHILD) ? f->parent : f->owner);
    case GWLP_HINSTANCE: return static_cast<LONG_PTR>(f->instance);
    default: return 0;
    }
}

// Procedure, user data and extra bytes can be changed only on this process's windows; any other
// index goes to the desktop, which answers with the old value.
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
    if (index >= 0 || index == GWLP_WNDPROC || index == GWLP_USERDATA) {
        Process& p = process();
        std::lock_guard g(p.lock);
        LocalWindow* lw = local_window_locked(hwnd);
        if (!lw) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        LONG_PTR old;
        if (index == GWLP_WNDPROC) {
            old = reinterpret_cast<LONG_PTR>(lw->proc);
            lw->proc = reinterpret_cast<WNDPROC>(value);
        } else if (index == GWLP_USERDATA) {
            old = lw->user_data;
            lw->user_data = value;
        } else {
            if (static_cast<size_t>(index) + sizeof(LONG_PTR) > lw->extra.size()) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            std::memcpy(&old, lw->extra.data() + index, sizeof old);
            std::memcpy(lw->extra.data() + index, &value, sizeof value);
        }
        return old;
    }
    wire::Writer w(wire::Op::SetWindowLong);
    w.u32(from_hwnd(hwnd)).i32(index).i64(value);
    Answer a = request(w);
    if (!a.ok()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<LONG_PTR>(a.reader().i64());
}

// The value is cut to LONG, so a pointer-sized value loses its high half.
LONG GetWindowLong(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtr(hwnd, index)); }
LONG SetWindowLong(HWND hwnd, int index, LONG value) {
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}

// A null procedure gives 0 without calling anything.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return proc ? proc(hwnd, msg, wp, lp) : 0;
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLong(hwnd, GWL_ID)); }

HWND GetDlgItem(HWND dialog, int id) {
    wire::Writer w(wire::Op::FindWindow);
    w.u32(from_hwnd(dialog)).u32(0).u32(wire::kFindById).str("").str("").u32(static_cast<uint32_t>(id));
    // A null dialog gives null; the request built above is not sent.
    if (!dialog) return nullptr;
    return hwnd_answer(w);
}

// A window for which is_local holds answers through WM_GETTEXT from its own procedure. Any other
// window answers from the desktop's copy of its text, cut to max-1 characters.
int GetWindowText(HWND hwnd, LPSTR out, int max) {
    if (!out || max <= 0) return 0;
    if (is_local(hwnd)) return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(out)));
    auto f = window_facts(hwnd);
    if (!f) {
        out[0] = 0;
        return 0;
    }
    int n = std::min<int>(static_cast<int>(f->text.size()), max - 1);
    std::memcpy(out, f->text.data(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

int GetWindowTextLength(HWND hwnd) {
    if (is_local(hwnd)) return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
    auto f = window_facts(hwnd);
    return f ? static_cast<int>(f->text.size()) : 0;
}

BOOL SetWindowText(HWND hwnd, LPCSTR text) {
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    auto f = window_facts(hwnd);
    if (!f || !rect) return FALSE;
    *rect = f->rect;
    return TRUE;
}

// The client rectangle is held in screen coordinates, so this returns only its size: client 100,50
// to 400,250 gives 0,0,300,200.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    auto f = window_facts(hwnd);
    if (!f || !rect) return FALSE;
    *rect = {0, 0, f->client.right - f->client.left, f->client.bottom - f->client.top};
    return TRUE;
}

// Both conversions shift by the client area's top-left corner in screen coordinates, so they fail
// on an unknown window.
BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
    auto f = window_facts(hwnd);
    if (!f || !pt) return FALSE;
    pt->x += f->client.left;
    pt->y += f->client.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
    auto f = window_facts(hwnd);
    if (!f || !pt) return FALSE;
    pt->x -= f->client.left;
    pt->y -= f->client.top;
    return TRUE;
}

HWND WindowFromPoint(POINT pt) {
    wire::Writer w(wire::Op::WindowFromPoint);
    w.i32(pt.x).i32(pt.y).u32(0).u32(0);
    return hwnd_answer(w);
}

// pt is in the parent's client coordinates and is turned into a screen point before the desktop is
// asked.
HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    POINT screen = pt;
    if (!ClientToScreen(parent, &screen)) return nullptr;
    wire::Writer w(wire::Op::WindowFromPoint);
    w.i32(screen.x).i32(screen.y).u32(from_hwnd(parent)).u32(0);
    return hwnd_answer(w);
}

// Read from the desktop's info page once the link exists; an index outside the table gives 0, as a
// missing page does.
int GetSystemMetrics(int index) {
    if (!link()) return 0;
    const auto* info = process().info;
    if (!info || index < 0 || index >= wire::kMetricCount) return 0;
    return info->metrics[index];
}

DWORD GetSysColor(int index) {
    if (!link()) return 0;
    const auto* info = process().info;
    if (!info || index < 0 || index >= wire::kColorCount) return 0;
    return info->colors[index];
}

// Returns the thread ID, or 0 for an unknown window; pid is filled only when given.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD pid) {
    auto f = window_facts(hwnd);
    if (!f) return 0;
    if (pid) *pid = static_cast<DWORD>(f->pid);
    return static_cast<DWORD>(f->tid);
}

}  // extern "C"
