// Requests on classes and windows: creation and destruction, fields, texts, geometry, showing, enabling, relations and searches.
#include "platform/win/server/request.h"

#include <windows.h>

#include <algorithm>
#include <strings.h>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

namespace {
// Far beyond any screen, yet small enough that sums of a few of them stay in range.
int32_t clamp_coordinate(int32_t v) { return std::clamp(v, -1000000, 1000000); }
// Sizes are never negative, so a right or bottom edge never lies left of or above its origin.
int32_t clamp_size(int32_t v) { return std::clamp(v, 0, 1000000); }
// Class names match case-insensitively, so "Button" and "BUTTON" name the same class.
bool same_class(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}
}  // namespace

// Each handler reads all its fields, checks done() and only then looks up or changes windows.
struct WindowRequests : Request {
    void register_class() {
        std::string name = r.str(256);
        uint32_t style = r.u32();
        if (!r.done() || name.empty()) return bad();
        // Classes are per process. The scan is linear because the map key compares names exactly
        // while registration must match them case-insensitively; a second "EDIT" in the same
        // process gets Exists.
        for (auto& [key, s] : d.classes_)
            if (key.first == c.pid && same_class(key.second, name)) return status(Status::Exists);
        // The name is stored as given; later lookups find it case-insensitively.
        d.classes_[{c.pid, name}] = style;
        ok();
    }

    void unregister_class() {
        std::string name = r.str(256);
        if (!r.done()) return bad();
        // Only the calling process's class matching case-insensitively is removed; other
        // processes' classes of that name remain.
        for (auto it = d.classes_.begin(); it != d.classes_.end(); ++it) {
            if (it->first.first == c.pid && same_class(it->first.second, name)) {
                d.classes_.erase(it);
                return ok();
            }
        }
        status(Status::NotFound);
    }

