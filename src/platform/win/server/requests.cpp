// Requests from clients: one handler per frame type. Each reads its fields through the
// bounds-checked reader and answers BadFrame when they do not add up exactly; handles are
// checked against the tree before use, so a forged or stale handle is only ever NoWindow.
#include "platform/win/server/desktop.h"

#include "platform/win/common/nc_geometry.h"
#include "platform/win/server/input.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace w32::server {

using wire::Op;
using wire::Reader;
using wire::Status;
using wire::Writer;

// Builds the frame style from the window's own style, extended style and menu flag, and lets
// nc_layout cut the client area out of w.rect with the desktop's metrics. The result is in the
// same coordinates as w.rect, which every caller here treats as screen coordinates.
Box Desktop::client_box(const Window& w) {
    FrameStyle frame{w.style, w.exstyle, w.has_menu};
    Rect client = nc_layout(frame, w.rect, metrics_).client;
    return client;
}

namespace {
// Starts a Reply frame that echoes the request's sequence number, with Ok as its first 32-bit
// field; callers append their answer's fields after it.
Writer ok_reply(uint32_t seq) {
    Writer w(Op::Reply, 0, seq);
    w.u32(static_cast<uint32_t>(Status::Ok));
    return w;
}
// Far beyond any screen, yet small enough that sums of a few of them stay in range.
int32_t clamp_coordinate(int32_t v) { return std::clamp(v, -1000000, 1000000); }
// Sizes are never negative. With both bounds at one million, a coordinate plus a size is at most
// 2,000,000 (x 1000000, cx 1000000, right 2000000), well inside int32_t.
int32_t clamp_size(int32_t v) { return std::clamp(v, 0, 1000000); }
// Class names match without regard to case, so "Edit" and "EDIT" name the same class.
bool same_class(const std::string& a, const std::string& b) {
    return ::strcasecmp(a.c_str(), b.c_str()) == 0;
}
}  // namespace

// The context of one client frame: the desktop, the sender's id and connection, the frame's
// sequence number to echo in the answer, and a reader placed after the header. handle_frame builds
// it on the stack for a single frame. Answers sent later, from a callback, therefore capture
// copies of conn and seq and a reference to the desktop, never this object.
struct Requests {
    Desktop& d;
    ConnId conn;
    Connection& c;
    uint32_t seq;
    Reader& r;

    void bad() { d.reply(conn, seq, Status::BadFrame); }
    void status(Status s) { d.reply(conn, seq, s); }
    void ok() { d.reply(conn, seq, Status::Ok); }
    void send(Writer& w) { d.send_to(conn, w); }
    void send(Writer& w, std::vector<wire::UniqueFd> fds) { d.send_to(conn, w, std::move(fds)); }
    // Null both for an unknown handle and for a window that another connection created.
    Window* own_window(Hwnd h) {
        Window* w = d.window(h);
        return w && w->thread == conn ? w : nullptr;
    }

    // Must be the connection's first frame. It reads role, thread id and executable name. When the
    // desktop has its info memory, the Ok answer carries a descriptor for it.
    void hello() {
        auto role = r.u32();
        int32_t tid = r.i32();
        std::string exe = r.str();
        // Every field must be consumed exactly, the role must be 0, 1 or 2, and a second Hello on
        // a greeted connection is BadFrame.
        if (!r.done() || role > 2 || c.greeted) return bad();
        c.role = static_cast<wire::Role>(role);
        c.tid = tid;
        c.greeted = true;
        Writer w = ok_reply(seq);
        std::vector<wire::UniqueFd> fds;
        // A duplicate is sent, so the desktop keeps its own descriptor open for later clients.
        if (d.info_memory_) fds.emplace_back(::dup(d.info_memory_.get()));
        send(w, std::move(fds));
    }

    // Classes are keyed by process id and name, so two processes may register the same name.
    // Within one process, a second registration whose name differs only in case is answered
    // Exists.
    void register_class() {
        std::string name = r.str(256);
        uint32_t style = r.u32();
        if (!r.done() || name.empty()) return bad();
        // A linear scan rather than a map lookup, because the map compares names exactly while
        // duplicates are judged without regard to case.
        for (auto& [key, s] : d.classes_)
            if (key.first == c.pid && same_class(key.second, name)) return status(Status::Exists);
        // Stored with the spelling the client sent; the lookups above and in unregister_class
        // ignore case.
        d.classes_[{c.pid, name}] = style;
        ok();
    }

    // Removes the caller's process entry whose name matches without regard to case, or answers
    // NotFound.
    void unregister_class() {
        std::string name = r.str(256);
        if (!r.done()) return bad();
        // The function returns right after erase, so the invalidated iterator is never advanced.
        for (auto it = d.classes_.begin(); it != d.classes_.end(); ++it) {
            if (it->first.first == c.pid && same_class(it->first.second, name)) {
                d.classes_.erase(it);
                return ok();
            }
        }
        status(Status::NotFound);
    }

