// The window tree: handles, z-order, relations, hit search and the text dump of w32ctl.
#include "platform/win/server/desktop.h"

#include "platform/win/common/nc_geometry.h"
#include "platform/win/server/input.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace w32::server {

// The client area is what nc_layout leaves inside w.rect after taking off the frame that the
// style, extended style and menu flag imply, measured with this desktop's metrics.
Box Desktop::client_box(const Window& w) {
    FrameStyle frame{w.style, w.exstyle, w.has_menu};
    return nc_layout(frame, w.rect, metrics_).client;
}

// Returns null for any handle not in windows_. The pointer aims into that map, so it must not be
// used after its entry is erased.
Window* Desktop::window(Hwnd h) {
    auto it = windows_.find(h);
    return it == windows_.end() ? nullptr : &it->second;
}

// A handle is a slot index in the low 16 bits and the slot's generation in the high 16, so a
// stale handle never names a newer window. Values that mean something else (0, 1, -1, -2)
// never come out.
Hwnd Desktop::allocate_handle() {
    // There is one try per possible 16-bit index, so after a full cycle in which every candidate
    // is still alive, the result is 0.
    for (int tries = 0; tries < 0x10000; ++tries) {
        uint16_t index = next_index_++;
        // Past 0xFFFF the counter wraps to 0 and restarts at 2, so slots 0 and 1 are never handed
        // out. With the generation rule below, this keeps 0, 1, -1 and -2 out.
        if (next_index_ == 0) next_index_ = 2;
        if (index < 2) continue;
        uint16_t& gen = generations_[index];
        // The next generation skips 0 and 0xFFFF, so 0xFFFE becomes 1. Slot 5 at generation 3
        // gives 0x00040005.
        uint16_t candidate_gen = static_cast<uint16_t>(gen + 1);
        if (candidate_gen == 0 || candidate_gen == 0xFFFF) candidate_gen = 1;
        Hwnd h = (static_cast<uint32_t>(candidate_gen) << 16) | index;
        // Once a generation wraps, the candidate can equal a live window. The slot's generation is
        // stored only when the handle is really taken.
        if (windows_.count(h)) continue;
        gen = candidate_gen;
        return h;
    }
    return 0;
}

// Shifts every descendant by the same offset but leaves h itself alone. Rectangles hold screen
// positions (window_at tests them against a screen point), so children must follow a moved parent
// explicitly.
void Desktop::move_descendants(Hwnd h, int dx, int dy) {
    Window* w = window(h);
    if (!w) return;
    for (Hwnd ch : w->children) {
        Window* cw = window(ch);
        if (!cw) continue;
        cw->rect = {cw->rect.left + dx, cw->rect.top + dy, cw->rect.right + dx, cw->rect.bottom + dy};
        move_descendants(ch, dx, dy);
    }
}

// Climbs parents until one is 0 or the desktop window. Gives 0 for an unknown handle or when a
// parent in the chain is missing.
Hwnd Desktop::top_level_of(Hwnd h) {
    Window* w = window(h);
    while (w && w->parent && w->parent != desktop_window_) w = window(w->parent);
    return w ? w->handle : 0;
}

// Every window from h up to the desktop window, not counting it, must have WS_VISIBLE. The last
// line makes an unknown handle invisible and the desktop window itself visible.
bool Desktop::is_visible(Hwnd h) {
    for (Window* w = window(h); w && w->handle != desktop_window_; w = window(w->parent))
        if (!(w->style & WS_VISIBLE)) return false;
    return window(h) != nullptr;
}

// Only the parent's child list changes; the window keeps its entry and its parent field.
void Desktop::unlink(Hwnd h) {
    Window* w = window(h);
    if (!w) return;
    if (Window* p = window(w->parent)) std::erase(p->children, h);
}

// Children are stored top of the z-order first. Bottom appends; After inserts just below `after`,
// or at the bottom when `after` is no sibling; any other value moves h to the top.
void Desktop::restack(Hwnd h, Stack where, Hwnd after) {
    Window* w = window(h);
    if (!w) return;
    Window* p = window(w->parent);
    if (!p) return;
    std::erase(p->children, h);
    if (where == Stack::Bottom) {
        p->children.push_back(h);
        return;
    }
    if (where == Stack::After) {
        auto at = std::find(p->children.begin(), p->children.end(), after);
        p->children.insert(at == p->children.end() ? at : at + 1, h);
        return;
    }
    // Topmost windows stay above the rest.
    auto pos = p->children.begin();
    // A topmost window goes to the very front; any other goes below the leading run of topmost
    // siblings.
    if (!(w->exstyle & WS_EX_TOPMOST))
        while (pos != p->children.end() && window(*pos) && (window(*pos)->exstyle & WS_EX_TOPMOST))
            ++pos;
    p->children.insert(pos, h);
    // Owned windows stay above their owner.
    if (w->parent == desktop_window_) {
        std::vector<Hwnd> owned;
        for (Hwnd c : p->children)
            if (window(c) && window(c)->owner == h) owned.push_back(c);
        // Each owned window is put right above h, so they keep their relative order: [h,A,O1,B,O2]
        // becomes [O1,O2,h,A,B].
        for (Hwnd o : owned) {
            std::erase(p->children, o);
            auto at = std::find(p->children.begin(), p->children.end(), h);
            p->children.insert(at, o);
        }
    }
}