    void create_window() {
        Window w;
        w.class_name = r.str(256);
        w.text = r.str();
        w.class_style = r.u32();
        w.style = r.u32();
        w.exstyle = r.u32();
        int32_t x = r.i32(), y = r.i32(), cx = r.i32(), cy = r.i32();
        // Coordinates from the wire are bounded, so no sum of them can overflow.
        if (x != CW_USEDEFAULT) x = clamp_coordinate(x), y = clamp_coordinate(y);
        // Likewise cy is replaced below whenever cx is CW_USEDEFAULT.
        if (cx != CW_USEDEFAULT) cx = clamp_size(cx), cy = clamp_size(cy);
        Hwnd parent = r.u32();
        Hwnd owner = r.u32();
        w.id = r.u32();
        w.has_menu = r.u32() != 0;
        w.instance = r.u64();
        // Validation comes after every field is read, so a request missing a trailing field is
        // rejected as a whole.
        if (!r.done() || w.class_name.empty()) return bad();
        bool child = (w.style & WS_CHILD) != 0;
        if (child) {
            // A child needs an existing parent, and the desktop cannot be one; children never
            // carry a menu.
            if (!d.window(parent) || parent == d.desktop_window_) return status(Status::NoWindow);
            w.parent = parent;
            w.has_menu = false;
        } else {
            w.parent = d.desktop_window_;
            // A combo box's drop-down list is owned by the combo box itself, so that GetParent
            // of the list names the combo box; every other owner is a top-level window.
            if (owner && d.window(owner)) w.owner = w.class_name == "ComboLBox" ? owner : d.top_level_of(owner);
            // An overlapped window always has a caption.
            if (!(w.style & WS_POPUP)) w.style |= WS_CAPTION | WS_CLIPSIBLINGS;
        }
        int screen_w = d.options_.screen_width, screen_h = d.options_.screen_height;
        if (child) {
            // A child's rect is in screen coordinates, offset from its parent's client box. For
            // example, client origin (10,30) with x=5, y=5, cx=100, cy=50 gives (15,35,115,85).
            Box origin = d.client_box(*d.window(parent));
            if (x == CW_USEDEFAULT) x = 0, y = 0;
            if (cx == CW_USEDEFAULT) cx = 0, cy = 0;
            w.rect = {origin.left + x, origin.top + y, origin.left + x + cx, origin.top + y + cy};
        } else {
            if (x == CW_USEDEFAULT) {
                // A fixed cascade, so that default placement is the same on every run.
                int step = static_cast<int>(d.top_levels().size() % 8);
                x = 20 + step * 24;
                y = 20 + step * 24;
            }
            if (cx == CW_USEDEFAULT) {
                // The default size is three quarters of the screen; for example, 1024 x 768 gives
                // 768 x 576.
                cx = screen_w * 3 / 4;
                cy = screen_h * 3 / 4;
            }
            w.rect = {x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
        }
        // These keep right >= left and bottom >= top for every path above; the clamps keep the
        // sums in int range.
        w.rect.right = std::max(w.rect.right, w.rect.left);
        w.rect.bottom = std::max(w.rect.bottom, w.rect.top);
        // The creating connection is recorded; destroy_window accepts only that connection.
        w.thread = conn;
        w.pid = c.pid;
        w.tid = c.tid;
        // operator[] makes a zero count for a process's first window.
        uint32_t& owned_by_process = d.windows_per_process_[c.pid];
        // The quota is checked before a handle is taken, and the count rises only after a handle
        // is had, so a refused creation uses none of it.
        if (owned_by_process >= kWindowQuota) return status(Status::Quota);
        w.handle = d.allocate_handle();
        if (!w.handle) return status(Status::Refused);
        owned_by_process++;
        Hwnd h = w.handle;
        Hwnd parent_handle = w.parent;
        // w is moved into the map here, which is why its handle and parent were copied out first.
        d.windows_.emplace(h, std::move(w));
        // A new top-level window goes on top (below topmost ones unless it is one); a child
        // goes below its siblings, so creation order is tab order.
        d.window(parent_handle)->children.push_back(h);
        // Restacking happens after the handle joins its parent's children, since restack works on
        // the stored window.
        d.restack(h, child ? Stack::Bottom : Stack::Top);
        // tree_generation rises on every creation and destruction, so a reader of info_ can tell
        // that the tree changed.
        if (d.info_) d.info_->tree_generation++;
        Writer out = ok_reply(seq);
        // The reply reads the stored window, so it reports the rect as finally placed.
        Window* nw = d.window(h);
        out.u32(h).i32(nw->rect.left).i32(nw->rect.top).i32(nw->rect.right).i32(nw->rect.bottom);
        send(out);
    }

    void destroy_window() {
        Hwnd h = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        // Only the connection that created a window may destroy it.
        if (w->thread != conn) return status(Status::Refused);
        Hwnd top = d.top_level_of(h);
        // was_active holds only when h is itself a top-level window and the foreground window lies
        // within it.
        bool was_active = d.foreground_ && d.top_level_of(d.foreground_) == top && top == h;
        // The next active window is chosen while the leaving one still names its owner.
        std::vector<Hwnd> candidates = d.activation_candidates(h);
        Destroyed destroyed;
        d.destroy_subtree(h, destroyed);
        d.tell_threads(destroyed, conn);
        if (d.info_) d.info_->tree_generation++;
        // The reply captures everything by value because it may run only after activation
        // completes. It lists the destroyed windows of this connection.
        auto finish = [&d = d, mine = destroyed.by_thread[conn], conn = conn, seq = seq] {
            Writer out = ok_reply(seq);
            out.u32(static_cast<uint32_t>(mine.size()));
            for (Hwnd x : mine) out.u32(x);
            d.send_to(conn, out);
        };
        // When the leaving window was active, or the foreground window is gone, the reply waits
        // for activation of a candidate; otherwise it goes out at once.
        if (was_active || !d.window(d.foreground_))
            d.activate_first(candidates, h, finish);
        else
            finish();
    }

    void window_info() {
        Hwnd h = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w) return status(Status::NoWindow);
        Box client = d.client_box(*w);
        Writer out = ok_reply(seq);
        out.str(w->class_name).str(w->text).u32(w->class_style).u32(w->style).u32(w->exstyle);
        // Top-level windows report parent 0 rather than the desktop handle.
        out.u32(w->id).u32(w->parent == d.desktop_window_ ? 0 : w->parent).u32(w->owner);
        out.i32(w->rect.left).i32(w->rect.top).i32(w->rect.right).i32(w->rect.bottom);
        out.i32(client.left).i32(client.top).i32(client.right).i32(client.bottom);
        out.i32(w->pid).i32(w->tid).u32(w->has_menu).u64(w->instance);
        // Visibility comes from is_visible, not from this window's WS_VISIBLE bit alone.
        out.u32(d.is_visible(h));
        send(out);
    }