    // Fields are read in wire order: class, text, class style, style, extended style, x, y, cx,
    // cy, parent, owner, id, menu flag, instance. The window is placed, checked against the
    // process quota, given a handle, linked under its parent and raised if top-level. The answer
    // carries its handle and final rectangle.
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
        // CW_USEDEFAULT is checked before clamping because it lies far outside the clamp range. y
        // follows x and cy follows cx: when x is the default, y stays unclamped but is overwritten
        // below.
        if (cx != CW_USEDEFAULT) cx = clamp_size(cx), cy = clamp_size(cy);
        Hwnd parent = r.u32();
        Hwnd owner = r.u32();
        w.id = r.u32();
        w.has_menu = r.u32() != 0;
        w.instance = r.u64();
        if (!r.done() || w.class_name.empty()) return bad();
        // WS_CHILD alone decides between a child and a top-level window; WS_POPUP only affects the
        // caption added below.
        bool child = (w.style & WS_CHILD) != 0;
        if (child) {
            // A child needs an existing parent other than the desktop; otherwise NoWindow. A child
            // never keeps a menu.
            if (!d.window(parent) || parent == d.desktop_window_) return status(Status::NoWindow);
            w.parent = parent;
            w.has_menu = false;
        } else {
            // Every top-level window hangs under the desktop. An owner is recorded only if the
            // handle exists, and then as its top-level ancestor, so ownership always links
            // top-level windows.
            w.parent = d.desktop_window_;
            if (owner && d.window(owner)) w.owner = d.top_level_of(owner);
            // An overlapped window always has a caption.
            if (!(w.style & WS_POPUP)) w.style |= WS_CAPTION | WS_CLIPSIBLINGS;
        }
        int screen_w = d.options_.screen_width, screen_h = d.options_.screen_height;
        if (child) {
            // A child's x and y are relative to its parent's client area. Example: parent client
            // box at (108, 130), x 10, y 5, cx 50, cy 20 gives {118, 135, 168, 155}. A default
            // position or size becomes 0, so a fully defaulted child is an empty rectangle at the
            // client origin.
            Box origin = d.client_box(*d.window(parent));
            if (x == CW_USEDEFAULT) x = 0, y = 0;
            if (cx == CW_USEDEFAULT) cx = 0, cy = 0;
            w.rect = {origin.left + x, origin.top + y, origin.left + x + cx, origin.top + y + cy};
        } else {
            if (x == CW_USEDEFAULT) {
                // A fixed cascade, so that default placement is the same on every run.
                int step = static_cast<int>(d.window(d.desktop_window_)->children.size() % 8);
                x = 20 + step * 24;
                y = 20 + step * 24;
            }
            if (cx == CW_USEDEFAULT) {
                // Three quarters of the configured screen, e.g. 1024x768 gives 768x576.
                cx = screen_w * 3 / 4;
                cy = screen_h * 3 / 4;
            }
            w.rect = {x, y, x + std::max(cx, 0), y + std::max(cy, 0)};
        }
        // Keeps width and height non-negative whatever the inputs were.
        w.rect.right = std::max(w.rect.right, w.rect.left);
        w.rect.bottom = std::max(w.rect.bottom, w.rect.top);
        // The window belongs to this connection. Its process and thread ids come from the
        // connection, not from the frame.
        w.thread = conn;
        w.pid = c.pid;
        w.tid = c.tid;
        // operator[] creates a zero counter on a process's first window. The quota is checked
        // before a handle is taken, and the counter grows only once allocation has succeeded, so a
        // refused request uses up neither.
        uint32_t& owned_by_process = d.windows_per_process_[c.pid];
        if (owned_by_process >= kWindowQuota) return status(Status::Quota);
        w.handle = d.allocate_handle();
        // allocate_handle yields 0 when it cannot give one, and the request is then Refused.
        if (!w.handle) return status(Status::Refused);
        owned_by_process++;
        Hwnd h = w.handle;
        // Never null: the parent is either the desktop or was checked at the start of the child
        // branch.
        Window* p = d.window(w.parent);
        if (child)
            p->children.push_back(h);  // below its siblings: creation order is tab order
        else
            p->children.insert(p->children.begin(), h);
        // w is moved into the map here. From this point only the handle h is used, and the window
        // is looked up again after raise.
        d.windows_.emplace(h, std::move(w));
        // A new top-level window goes on top (below topmost ones unless it is one); a child
        // stays below its siblings.
        if (!child) d.raise(h);
        // The shared info block, when there is one, tells readers that the tree changed.
        if (d.info_) d.info_->tree_generation++;
        Writer out = ok_reply(seq);
        Window* nw = d.window(h);
        // The client learns the rectangle after defaults, clamps and the child offset, in screen
        // coordinates.
        out.u32(h).i32(nw->rect.left).i32(nw->rect.top).i32(nw->rect.right).i32(nw->rect.bottom);
        send(out);
    }

    // Only the connection that created the window may destroy it (Refused otherwise), and the
    // desktop window cannot be destroyed.
    void destroy_window() {
        Hwnd h = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        if (w->thread != conn) return status(Status::Refused);
        Hwnd top = d.top_level_of(h);
        // True only when h is itself top-level and it, or a window under it, is the foreground.
        // Destroying a child never counts as losing the active window.
        bool was_active = d.foreground_ && d.top_level_of(d.foreground_) == top && top == h;
        // The next active window is chosen while the leaving one still names its owner.
        std::vector<Hwnd> candidates = d.activation_candidates(h);
        // destroy_subtree records each destroyed handle under the thread that owned it.
        // tell_threads uses that record to inform the threads.
        Destroyed destroyed;
        d.destroy_subtree(h, destroyed);
        d.tell_threads(destroyed, conn);
        if (d.info_) d.info_->tree_generation++;
        // The answer may be sent only after activation finishes, so the lambda copies the caller's
        // destroyed handles, conn and seq. Its frame is Ok, a count, then the handles.
        auto finish = [&d = d, mine = destroyed.by_thread[conn], conn = conn, seq = seq] {
            Writer out = ok_reply(seq);
            out.u32(static_cast<uint32_t>(mine.size()));
            for (Hwnd x : mine) out.u32(x);
            d.send_to(conn, out);
        };
        // Activation also runs when the stored foreground no longer names a window, for instance
        // because it was inside the destroyed subtree.
        if (was_active || !d.window(d.foreground_))
            d.activate_first(candidates, h, finish);
        else
            finish();
    }

    // Works on any window, not only the caller's. The parent is reported as 0 for top-level
    // windows. The last field is the desktop's is_visible for h, sent as 0 or 1.
    void window_info() {
        Hwnd h = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w) return status(Status::NoWindow);
        Box client = d.client_box(*w);
        Writer out = ok_reply(seq);
        out.str(w->class_name).str(w->text).u32(w->class_style).u32(w->style).u32(w->exstyle);
        out.u32(w->id).u32(w->parent == d.desktop_window_ ? 0 : w->parent).u32(w->owner);
        out.i32(w->rect.left).i32(w->rect.top).i32(w->rect.right).i32(w->rect.bottom);
        out.i32(client.left).i32(client.top).i32(client.right).i32(client.bottom);
        out.i32(w->pid).i32(w->tid).u32(w->has_menu).u64(w->instance);
        out.u32(d.is_visible(h));
        send(out);
    }

    // Replaces the text of any existing window, whoever created it, and sends no notification.
    void set_window_text() {
        Hwnd h = r.u32();
        std::string text = r.str();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w) return status(Status::NoWindow);
        w->text = std::move(text);
        ok();
    }

    // For style, extended style and id, the 64-bit value is truncated to 32 bits. The answer is Ok
    // plus the old value as a 64-bit integer. An unknown index is Refused and nothing changes.
    void set_window_long() {
        Hwnd h = r.u32();
        int32_t index = r.i32();
        int64_t value = r.i64();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        int64_t old = 0;
        switch (index) {
        case GWL_STYLE: old = w->style; w->style = static_cast<uint32_t>(value); break;
        case GWL_EXSTYLE: old = w->exstyle; w->exstyle = static_cast<uint32_t>(value); break;
        case GWL_ID: old = w->id; w->id = static_cast<uint32_t>(value); break;
        // This index sets the owner, not the parent. A nonzero handle must exist and is stored as
        // its top-level ancestor, so naming a button inside window A makes A the owner. Zero
        // clears the owner.
        case GWL_HWNDPARENT: {
            old = w->owner;
            Hwnd owner = static_cast<Hwnd>(value);
            if (owner && !d.window(owner)) return status(Status::NoWindow);
            w->owner = owner ? d.top_level_of(owner) : 0;
            break;
        }
        default: return status(Status::Refused);
        }
        Writer out = ok_reply(seq);
        out.i64(old);
        send(out);
    }

    // x and y are relative to the parent's client area; for a top-level window the origin stays
    // zero, so they are screen coordinates. All four values are clamped before use.
    void set_window_pos() {
        Hwnd h = r.u32();
        Hwnd after = r.u32();
        int32_t x = clamp_coordinate(r.i32()), y = clamp_coordinate(r.i32());
        int32_t cx = clamp_size(r.i32()), cy = clamp_size(r.i32());
        uint32_t flags = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        Box old = w->rect;
        Box origin{};
        if (w->parent != d.desktop_window_) origin = d.client_box(*d.window(w->parent));
        Box rect = old;
        // A move keeps the old size: old {10, 10, 110, 60} moved to x 50, y 40 on the desktop
        // becomes {50, 40, 150, 90}.
        if (!(flags & SWP_NOMOVE)) {
            rect.left = origin.left + x;
            rect.top = origin.top + y;
            rect.right = rect.left + old.width();
            rect.bottom = rect.top + old.height();
        }
        // The size is applied from the left and top after any move.
        if (!(flags & SWP_NOSIZE)) {
            rect.right = rect.left + std::max(cx, 0);
            rect.bottom = rect.top + std::max(cy, 0);
        }
        // Descendants shift by the move's delta so their screen rectangles follow the parent. A
        // change of size alone does not move them.
        int dx = rect.left - old.left, dy = rect.top - old.top;
        w->rect = rect;
        if (dx || dy) move_descendants(h, dx, dy);
        // The special values are the 32-bit forms of HWND_TOP (0), HWND_BOTTOM (1), HWND_TOPMOST
        // (-1) and HWND_NOTOPMOST (-2). The end of a children list is the bottom.
        if (!(flags & SWP_NOZORDER)) {
            Window* p = d.window(w->parent);
            if (after == 1) {  // HWND_BOTTOM
                std::erase(p->children, h);
                p->children.push_back(h);
            } else if (after == 0 || after == 0xFFFFFFFFu) {
                if (after == 0xFFFFFFFFu) w->exstyle |= WS_EX_TOPMOST;
                d.raise(h);
            } else if (after == 0xFFFFFFFEu) {
                // Clearing the topmost flag leaves the window where it is in its siblings' order.
                w->exstyle &= ~static_cast<uint32_t>(WS_EX_TOPMOST);
            } else if (Window* a = d.window(after); a && a->parent == w->parent) {
                std::erase(p->children, h);
                auto at = std::find(p->children.begin(), p->children.end(), after);
                p->children.insert(at == p->children.end() ? at : at + 1, h);
            }
        }
        // These flags only change WS_VISIBLE; nothing is activated here.
        if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
        if (flags & SWP_HIDEWINDOW) w->style &= ~static_cast<uint32_t>(WS_VISIBLE);
        notify_geometry(h, old);
        ok();
    }

    // Applies the same offset to every descendant's rectangle, depth first; handles that no longer
    // resolve are skipped.
    void move_descendants(Hwnd h, int dx, int dy) {
        Window* w = d.window(h);
        if (!w) return;
        for (Hwnd ch : w->children) {
            Window* cw = d.window(ch);
            if (!cw) continue;
            cw->rect = {cw->rect.left + dx, cw->rect.top + dy, cw->rect.right + dx, cw->rect.bottom + dy};
            move_descendants(ch, dx, dy);
        }
    }

    // WM_MOVE and WM_SIZE reach the owner as notifications, with client coordinates
    // relative to the parent's client area and the new client size.
    void notify_geometry(Hwnd h, Box old) {
        // For a top-level window the origin stays zero, so WM_MOVE carries the client origin in
        // screen coordinates. MAKELPARAM keeps only the low 16 bits of each value.
        Window* w = d.window(h);
        if (!w) return;
        Box client = d.client_box(*w);
        Box origin{};
        if (w->parent != d.desktop_window_) origin = d.client_box(*d.window(w->parent));
        if (old.left != w->rect.left || old.top != w->rect.top)
            d.notify_message(h, WM_MOVE, 0,
                             MAKELPARAM(client.left - origin.left, client.top - origin.top));
        if (old.width() != w->rect.width() || old.height() != w->rect.height()) {
            // The WM_SIZE kind follows SIZE_MAXIMIZED (2), SIZE_MINIMIZED (1) and SIZE_RESTORED
            // (0).
            uint32_t kind = (w->style & WS_MAXIMIZE) ? 2 : (w->style & WS_MINIMIZE) ? 1 : 0;
            d.notify_message(h, WM_SIZE, kind, MAKELPARAM(client.width(), client.height()));
        }
    }

    // Changes the state bits for the command and sends geometry notifications. The answer, Ok plus
    // whether the window was visible before, may wait until an activation it starts has finished.
    void show_window() {
        Hwnd h = r.u32();
        int32_t cmd = r.i32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        bool was_visible = (w->style & WS_VISIBLE) != 0;
        bool top = w->parent == d.desktop_window_;
        Box old = w->rect;
        bool activate = false, hide = false;
        switch (cmd) {
        case SW_HIDE: hide = true; break;
        // Minimizing only sets style bits; the rectangle is kept.
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            w->style |= WS_VISIBLE | WS_MINIMIZE;
            w->style &= ~static_cast<uint32_t>(WS_MAXIMIZE);
            break;
        case SW_SHOWMAXIMIZED:
            w->style |= WS_VISIBLE | WS_MAXIMIZE;
            w->style &= ~static_cast<uint32_t>(WS_MINIMIZE);
            // Only a top-level window is resized to fill the screen; a maximized child keeps its
            // rectangle.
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
            // SW_RESTORE and SW_SHOWNORMAL clear both states, then share the default path. That
            // path covers SW_SHOW and any unlisted value: it shows the window and asks for
            // activation.
            [[fallthrough]];
        default:
            w->style |= WS_VISIBLE;
            activate = true;
            break;
        }
        // Hiding is applied after the switch, on top of whatever the command changed.
        if (hide) w->style &= ~static_cast<uint32_t>(WS_VISIBLE);
        notify_geometry(h, old);
        Writer out = ok_reply(seq);
        out.u32(was_visible);
        // done holds its own copy of the answer, so it can run now or later from an activation
        // callback.
        auto done = [&d = d, conn = conn, out]() mutable { d.send_to(conn, out); };
        // h is treated as foreground when it is the foreground window or that window's top-level
        // ancestor.
        bool is_foreground = d.foreground_ == h || (d.foreground_ && d.top_level_of(d.foreground_) == h);
        // Hiding or SW_MINIMIZE of the active top-level window hands activation to the next window
        // before the answer is sent. SW_SHOWMINIMIZED and SW_SHOWMINNOACTIVE do not.
        if (top && hide && is_foreground) return d.activate_next(h, done);
        if (top && (cmd == SW_MINIMIZE) && is_foreground) return d.activate_next(h, done);
        // Only SW_SHOWMAXIMIZED and the default path set activate, and only a window eligible for
        // activation is activated.
        if (top && activate && d.eligible_for_activation(h)) return d.activate(h, done);
        done();
    }

    // Answers with 1 if the window was disabled before the call and 0 if not. Any nonzero enable
    // value enables it.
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
        // The state changed exactly when the old disabled flag equals the new enabled flag.
        // Example: disabled before and enable 1 gives WM_ENABLE with wParam 1. Enabling an enabled
        // window sends nothing.
        if (was_disabled == static_cast<bool>(enable)) d.notify_message(h, WM_ENABLE, enable ? 1 : 0, 0);
        reply_value(was_disabled);
    }

    // Command 101 gives the top-level ancestor and 102 the desktop. Every other value goes to
    // d.related, and the answer is 0 when nothing is found.
    void get_related() {
        Hwnd h = r.u32();
        uint32_t cmd = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w) return status(Status::NoWindow);
        Hwnd result = 0;
        switch (cmd) {
        case 100:  // GetParent: the parent of a child, the owner of a pop-up
            result = (w->style & WS_CHILD) ? w->parent : w->owner;
            break;
        case 101: result = d.top_level_of(h); break;
        case 102: result = d.desktop_window_; break;
        default: result = d.related(h, cmd); break;
        }
        reply_value(result);
    }

    // Searches only the direct children of parent (the desktop when 0), in list order, starting
    // after `after`. If `after` is not among them, nothing is found. Flag bits 1, 2 and 4 require
    // a class match ignoring case, an exact title and the id. With no bits set, the first child
    // after `after` matches.
    void find_window() {
        Hwnd parent = r.u32();
        Hwnd after = r.u32();
        uint32_t flags = r.u32();
        std::string cls = r.str(256);
        std::string title = r.str();
        uint32_t id = r.u32();
        if (!r.done()) return bad();
        if (!parent) parent = d.desktop_window_;
        Window* p = d.window(parent);
        if (!p) return status(Status::NoWindow);
        // The child equal to `after` only switches passed on; it is skipped itself.
        bool passed = after == 0;
        Hwnd found = 0;
        for (Hwnd ch : p->children) {
            if (!passed) {
                passed = ch == after;
                continue;
            }
            Window* w = d.window(ch);
            if (!w) continue;
            if ((flags & 1) && !same_class(w->class_name, cls)) continue;
            if ((flags & 2) && w->text != title) continue;
            if ((flags & 4) && w->id != id) continue;
            found = ch;
            break;
        }
        reply_value(found);
    }

    // Mode 1 lists every descendant in depth-first order; any other mode lists direct children
    // only. The answer is a count, then the handles.
    void list_windows() {
        Hwnd parent = r.u32();
        uint32_t mode = r.u32();
        if (!r.done()) return bad();
        if (!parent) parent = d.desktop_window_;
        if (!d.window(parent)) return status(Status::NoWindow);
        std::vector<Hwnd> list;
        collect(parent, mode == 1, list);
        Writer out = ok_reply(seq);
        out.u32(static_cast<uint32_t>(list.size()));
        for (Hwnd h : list) out.u32(h);
        send(out);
    }
    // The cap is checked before each push, so every level of the recursion stops once the list
    // reaches 16000 handles (64000 bytes).
    void collect(Hwnd parent, bool deep, std::vector<Hwnd>& list) {
        Window* p = d.window(parent);
        if (!p) return;
        for (Hwnd ch : p->children) {
            if (list.size() >= 16000) return;  // stays within one frame
            list.push_back(ch);
            if (deep) collect(ch, deep, list);
        }
    }

    // Without a parent, the desktop's window_at searches the whole tree. With a parent, the first
    // direct child in list order whose screen rectangle holds the point is chosen. Bits 1 and 2
    // skip hidden and disabled children. Failing that, the parent itself is the answer if it holds
    // the point, else 0.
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
                if (!w || !w->rect.contains(x, y)) continue;
                if ((flags & 1) && !(w->style & WS_VISIBLE)) continue;
                if ((flags & 2) && (w->style & WS_DISABLED)) continue;
                found = ch;
                break;
            }
            if (!found && p->rect.contains(x, y)) found = parent;
        }
        reply_value(found);
    }

    // Handle 0 queues a thread message for the caller's own connection. Quota means post_message
    // refused the message.
    void post() {
        Hwnd h = r.u32();
        uint32_t msg = r.u32();
        uint64_t wp = r.u64();
        int64_t lp = r.i64();
        if (!r.done()) return bad();
        if (h == 0) return d.post_message(conn, 0, msg, wp, lp) ? ok() : status(Status::Quota);
        // Each top-level window's thread gets a copy. Results are not checked and the answer is
        // always Ok.
        if (h == 0xFFFF) {  // HWND_BROADCAST: every top-level window
            for (Hwnd t : d.window(d.desktop_window_)->children)
                if (Window* w = d.window(t)) d.post_message(w->thread, t, msg, wp, lp);
            return ok();
        }
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        d.post_message(w->thread, h, msg, wp, lp) ? ok() : status(Status::Quota);
    }

    // The caller gets no answer here. The target's thread receives a Sent frame carrying a fresh
    // id, and the caller's answer comes later from finish_send, either with the target's result or
    // with TimedOut.
    void send_message() {
        Hwnd h = r.u32();
        uint32_t msg = r.u32();
        uint64_t wp = r.u64();
        int64_t lp = r.i64();
        uint32_t timeout = r.u32();
        std::vector<uint8_t> blob = r.bytes();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        // A target whose thread has disconnected is answered at once, in the same shape as a
        // finished send: NoWindow, a zero result and an empty blob.
        if (!w || !d.connection(w->thread)) {
            Writer out(Op::Reply, 0, seq);
            out.u32(static_cast<uint32_t>(Status::NoWindow)).i64(0).bytes({});
            return send(out);
        }
        uint32_t id = d.next_send_id();
        PendingSend p;
        p.target = w->thread;
        p.origin = conn;
        p.origin_seq = seq;
        // A timeout of 0 sets no timer, so the send waits until answered.
        if (timeout)
            p.timer = d.loop_.after(std::chrono::milliseconds(timeout), [dd = &d, id] {
                dd->finish_send(id, Status::TimedOut, 0, {});
            });
        d.sends_.emplace(id, std::move(p));
        Writer f(Op::Sent);
        f.u32(id).u32(h).u32(msg).u64(wp).i64(lp).u32(0).bytes(blob);
        d.send_to(w->thread, f);
    }

    // One-way: a malformed frame, an unknown id or an answer from a thread other than the target
    // is dropped without a reply.
    void send_reply() {
        uint32_t id = r.u32();
        int64_t result = r.i64();
        std::vector<uint8_t> blob = r.bytes();
        if (!r.done()) return;  // one-way: nothing to answer
        auto it = d.sends_.find(id);
        // Only the thread the message went to may answer it.
        if (it == d.sends_.end() || it->second.target != conn) return;
        d.finish_send(id, Status::Ok, result, blob);
    }

    // Ok and one 32-bit value (a handle, a flag).
    void reply_value(uint32_t value) {
        Writer out = ok_reply(seq);
        out.u32(value);
        send(out);
    }

    // Handle 0 is allowed and clears focus. d.set_focus may finish later; its callback passes the
    // previous focus, which becomes the answer.
    void set_focus() {
        Hwnd h = r.u32();
        if (!r.done()) return bad();
        if (h && !d.window(h)) return status(Status::NoWindow);
        d.set_focus(conn, h, [&d = d, conn = conn, seq = seq](Hwnd old) {
            Writer out = ok_reply(seq);
            out.u32(old);
            d.send_to(conn, out);
        });
    }

    // which 1 asks for the focus of the thread that owns the foreground, and gives 0 when that
    // thread has no connection. Any other value gives the caller's own focus.
    void get_focus() {
        uint32_t which = r.u32();
        if (!r.done()) return bad();
        if (which == 1) {
            Connection* t = d.connection(d.foreground_thread());
            return reply_value(t ? t->focus : 0);
        }
        reply_value(c.focus);
    }

    // Serves SetActive (true) and SetForeground (false). The top-level ancestor of h is activated.
    // The answer is the caller's active window read before activation, or the constant 1 for
    // SetForeground.
    void set_foreground(bool return_old_active) {
        Hwnd h = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        Hwnd top = d.top_level_of(h);
        Hwnd old = return_old_active ? c.active : 1;
        d.activate(top, [&d = d, conn = conn, seq = seq, old] {
            Writer out = ok_reply(seq);
            out.u32(old);
            d.send_to(conn, out);
        });
    }

    // Handle 0 clears the capture. The previous holder gets WM_CAPTURECHANGED with the new holder
    // in lParam, only when the holder changes. The answer is the previous holder.
    void set_capture() {
        Hwnd h = r.u32();
        if (!r.done()) return bad();
        if (h && !d.window(h)) return status(Status::NoWindow);
        Hwnd old = d.capture_;
        d.capture_ = h;
        if (old && old != h) d.notify_message(old, WM_CAPTURECHANGED, 0, h);
        reply_value(old);
    }

    void release_capture() {
        if (!r.done()) return bad();
        Hwnd old = d.capture_;
        d.capture_ = 0;
        if (old) d.notify_message(old, WM_CAPTURECHANGED, 0, 0);
        ok();
    }

    // A named section that exists is shared: the requested size is ignored, and the existing size
    // comes back with existed set. An empty name makes an anonymous section that is neither
    // recorded nor counted. The quota applies only to a name this connection does not hold yet.
    void section_create() {
        std::string name = r.str(260);
        uint64_t size = r.u64();
        // The size must be at least 1 byte and at most 1 GiB (1 << 30).
        if (!r.done() || size == 0 || size > (1ull << 30)) return bad();
        if (!name.empty() && !holds(name) && process_sections() >= kSectionQuota)
            return status(Status::Quota);
        bool existed = false;
        int fd = -1;
        if (!name.empty()) {
            auto it = d.sections_.find(name);
            if (it != d.sections_.end()) {
                existed = true;
                fd = ::dup(it->second.memory.get());
                size = it->second.size;
            }
        }
        if (fd < 0) {
            // memfd is zero-filled and dies with its last holder, as a section must.
            wire::UniqueFd mem(::memfd_create(name.empty() ? "w32-section" : name.c_str(), MFD_CLOEXEC));
            if (!mem || ::ftruncate(mem.get(), static_cast<off_t>(size)) != 0)
                return status(Status::Refused);
            // The client gets a duplicate. For a named section the original stays in the table.
            // For an anonymous one it closes when mem leaves scope, leaving the client's copy as
            // the only holder.
            fd = ::dup(mem.get());
            if (!name.empty()) d.sections_[name] = Section{std::move(mem), size, 0};
        }
        // Both a fresh and an existing named section count as one more hold by this connection.
        if (!name.empty()) hold(name);
        Writer out = ok_reply(seq);
        out.u32(existed).u64(size);
        std::vector<wire::UniqueFd> fds;
        fds.emplace_back(fd);
        send(out, std::move(fds));
    }

    bool holds(const std::string& name) {
        for (auto& [n, count] : c.sections)
            if (n == name) return true;
        return false;
    }
    // Named sections the calling process holds, over all its connections.
    std::size_t process_sections() {
        std::size_t n = 0;
        for (auto& [id, other] : d.connections_)
            if (other->pid == c.pid) n += other->sections.size();
        return n;
    }

    // The per-connection count grows on every hold. The desktop-wide holders count grows only on a
    // connection's first hold of a name, so it counts connections. Example: two creates of one
    // name on one connection give count 2 and holders 1.
    void hold(const std::string& name) {
        for (auto& [n, count] : c.sections)
            if (n == name) {
                ++count;
                return;
            }
        c.sections.emplace_back(name, 1);
        d.sections_[name].holders++;
    }

    // Only named sections that exist can be opened. The answer always has existed set, with the
    // section's size and a duplicate of its memory descriptor.
    void section_open() {
        std::string name = r.str(260);
        if (!r.done()) return bad();
        auto it = d.sections_.find(name);
        if (name.empty() || it == d.sections_.end()) return status(Status::NotFound);
        if (!holds(name) && process_sections() >= kSectionQuota) return status(Status::Quota);
        hold(name);
        Writer out = ok_reply(seq);
        out.u32(1).u64(it->second.size);
        std::vector<wire::UniqueFd> fds;
        fds.emplace_back(::dup(it->second.memory.get()));
        send(out, std::move(fds));
    }

    // Always Ok, even when the caller held nothing under that name.
    void section_release() {
        std::string name = r.str(260);
        if (!r.done()) return bad();
        d.release_section(conn, name);
        ok();
    }

    // Only journal record, journal playback, get-message and call-window-procedure hooks are
    // accepted. The others are Refused.
    void hook_set() {
        int32_t type = r.i32();
        std::string module = r.str(4096);
        std::string symbol = r.str(1024);
        uint64_t offset = r.u64();
        if (!r.done()) return bad();
        if (type != WH_JOURNALRECORD && type != WH_JOURNALPLAYBACK && type != WH_GETMESSAGE &&
            type != WH_CALLWNDPROC)
            return status(Status::Refused);
        bool journal = type == WH_JOURNALRECORD || type == WH_JOURNALPLAYBACK;
        // Journal hooks are called on the installing process's hook thread.
        ConnId owner = conn;
        // A journal hook is owned by a Service-role connection of the caller's process; if several
        // exist, the last one found wins. With none, the request is Refused.
        if (journal) {
            owner = 0;
            for (auto& [id, other] : d.connections_)
                if (other->pid == c.pid && other->role == wire::Role::Service) owner = id;
            if (!owner) return status(Status::Refused);
        }
        // At most one playback hook may exist on the whole desktop.
        if (type == WH_JOURNALPLAYBACK)
            for (auto& h : d.hooks_)
                if (h.type == WH_JOURNALPLAYBACK) return status(Status::Exists);
        // Bounded per process, and the message hooks' table stays within one reply.
        auto mine = std::count_if(d.hooks_.begin(), d.hooks_.end(), [&](const Hook& h) { return h.pid == c.pid; });
        // The size estimate counts 64 bytes plus module and symbol for every hook of every type,
        // the new one included. For example, a 20-byte module and a 10-byte symbol add 94.
        std::size_t table = module.size() + symbol.size() + 64;
        for (auto& h : d.hooks_) table += h.module.size() + h.symbol.size() + 64;
        if (static_cast<std::size_t>(mine) >= kHookQuota || table > wire::kMaxText) return status(Status::Quota);
        Hook h;
        h.id = d.next_hook_++;
        h.type = type;
        h.owner = owner;
        h.pid = c.pid;
        h.module = std::move(module);
        h.symbol = std::move(symbol);
        h.offset = offset;
        d.hooks_.insert(d.hooks_.begin(), h);  // newest first
        // Bumps the hook generation, which hook_table reports from the info block.
        d.bump_hook_generation();
        Writer out = ok_reply(seq);
        out.u32(h.id);
        send(out);
        // Playback starts only after the answer has been handed to send.
        if (type == WH_JOURNALPLAYBACK) d.input_->playback_started();
    }

    // Any connection of the process that set the hook may remove it; any other caller gets
    // NotFound.
    void hook_remove() {
        uint32_t id = r.u32();
        if (!r.done()) return bad();
        auto it = std::find_if(d.hooks_.begin(), d.hooks_.end(), [&](const Hook& h) {
            return h.id == id && h.pid == c.pid;
        });
        if (it == d.hooks_.end()) return status(Status::NotFound);
        int32_t type = it->type;
        d.hooks_.erase(it);
        d.bump_hook_generation();
        ok();
        if (type == WH_JOURNALPLAYBACK) d.input_->playback_ended();
    }

    // Lists only get-message and call-window-procedure hooks, newest first. They are counted in a
    // first pass because the count precedes the entries. The generation is 0 without an info
    // block.
    void hook_table() {
        if (!r.done()) return bad();
        Writer out = ok_reply(seq);
        uint32_t n = 0;
        for (auto& h : d.hooks_)
            if (h.type == WH_GETMESSAGE || h.type == WH_CALLWNDPROC) ++n;
        out.u32(d.info_ ? d.info_->hook_generation.load() : 0).u32(n);
        for (auto& h : d.hooks_)
            if (h.type == WH_GETMESSAGE || h.type == WH_CALLWNDPROC)
                out.u32(h.id).i32(h.type).i32(h.pid).str(h.module).str(h.symbol).u64(h.offset);
        send(out);
    }

    // The record is dropped once 10000 are stored, but the answer is still Ok.
    void message_box_shown() {
        Hwnd h = r.u32();
        std::string caption = r.str();
        std::string text = r.str();
        if (!r.done()) return bad();
        if (d.message_boxes_.size() < 10000)
            d.message_boxes_.push_back({c.pid, std::move(caption), std::move(text), h});
        ok();
    }

    // tree_text starts at the desktop with depth 0, and the text is cut to kMaxText bytes.
    void ctl_tree() {
        if (!r.done()) return bad();
        std::string text;
        d.tree_text(d.desktop_window_, 0, text);
        if (text.size() > wire::kMaxText) text.resize(wire::kMaxText);
        Writer out = ok_reply(seq);
        out.str(text);
        send(out);
    }

    // One line per box: process id, caption and text, separated by tabs. Appending stops once the
    // limit is passed, then the text is cut to it.
    void ctl_message_boxes() {
        if (!r.done()) return bad();
        std::string text;
        for (auto& m : d.message_boxes_) {
            text += std::to_string(m.pid) + "\t" + m.caption + "\t" + m.text + "\n";
            if (text.size() > wire::kMaxText) break;
        }
        if (text.size() > wire::kMaxText) text.resize(wire::kMaxText);
        Writer out = ok_reply(seq);
        out.str(text);
        send(out);
    }
};