// Owned windows go first, then children, then h, so entries are erased deepest first and
// destroyed.all lists them in that order.
void Desktop::destroy_subtree(Hwnd h, Destroyed& destroyed) {
    Window* w = window(h);
    if (!w || h == desktop_window_) return;
    // Owned top-level windows go with their owner (owners are always top-level windows).
    std::vector<Hwnd> owned;
    // The owned handles are collected before any is destroyed, because each destroy erases from
    // windows_ while this loop walks it.
    if (w->parent == desktop_window_)
        for (auto& [oh, ow] : windows_)
            if (ow.owner == h) owned.push_back(oh);
    for (Hwnd o : owned) destroy_subtree(o, destroyed);
    w = window(h);
    if (!w) return;
    // This is a copy, since each child unlinks itself from this vector during the loop.
    std::vector<Hwnd> children = w->children;
    for (Hwnd c : children) destroy_subtree(c, destroyed);
    unlink(h);
    // Every reference to h in connections, capture, foreground and caret is dropped before the
    // entry goes.
    for (auto& [id, c] : connections_) {
        if (c->focus == h) c->focus = 0;
        if (c->active == h) c->active = 0;
    }
    if (capture_ == h) capture_ = 0;
    if (foreground_ == h) foreground_ = 0;
    if (caret_.window == h) caret_ = {};
    input_->window_destroyed(h);
    menus_.window_gone(h);
    // The count is removed at zero, so the map keeps only processes that still own windows.
    if (auto count = windows_per_process_.find(w->pid); count != windows_per_process_.end())
        if (--count->second == 0) windows_per_process_.erase(count);
    destroyed.by_thread[w->thread].push_back(h);
    windows_.erase(h);
    destroyed.all.push_back(h);
}

// Sends one WindowsGone frame per owning thread, a count and then the handles. The `except` thread
// and threads with no connection get none.
void Desktop::tell_threads(const Destroyed& destroyed, ConnId except) {
    for (auto& [thread, handles] : destroyed.by_thread) {
        if (thread == except || !connection(thread)) continue;
        wire::Writer f(wire::Op::WindowsGone);
        f.u32(static_cast<uint32_t>(handles.size()));
        for (Hwnd h : handles) f.u32(h);
        send_to(thread, f);
    }
}

Hwnd Desktop::related(Hwnd h, uint32_t cmd) {
    Window* w = window(h);
    if (!w) return 0;
    Window* p = window(w->parent);
    // These are neighbours in the parent's list: step 1 is the next one down the z-order and -1
    // the next one up. The result is 0 at either end or when there is no parent.
    auto sibling = [&](int step) -> Hwnd {
        if (!p) return 0;
        auto it = std::find(p->children.begin(), p->children.end(), h);
        if (it == p->children.end()) return 0;
        if (step > 0) return ++it == p->children.end() ? 0 : *it;
        return it == p->children.begin() ? 0 : *--it;
    };
    switch (cmd) {
    case GW_HWNDFIRST: return p && !p->children.empty() ? p->children.front() : 0;
    case GW_HWNDLAST: return p && !p->children.empty() ? p->children.back() : 0;
    case GW_HWNDNEXT: return sibling(1);
    case GW_HWNDPREV: return sibling(-1);
    case GW_OWNER: return w->owner;
    case GW_CHILD: return w->children.empty() ? 0 : w->children.front();
    default: return 0;
    }
}

// The deepest visible window at a screen point below `parent`, in z-order. Static controls
// and group boxes are transparent to the mouse; disabled windows take nothing of their own.
Hwnd Desktop::window_at(Hwnd parent, int x, int y, bool skip_transparent, bool skip_disabled) {
    Window* p = window(parent);
    if (!p) return 0;
    for (Hwnd c : p->children) {
        Window* w = window(c);
        // Children are scanned top first, so the first visible one holding the point is the hit. A
        // hidden window hides its whole subtree.
        if (!w || !(w->style & WS_VISIBLE) || !w->rect.contains(x, y)) continue;
        if (skip_transparent && w->parent != desktop_window_) {
            bool static_class = w->class_name == "Static";
            // The low four style bits of a button give its kind. Skipping a transparent control
            // skips its children too.
            bool group_box = w->class_name == "Button" && (w->style & 0x0F) == BS_GROUPBOX;
            if (static_class || group_box) continue;
        }
        // A disabled window is the target (and the event is discarded there), not its children.
        if (skip_disabled && (w->style & WS_DISABLED)) return c;
        Hwnd deeper = window_at(c, x, y, skip_transparent, skip_disabled);
        // Once a child holds the point, siblings below it are not tried, even when nothing deeper
        // is found.
        return deeper ? deeper : c;
    }
    return 0;
}

// Walks depth-first, each window before its children.
void Desktop::tree_text(Hwnd h, int depth, std::string& out) {
    Window* w = window(h);
    if (!w) return;
    // One line per window, whatever its text holds.
    std::string text = w->text.substr(0, 200);
    std::string shown;
    for (char ch : text) {
        if (ch == '\n') shown += "\\n";
        else if (ch == '\r') shown += "\\r";
        else if (ch == '\t') shown += "\\t";
        else shown += ch;
    }
    char line[700];
    // %*s with an empty string prints depth*2 blanks (depth 3 gives 6). The handle is printed as 8
    // hex digits, the form --window reads back.
    std::snprintf(line, sizeof line, "%*s%08x \"%s\" \"%s\" (%d,%d)-(%d,%d) style=%08x id=%u pid=%d tid=%d%s\n",
                  depth * 2, "", w->handle, w->class_name.c_str(), shown.c_str(),
                  w->rect.left, w->rect.top, w->rect.right, w->rect.bottom, w->style, w->id,
                  w->pid, w->tid, h == foreground_ ? " [foreground]" : "");
    out += line;
    for (Hwnd c : w->children) tree_text(c, depth + 1, out);
}

}  // namespace w32::server