    void set_window_text() {
        Hwnd h = r.u32();
        std::string text = r.str();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w) return status(Status::NoWindow);
        w->text = std::move(text);
        ok();
    }

    void set_window_long() {
        Hwnd h = r.u32();
        int32_t index = r.i32();
        int64_t value = r.i64();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        // The desktop window's fields cannot be changed.
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        int64_t old = 0;
        switch (index) {
        // The new style is stored as given, with no notification and no change of parent.
        case GWL_STYLE: old = w->style; w->style = static_cast<uint32_t>(value); break;
        case GWL_EXSTYLE: old = w->exstyle; w->exstyle = static_cast<uint32_t>(value); break;
        case GWL_ID: old = w->id; w->id = static_cast<uint32_t>(value); break;
        case GWL_HWNDPARENT: {
            old = w->owner;
            Hwnd owner = static_cast<Hwnd>(value);
            // GWL_HWNDPARENT sets the owner, not the parent. A non-zero value must name a window,
            // is stored as its top-level window, and 0 clears the owner.
            if (owner && !d.window(owner)) return status(Status::NoWindow);
            w->owner = owner ? d.top_level_of(owner) : 0;
            break;
        }
        // Any other index is refused with nothing changed.
        default: return status(Status::Refused);
        }
        Writer out = ok_reply(seq);
        // The reply carries the previous value.
        out.i64(old);
        send(out);
    }

    void set_window_pos() {
        Hwnd h = r.u32();
        Hwnd after = r.u32();
        // Every value is clamped, even those that the flags tell the request to ignore.
        int32_t x = clamp_coordinate(r.i32()), y = clamp_coordinate(r.i32());
        int32_t cx = clamp_size(r.i32()), cy = clamp_size(r.i32());
        uint32_t flags = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        Box old = w->rect;
        Box origin{};
        // A child's x and y are relative to its parent's client box; a top-level window's are
        // screen coordinates.
        if (w->parent != d.desktop_window_) origin = d.client_box(*d.window(w->parent));
        Box rect = old;
        if (!(flags & SWP_NOMOVE)) {
            rect.left = origin.left + x;
            rect.top = origin.top + y;
            // A move keeps the size. For example, old (10,10,110,60) moved to x=50, y=20 gives
            // (50,20,150,70).
            rect.right = rect.left + old.width();
            rect.bottom = rect.top + old.height();
        }
        if (!(flags & SWP_NOSIZE)) {
            // The size is applied after the move, so it counts from the new left and top.
            rect.right = rect.left + std::max(cx, 0);
            rect.bottom = rect.top + std::max(cy, 0);
        }
        int dx = rect.left - old.left, dy = rect.top - old.top;
        w->rect = rect;
        // Descendants shift by the same delta, so they keep their place within the window.
        if (dx || dy) d.move_descendants(h, dx, dy);
        if (!(flags & SWP_NOZORDER)) {
            if (after == wire::kInsertBottom) {
                d.restack(h, Stack::Bottom);
            } else if (after == wire::kInsertTop || after == wire::kInsertTopmost) {
                if (after == wire::kInsertTopmost) w->exstyle |= WS_EX_TOPMOST;
                d.restack(h, Stack::Top);
            } else if (after == wire::kInsertNoTopmost) {
                // HWND_NOTOPMOST only clears the flag and leaves the window's place in the stack
                // unchanged.
                w->exstyle &= ~static_cast<uint32_t>(WS_EX_TOPMOST);
            } else if (Window* a = d.window(after); a && a->parent == w->parent) {
                d.restack(h, Stack::After, after);
            }
        }
        // Showing and hiding here change only the style, with no activation.
        if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW) w->style &= ~static_cast<uint32_t>(WS_VISIBLE);
        notify_geometry(h, old);
        ok();
    }

    // WM_MOVE and WM_SIZE reach the owner as notifications, with client coordinates
    // relative to the parent's client area and the new client size.
    void notify_geometry(Hwnd h, Box old) {
        Window* w = d.window(h);
        if (!w) return;
        Box client = d.client_box(*w);
        Box origin{};
        if (w->parent != d.desktop_window_) origin = d.client_box(*d.window(w->parent));
        if (old.left != w->rect.left || old.top != w->rect.top)
            d.notify_message(h, WM_MOVE, 0,
                             MAKELPARAM(client.left - origin.left, client.top - origin.top));
        if (old.width() != w->rect.width() || old.height() != w->rect.height()) {
            // wParam follows WM_SIZE's values: 2 when maximized, 1 when minimized, 0 otherwise.
            uint32_t kind = (w->style & WS_MAXIMIZE) ? 2 : (w->style & WS_MINIMIZE) ? 1 : 0;
            d.notify_message(h, WM_SIZE, kind, MAKELPARAM(client.width(), client.height()));
        }
    }

    void show_window() {
        Hwnd h = r.u32();
        int32_t cmd = r.i32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        // The reply reports visibility as it was before the command.
        bool was_visible = (w->style & WS_VISIBLE) != 0;
        bool top = w->parent == d.desktop_window_;
        Box old = w->rect;
        bool activate = false, hide = false;
        switch (cmd) {
        case SW_HIDE: hide = true; break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            // The minimize commands show the window but never set activate.
            w->style |= WS_VISIBLE | WS_MINIMIZE;
            w->style &= ~static_cast<uint32_t>(WS_MAXIMIZE);
            break;
        case SW_SHOWMAXIMIZED:
            w->style |= WS_VISIBLE | WS_MAXIMIZE;
            w->style &= ~static_cast<uint32_t>(WS_MINIMIZE);
            // Maximizing fills the screen only for a top-level window; a child keeps its rect.
            if (top) w->rect = {0, 0, d.options_.screen_width, d.options_.screen_height};
            activate = true;
            break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            w->style |= WS_VISIBLE;
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            w->style &= ~static_cast<uint32_t>(WS_MINIMIZE | WS_MAXIMIZE);
            [[fallthrough]];
        // Any command not named above, SW_SHOW for example, shows and activates.
        default:
            w->style |= WS_VISIBLE;
            activate = true;
            break;
        }
        if (hide) w->style &= ~static_cast<uint32_t>(WS_VISIBLE);
        notify_geometry(h, old);
        Writer out = ok_reply(seq);
        out.u32(was_visible);
        // out is copied into the lambda, so the reply can be sent after an activation finishes.
        auto done = [&d = d, conn = conn, out]() mutable { d.send_to(conn, out); };
        // The window counts as foreground when it is the foreground window or contains it.
        bool is_foreground = d.foreground_ == h || (d.foreground_ && d.top_level_of(d.foreground_) == h);
        // Hiding the foreground top-level window passes activation on before the reply goes out.
        if (top && hide && is_foreground) return d.activate_next(h, done);
        // Of the minimize commands, only SW_MINIMIZE moves activation away from the window.
        if (top && (cmd == SW_MINIMIZE) && is_foreground) return d.activate_next(h, done);
        if (top && activate && d.eligible_for_activation(h)) return d.activate(h, done);
        done();
    }

    void enable_window() {
        Hwnd h = r.u32();
        uint32_t enable = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        bool was_disabled = (w->style & WS_DISABLED) != 0;
        if (enable)
            w->style &= ~static_cast<uint32_t>(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
        // WM_ENABLE is sent only when the state actually changes, for example when a disabled
        // window is enabled.
        if (was_disabled == static_cast<bool>(enable)) d.notify_message(h, WM_ENABLE, enable ? 1 : 0, 0);
        // The reply is the previous disabled state.
        reply_value(was_disabled);
    }

    void get_related() {
        Hwnd h = r.u32();
        uint32_t cmd = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w) return status(Status::NoWindow);
        Hwnd result = 0;
        switch (cmd) {
        case static_cast<uint32_t>(wire::Relation::Parent):
            // For a child this is its parent; for a top-level window it is the owner, 0 when
            // unowned.
            result = (w->style & WS_CHILD) ? w->parent : w->owner;
            break;
        case static_cast<uint32_t>(wire::Relation::TopLevel): result = d.top_level_of(h); break;
        case static_cast<uint32_t>(wire::Relation::Desktop): result = d.desktop_window_; break;
        default: result = d.related(h, cmd); break;
        }
        reply_value(result);
    }

    void find_window() {
        Hwnd parent = r.u32();
        Hwnd after = r.u32();
        uint32_t flags = r.u32();
        std::string cls = r.str(256);
        std::string title = r.str();
        uint32_t id = r.u32();
        if (!r.done()) return bad();
        // Parent 0 searches the top-level windows.
        if (!parent) parent = d.desktop_window_;
        Window* p = d.window(parent);
        if (!p) return status(Status::NoWindow);
        // Matching starts after `after`. If `after` is not a child of the parent, passed never
        // becomes true and the result is 0.
        bool passed = after == 0;
        Hwnd found = 0;
        for (Hwnd ch : p->children) {
            if (!passed) {
                passed = ch == after;
                continue;
            }
            Window* w = d.window(ch);
            if (!w) continue;
            // The flags combine; with none set, the first child after `after` matches.
            if ((flags & wire::kFindByClass) && !same_class(w->class_name, cls)) continue;
            // Titles compare exactly, case included.
            if ((flags & wire::kFindByTitle) && w->text != title) continue;
            if ((flags & wire::kFindById) && w->id != id) continue;
            found = ch;
            break;
        }
        reply_value(found);
    }

    void list_windows() {
        Hwnd parent = r.u32();
        uint32_t mode = r.u32();
        if (!r.done()) return bad();
        if (!parent) parent = d.desktop_window_;
        if (!d.window(parent)) return status(Status::NoWindow);
        std::vector<Hwnd> list;
        // Descendants mode lists the whole subtree; any other mode lists only direct children.
        collect(parent, mode == static_cast<uint32_t>(wire::ListDepth::Descendants), list);
        Writer out = ok_reply(seq);
        out.u32(static_cast<uint32_t>(list.size()));
        for (Hwnd h : list) out.u32(h);
        send(out);
    }

    void collect(Hwnd parent, bool deep, std::vector<Hwnd>& list) {
        Window* p = d.window(parent);
        if (!p) return;
        for (Hwnd ch : p->children) {
            // The list is depth-first, each child before its own descendants, and stops after
            // 16000 entries.
            if (list.size() >= 16000) return;  // stays within one frame
            list.push_back(ch);
            if (deep) collect(ch, deep, list);
        }
    }

    void window_from_point() {
        int32_t x = r.i32(), y = r.i32();
        Hwnd parent = r.u32();
        uint32_t flags = r.u32();
        if (!r.done()) return bad();
        Hwnd found = 0;
        if (!parent) {
            found = d.window_at(d.desktop_window_, x, y, true, true);
        } else {
            Window* p = d.window(parent);
            if (!p) return status(Status::NoWindow);
            // The direct child at the point, hidden and disabled ones included unless told.
            for (Hwnd ch : p->children) {
                Window* w = d.window(ch);
                // The first child in the children list whose rect contains the point wins; rects
                // are in screen coordinates.
                if (!w || !w->rect.contains(x, y)) continue;
                if ((flags & wire::kSkipHidden) && !(w->style & WS_VISIBLE)) continue;
                if ((flags & wire::kSkipDisabled) && (w->style & WS_DISABLED)) continue;
                found = ch;
                break;
            }
            // The parent itself is the answer when the point is in its rect but in no child;
            // otherwise the result is 0.
            if (!found && p->rect.contains(x, y)) found = parent;
        }
        reply_value(found);
    }
};