// Removes the connection's entry for the name whatever its count. When the last connection's hold
// goes, the section leaves the table. An unknown connection or name changes nothing.
void Desktop::release_section(ConnId conn, const std::string& name) {
    Connection* c = connection(conn);
    if (!c) return;
    for (auto it = c->sections.begin(); it != c->sections.end(); ++it) {
        if (it->first != name) continue;
        {
            // Every handle and view of the process is one hold here, released at once.
            c->sections.erase(it);
            auto s = sections_.find(name);
            if (s != sections_.end() && --s->second.holders == 0) sections_.erase(s);
        }
        return;
    }
}

// A frame whose header fails to parse counts against the connection, and the ninth such frame
// drops it.
void Desktop::handle_frame(ConnId conn, wire::Datagram& datagram) {
    Connection* c = connection(conn);
    if (!c) return;
    wire::Header h;
    if (!wire::parse_header(datagram.bytes, h)) {
        if (++c->bad_frames > 8) drop_connection(conn);
        return;
    }
    // Any frame from the client clears both flags. Op::Waiting and an answered SendReply may set
    // waiting again below.
    c->unresponsive = false;
    c->waiting = false;
    // Read and cleared for every frame, so a SendReply restores waiting only when no other frame
    // came in between.
    bool resumes_waiting = std::exchange(c->answer_resumes_waiting, false);
    // Descriptors are never expected from a client.
    datagram.fds.clear();
    Reader r(std::span<const uint8_t>(datagram.bytes).subspan(wire::kHeaderSize));
    Requests q{*this, conn, *c, h.seq, r};
    auto op = static_cast<Op>(h.op);
    // Before a Hello, every other frame is answered BadFrame.
    if (!c->greeted && op != Op::Hello) return q.bad();
    switch (op) {
    case Op::Hello: return q.hello();
    case Op::RegisterClass: return q.register_class();
    case Op::UnregisterClass: return q.unregister_class();
    case Op::CreateWindow: return q.create_window();
    case Op::DestroyWindow: return q.destroy_window();
    case Op::WindowInfo: return q.window_info();
    case Op::SetWindowText: return q.set_window_text();
    case Op::SetWindowLong: return q.set_window_long();
    case Op::SetWindowPos: return q.set_window_pos();
    case Op::ShowWindow: return q.show_window();
    case Op::EnableWindow: return q.enable_window();
    case Op::GetRelated: return q.get_related();
    case Op::FindWindow: return q.find_window();
    case Op::ListWindows: return q.list_windows();
    case Op::WindowFromPoint: return q.window_from_point();
    case Op::Post: return q.post();
    case Op::Send: return q.send_message();
    case Op::SendReply:
        q.send_reply();
        // The connection is looked up again after the handler rather than reusing c.
        if (Connection* still = connection(conn); still && resumes_waiting) still->waiting = true;
        return;
    case Op::PostedTaken: {
        uint32_t taken = r.u32();
        // One-way and never answered. The subtraction is capped at the current count, so queued 3
        // and taken 5 gives 0, not a wrapped value.
        if (r.done()) c->posted_queued -= std::min(taken, c->posted_queued);
        return;
    }
    case Op::Waiting: {
        // Only if nothing was sent to it after what it had seen when it said so.
        uint32_t seen = r.u32();
        // frames_out must equal what the client reports having seen, so a frame sent after that
        // report leaves waiting unset.
        if (r.done() && seen == c->frames_out) c->waiting = true;
        return;
    }
    case Op::SetFocus: return q.set_focus();
    case Op::GetFocus: return q.get_focus();
    case Op::SetActive: return q.set_foreground(true);
    case Op::GetActive:
        if (!r.done()) return q.bad();
        return q.reply_value(c->active);
    case Op::SetForeground: return q.set_foreground(false);
    case Op::GetForeground:
        if (!r.done()) return q.bad();
        // A stored foreground handle that no longer names a window reads as 0.
        return q.reply_value(window(foreground_) ? foreground_ : 0);
    case Op::SetCapture: return q.set_capture();
    case Op::ReleaseCapture: return q.release_capture();
    case Op::GetCapture:
        if (!r.done()) return q.bad();
        return q.reply_value(capture_);
    case Op::SectionCreate: return q.section_create();
    case Op::SectionOpen: return q.section_open();
    case Op::SectionRelease: return q.section_release();
    case Op::HookSet: return q.hook_set();
    case Op::HookRemove: return q.hook_remove();
    case Op::HookTable: return q.hook_table();
    case Op::MessageBoxShown: return q.message_box_shown();
    case Op::CtlTree: return q.ctl_tree();
    case Op::CtlMessageBoxes: return q.ctl_message_boxes();
    case Op::CtlShutdown:
        // Ok is sent first. The stop runs from a zero-delay timer rather than here, so this
        // frame's handling finishes before the loop is told to stop.
        q.ok();
        loop_.after(std::chrono::milliseconds(0), [this] { loop_.stop(); });
        return;
    default:
        // Other frame types go first to the input handler and then to handle_misc. If neither
        // takes the frame, it is answered Unknown.
        RequestContext ctx{conn, h.seq, r};
        if (input_->handle(op, ctx)) return;
        if (handle_misc(op, ctx)) return;
        return q.status(wire::Status::Unknown);
    }
}

}  // namespace w32::server
