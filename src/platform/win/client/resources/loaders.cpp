// LoadMenu and LoadString: menus built on the desktop from a module's menu table, strings
// copied from its string tables.
#include "platform/win/client/resources/resource_registry.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kNestingLimit = 32;

// Appends the items of one level from `at` to its MF_END item; false on a table that ends
// early or nests too deep, so that a faulty table never reads past its count.
bool build_level(HMENU menu, const W32_MENU_ITEM* items, UINT count, UINT& at, int depth) {
    if (depth > kNestingLimit) return false;
    while (at < count) {
        const W32_MENU_ITEM& item = items[at++];
        UINT flags = item.flags & ~static_cast<UINT>(MF_END);
        bool last = item.flags & MF_END;
        if (flags & MF_POPUP) {
            HMENU popup = CreatePopupMenu();
            if (!popup) return false;
            if (!build_level(popup, items, count, at, depth + 1) ||
                !AppendMenu(menu, flags, reinterpret_cast<UINT_PTR>(popup), item.text)) {
                DestroyMenu(popup);
                return false;
            }
        } else if (!AppendMenu(menu, flags, item.id, item.text)) {
            return false;
        }
        if (last) return true;
    }
    return depth == 0;  // the top level may end with the table
}

}  // namespace

extern "C" HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    const W32_RESOURCE* res = w32::client::find_resource(instance, RT_MENU, name);
    if (!res) return nullptr;
    HMENU menu = CreateMenu();
    if (!menu) return nullptr;
    UINT at = 0;
    if (!build_level(menu, static_cast<const W32_MENU_ITEM*>(res->data), res->count, at, 0)) {
        DestroyMenu(menu);
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return menu;
}

extern "C" int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int max) {
    if (!buffer || max <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = w32::client::find_string(instance, id);
    if (!text) {
        buffer[0] = 0;
        return 0;
    }
    std::size_t n = std::min<std::size_t>(std::strlen(text), static_cast<std::size_t>(max - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return static_cast<int>(n);
}
