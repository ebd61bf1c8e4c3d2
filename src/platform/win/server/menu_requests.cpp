// Requests on menus: making and destroying them, their items, and the menus windows hold.
// Any process may read and change any menu, as a hook or a test tool does; a dead handle is
// answered NotFound.
#include "platform/win/server/request.h"

#include <windows.h>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

namespace {

constexpr uint32_t kAppend = 0xFFFFFFFFu;
// The bits an item may carry; MF_BYPOSITION is how the caller found it, never a state.
constexpr uint32_t kItemBits = 0xFFFFu & ~static_cast<uint32_t>(MF_BYPOSITION);

// A grayed item is also disabled: its state reads 3, as Win32 reports it.
uint32_t grayed_is_disabled(uint32_t flags) { return (flags & MF_GRAYED) ? flags | MF_DISABLED : flags; }

}  // namespace

struct MenuRequests : Request {
    MenuRegistry& menus() { return d.menus_; }

    void created(uint32_t handle) {
        if (!handle) return status(Status::Quota);
        reply_value(handle);
    }

    void create() {
        uint32_t popup = r.u32();
        if (!r.done()) return bad();
        created(menus().create(c.pid, popup != 0));
    }

    void destroy() {
        uint32_t handle = r.u32();
        if (!r.done()) return bad();
        if (!menus().destroy(handle)) return status(Status::NotFound);
        ok();
    }

    void items() {
        uint32_t handle = r.u32();
        if (!r.done()) return bad();
        Menu* m = menus().find(handle);
        if (!m) return status(Status::NotFound);
        Writer out = ok_reply(seq);
        out.u32(m->popup).u32(static_cast<uint32_t>(m->items.size()));
        for (const MenuItem& item : m->items) out.u32(item.flags).u32(item.id).u32(item.submenu).str(item.text);
        send(out);
    }

    // An item as the request gives it; nullopt for one the menu cannot take.
    std::optional<MenuItem> read_item(uint32_t holder) {
        MenuItem item;
        item.flags = r.u32() & kItemBits;
        item.id = r.u32();
        item.submenu = r.u32();
        item.text = r.str(kMenuTextLimit);
        if (!r.done()) return std::nullopt;
        if (item.flags & MF_POPUP) {
            if (!menus().find(item.submenu) || menus().contains(item.submenu, holder)) return std::nullopt;
        } else {
            item.submenu = 0;
        }
        if (item.flags & MF_SEPARATOR) item.text.clear();
        item.flags = grayed_is_disabled(item.flags);
        return item;
    }

    // The menu, position and item a request names; false, answered, when one of them is bad.
    bool read_target(Menu*& m, uint32_t& position, std::optional<MenuItem>& item) {
        uint32_t handle = r.u32();
        position = r.u32();
        m = menus().find(handle);
        item = read_item(handle);
        if (!r.ok()) return bad(), false;
        if (!m) return status(Status::NotFound), false;
        if (!item) return status(Status::Refused), false;
        return true;
    }

