// Menu requests to the desktop and the look-ups built on them.
#include "platform/win/client/menus/menu_access.h"

#include "platform/win/client/core/link.h"


namespace w32::client {

namespace {

constexpr int kNestingLimit = 32;  // deeper than any menu a person could use

// Depth-first search for the first entry whose command is `id`, skipping separators. An entry that
// opens a sub-menu is never matched by its own id; its sub-menu is searched before any later
// sibling. So a match deep inside an earlier sub-menu wins over a later match at this level. The
// result names the menu that directly holds the item, not the menu the search began in.
std::optional<ItemPlace> find_command(HMENU menu, UINT id, int depth) {
    // Stops a sub-menu chain that leads back into itself from recursing without end.
    if (depth > kNestingLimit) return std::nullopt;
    auto contents = menu_contents(menu);
    // A sub-menu that cannot be read gives nullopt here, and the caller's loop simply goes on to
    // its next entry.
    if (!contents) return std::nullopt;
    for (UINT i = 0; i < contents->items.size(); ++i) {
        const MenuEntry& e = contents->items[i];
        if (e.opens()) {
            if (auto inner = find_command(e.submenu, id, depth + 1)) return inner;
        } else if (!e.separator() && e.id == id) {
            return ItemPlace{menu, i, e};
        }
    }
    return std::nullopt;
}

}  // namespace

// One request returns the whole menu: a popup word, a count, then flags, id, sub-menu handle and
// text for each entry, read in exactly that order.
std::optional<MenuContents> menu_contents(HMENU menu) {
    wire::Writer w(wire::Op::MenuItems);
    w.u32(from_hmenu(menu));
    Answer a = request(w);
    if (!a.ok()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return std::nullopt;
    }
    auto r = a.reader();
    MenuContents out;
    out.popup = r.u32() != 0;
    uint32_t n = r.u32();
    // Checking r.ok() stops reading at a short answer; the check below then rejects the partial
    // list, so callers get every entry or nothing.
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        MenuEntry e;
        e.flags = r.u32();
        e.id = r.u32();
        e.submenu = to_hmenu(r.u32());
        e.text = r.str();
        out.items.push_back(std::move(e));
    }
    if (!r.ok()) return std::nullopt;
    return out;
}

std::optional<ItemPlace> find_item(HMENU menu, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION) {
        auto contents = menu_contents(menu);
        if (!contents) return std::nullopt;
        if (item >= contents->items.size()) {
            SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
            return std::nullopt;
        }
        return ItemPlace{menu, item, contents->items[item]};
    }
    // Reads the top menu first so that a bad handle reports ERROR_INVALID_MENU_HANDLE.
    // find_command alone would fail silently and fall through to ERROR_MENU_ITEM_NOT_FOUND.
    if (!menu_contents(menu)) return std::nullopt;
    auto place = find_command(menu, item, 0);
    if (!place) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return place;
}

// The answer carries the item's flags as they were before the change. A NotFound status means the
// menu is missing; any other failure means the position is.
std::optional<UINT> set_item_flags(HMENU menu, UINT position, UINT mask, UINT bits) {
    wire::Writer w(wire::Op::MenuSetFlags);
    w.u32(from_hmenu(menu)).u32(position).u32(mask).u32(bits);
    Answer a = request(w);
    if (!a.ok()) {
        SetLastError(a.status == wire::Status::NotFound ? ERROR_INVALID_MENU_HANDLE : ERROR_MENU_ITEM_NOT_FOUND);
        return std::nullopt;
    }
    return a.reader().u32();
}

bool attach_menu(HWND hwnd, HMENU menu) {
    wire::Writer w(wire::Op::MenuAttach);
    w.u32(from_hwnd(hwnd)).u32(from_hmenu(menu));
    Answer a = request(w);
    // Here NotFound names the menu; any other failure is blamed on the window.
    if (!a.ok())
        SetLastError(a.status == wire::Status::NotFound ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_WINDOW_HANDLE);
    return a.ok();
}

HMENU window_menu(HWND hwnd, bool system, bool revert) {
    wire::Writer w(wire::Op::MenuOfWindow);
    // The two booleans travel as 0 or 1 words after the window handle.
    w.u32(from_hwnd(hwnd)).u32(system ? 1 : 0).u32(revert ? 1 : 0);
    Answer a = request(w);
    if (!a.ok()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return to_hmenu(a.reader().u32());
}


}  // namespace w32::client
