// The desktop's menu registry and the standard system menu.
#include "platform/win/server/menus.h"

#include <windows.h>

#include <functional>

namespace w32::server {

// `per_process_[pid]` inserts a zero count on a process's first call. Once the count reaches
// `kMenuQuota`, 0 is returned and nothing is allocated. Handles come from the incrementing
// counter, skipping 0 and any live handle. The first handle is 0x00A00001.
uint32_t MenuRegistry::create(int32_t pid, bool popup) {
    std::size_t& count = per_process_[pid];
    if (count >= kMenuQuota) return 0;
    uint32_t handle = 0;
    do {
        handle = ++next_;
    } while (handle == 0 || menus_.count(handle));
    menus_[handle] = Menu{pid, popup, {}};
    ++count;
    return handle;
}

Menu* MenuRegistry::find(uint32_t handle) {
    auto it = menus_.find(handle);
    return it == menus_.end() ? nullptr : &it->second;
}

// Submenu handles are collected before the erase because the erase frees the item list. The
// per-process count is dropped and its entry removed at zero. Any bar or system binding to this
// handle is cleared, and the submenus are destroyed recursively. A submenu that is already gone
// just returns false.
bool MenuRegistry::destroy(uint32_t handle) {
    auto it = menus_.find(handle);
    if (it == menus_.end()) return false;
    std::vector<uint32_t> inner;
    for (const MenuItem& item : it->second.items)
        if (item.submenu) inner.push_back(item.submenu);
    if (auto count = per_process_.find(it->second.pid); count != per_process_.end())
        if (--count->second == 0) per_process_.erase(count);
    menus_.erase(it);
    // Whoever still points at it now points at nothing.
    std::erase_if(bars_, [&](auto& e) { return e.second == handle; });
    std::erase_if(system_, [&](auto& e) { return e.second == handle; });
    for (uint32_t sub : inner) destroy(sub);
    return true;
}

// The search is depth-first through pop-up items. `read_item` refuses a pop-up that already
// contains its holder, which keeps the graph free of cycles this recursion would loop on.
bool MenuRegistry::contains(uint32_t outer, uint32_t inner) const {
    if (outer == inner) return true;
    auto it = menus_.find(outer);
    if (it == menus_.end()) return false;
    for (const MenuItem& item : it->second.items)
        if (item.submenu && contains(item.submenu, inner)) return true;
    return false;
}

// An absent key reads as 0, meaning no menu.
uint32_t MenuRegistry::lookup(const std::unordered_map<uint32_t, uint32_t>& m, uint32_t key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second;
}

// Passing menu 0 unbinds the window instead of storing a zero entry.
void MenuRegistry::set_bar(uint32_t hwnd, uint32_t menu) {
    if (menu) bars_[hwnd] = menu;
    else bars_.erase(hwnd);
}

void MenuRegistry::set_system(uint32_t hwnd, uint32_t menu) {
    if (menu) system_[hwnd] = menu;
    else system_.erase(hwnd);
}

void MenuRegistry::window_gone(uint32_t hwnd) {
    if (uint32_t bar = bar_of(hwnd)) destroy(bar);
    if (uint32_t sys = system_of(hwnd)) destroy(sys);
    bars_.erase(hwnd);
    system_.erase(hwnd);
}

// Handles are collected first so that `destroy` does not erase from `menus_` while the loop walks
// it. A handle already removed as the submenu of an earlier one just returns false.
void MenuRegistry::process_gone(int32_t pid) {
    std::vector<uint32_t> theirs;
    for (auto& [handle, menu] : menus_)
        if (menu.pid == pid) theirs.push_back(handle);
    for (uint32_t h : theirs) destroy(h);
}

// An enabled item gets flags 0; a disabled one gets MF_GRAYED|MF_DISABLED. For a maximized sizable
// window: Restore is enabled, Move, Size and Maximize are grayed, and Minimize follows
// WS_MINIMIZEBOX.
std::vector<MenuItem> standard_system_menu(uint32_t style, bool iconic, bool zoomed) {
    auto state = [](bool enabled) { return enabled ? 0u : static_cast<uint32_t>(MF_GRAYED | MF_DISABLED); };
    bool sizable = style & WS_THICKFRAME;
    return {
        {state(iconic || zoomed), SC_RESTORE, 0, "&Restore"},
        {state(!zoomed), SC_MOVE, 0, "&Move"},
        {state(sizable && !iconic && !zoomed), SC_SIZE, 0, "&Size"},
        {state((style & WS_MINIMIZEBOX) && !iconic), SC_MINIMIZE, 0, "Mi&nimize"},
        {state((style & WS_MAXIMIZEBOX) && !zoomed), SC_MAXIMIZE, 0, "Ma&ximize"},
        {MF_SEPARATOR, 0, 0, ""},
        {0, SC_CLOSE, 0, "&Close\tAlt+F4"},
        {MF_SEPARATOR, 0, 0, ""},
        {0, SC_TASKLIST, 0, "S&witch To...\tCtrl+Esc"},
    };
}

}  // namespace w32::server