    void insert() {
        Menu* m = nullptr;
        uint32_t position = 0;
        std::optional<MenuItem> item;
        if (!read_target(m, position, item)) return;
        if (m->items.size() >= kMenuItemLimit) return status(Status::Refused);
        std::size_t at = position == kAppend || position > m->items.size() ? m->items.size() : position;
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(*item));
        ok();
    }

    void modify() {
        Menu* m = nullptr;
        uint32_t position = 0;
        std::optional<MenuItem> item;
        if (!read_target(m, position, item)) return;
        if (position >= m->items.size()) return status(Status::Refused);
        uint32_t old_sub = m->items[position].submenu;
        m->items[position] = std::move(*item);
        // A pop-up replaced by another is destroyed, as ModifyMenu does.
        if (old_sub && old_sub != m->items[position].submenu) menus().destroy(old_sub);
        ok();
    }

    void remove() {
        uint32_t handle = r.u32(), position = r.u32(), destroy_inner = r.u32();
        if (!r.done()) return bad();
        Menu* m = menus().find(handle);
        if (!m) return status(Status::NotFound);
        if (position >= m->items.size()) return status(Status::Refused);
        uint32_t sub = m->items[position].submenu;
        m->items.erase(m->items.begin() + position);
        if (sub && destroy_inner) menus().destroy(sub);
        ok();
    }

    void set_flags() {
        uint32_t handle = r.u32(), position = r.u32(), mask = r.u32(), bits = r.u32();
        if (!r.done()) return bad();
        Menu* m = menus().find(handle);
        if (!m) return status(Status::NotFound);
        if (position >= m->items.size()) return status(Status::Refused);
        // Only state bits change here; what kind of item it is stays.
        mask &= MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE;
        MenuItem& item = m->items[position];
        uint32_t old = item.flags;
        item.flags = grayed_is_disabled((old & ~mask) | (bits & mask));
        reply_value(old);
    }

    void attach() {
        Hwnd h = r.u32();
        uint32_t handle = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        if (w->style & WS_CHILD) return status(Status::Refused);
        if (handle && !menus().find(handle)) return status(Status::NotFound);
        menus().set_bar(h, handle);
        if (w->has_menu != (handle != 0)) {
            Box before = d.client_box(*w);
            w->has_menu = handle != 0;
            Box after = d.client_box(*w);
            d.move_descendants(h, after.left - before.left, after.top - before.top);
            if (d.info_) d.info_->tree_generation++;
        }
        ok();
    }

    // The bar, or the system menu (made on first request, its standard items enabled for the
    // window's state each time it is asked for; with `revert` the standard one again).
    void of_window() {
        Hwnd h = r.u32();
        uint32_t system = r.u32(), revert = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w) return status(Status::NoWindow);
        if (!system) return reply_value(menus().bar_of(h));
        if (!(w->style & WS_SYSMENU)) return reply_value(0);
        uint32_t sys = menus().system_of(h);
        if (revert && sys) {
            menus().destroy(sys);
            sys = 0;
        }
        bool iconic = w->style & WS_MINIMIZE, zoomed = w->style & WS_MAXIMIZE;
        auto standard = standard_system_menu(w->style, iconic, zoomed);
        if (!sys) {
            sys = menus().create(w->pid, true);
            if (!sys) return status(Status::Quota);
            menus().find(sys)->items = standard;
            menus().set_system(h, sys);
        } else {
            for (MenuItem& item : menus().find(sys)->items)
                for (const MenuItem& s : standard)
                    if (!(s.flags & MF_SEPARATOR) && item.id == s.id && !(item.flags & MF_POPUP))
                        item.flags = (item.flags & ~static_cast<uint32_t>(MF_GRAYED | MF_DISABLED)) | s.flags;
        }
        reply_value(revert ? 0 : sys);
    }
};

void add_menu_requests(RequestTable& table) {
    table.add(Op::MenuCreate, [](Request& q) { MenuRequests{q}.create(); });
    table.add(Op::MenuDestroy, [](Request& q) { MenuRequests{q}.destroy(); });
    table.add(Op::MenuItems, [](Request& q) { MenuRequests{q}.items(); });
    table.add(Op::MenuInsert, [](Request& q) { MenuRequests{q}.insert(); });
    table.add(Op::MenuModify, [](Request& q) { MenuRequests{q}.modify(); });
    table.add(Op::MenuRemove, [](Request& q) { MenuRequests{q}.remove(); });
    table.add(Op::MenuSetFlags, [](Request& q) { MenuRequests{q}.set_flags(); });
    table.add(Op::MenuAttach, [](Request& q) { MenuRequests{q}.attach(); });
    table.add(Op::MenuOfWindow, [](Request& q) { MenuRequests{q}.of_window(); });
}

}  // namespace w32::server