void add_window_requests(RequestTable& table) {
    table.add(Op::RegisterClass, [](Request& q) { WindowRequests{q}.register_class(); });
    table.add(Op::UnregisterClass, [](Request& q) { WindowRequests{q}.unregister_class(); });
    table.add(Op::CreateWindow, [](Request& q) { WindowRequests{q}.create_window(); });
    table.add(Op::DestroyWindow, [](Request& q) { WindowRequests{q}.destroy_window(); });
    table.add(Op::WindowInfo, [](Request& q) { WindowRequests{q}.window_info(); });
    table.add(Op::SetWindowText, [](Request& q) { WindowRequests{q}.set_window_text(); });
    table.add(Op::SetWindowLong, [](Request& q) { WindowRequests{q}.set_window_long(); });
    table.add(Op::SetWindowPos, [](Request& q) { WindowRequests{q}.set_window_pos(); });
    table.add(Op::ShowWindow, [](Request& q) { WindowRequests{q}.show_window(); });
    table.add(Op::EnableWindow, [](Request& q) { WindowRequests{q}.enable_window(); });
    table.add(Op::GetRelated, [](Request& q) { WindowRequests{q}.get_related(); });
    table.add(Op::FindWindow, [](Request& q) { WindowRequests{q}.find_window(); });
    table.add(Op::ListWindows, [](Request& q) { WindowRequests{q}.list_windows(); });
    table.add(Op::WindowFromPoint, [](Request& q) { WindowRequests{q}.window_from_point(); });
}

}  // namespace w32::server
