// Reading and changing menus held by the desktop: the one place the client library talks
// to the desktop about menus. The menu functions, the menu loop and the menu painters all
// go through it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace w32::client {

inline HMENU to_hmenu(uint32_t h) { return reinterpret_cast<HMENU>(static_cast<uintptr_t>(h)); }
inline uint32_t from_hmenu(HMENU h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }

struct MenuEntry {
    UINT flags = 0;
    UINT id = 0;
    HMENU submenu = nullptr;
    std::string text;
    bool separator() const { return flags & MF_SEPARATOR; }
    bool opens() const { return (flags & MF_POPUP) && submenu; }
    bool inactive() const { return flags & (MF_GRAYED | MF_DISABLED); }
};

struct MenuContents {
    bool popup = false;
    std::vector<MenuEntry> items;
};

// nullopt, with ERROR_INVALID_MENU_HANDLE, for a menu that does not exist.
std::optional<MenuContents> menu_contents(HMENU menu);

// Where an item lies: by position in `menu`, or by command anywhere below it (the first
// match, depth first). nullopt when the menu or the item does not exist.
struct ItemPlace {
    HMENU menu = nullptr;
    UINT position = 0;
    MenuEntry entry;
};
std::optional<ItemPlace> find_item(HMENU menu, UINT item, UINT flags);

// Changes the state bits under `mask`; the previous flags, or nullopt.
std::optional<UINT> set_item_flags(HMENU menu, UINT position, UINT mask, UINT bits);

// Gives a window its bar (null takes it away) without telling the window.
bool attach_menu(HWND hwnd, HMENU menu);

// A window's bar, or its system menu.
HMENU window_menu(HWND hwnd, bool system, bool revert = false);

}  // namespace w32::client
