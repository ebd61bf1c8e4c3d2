// The menu functions: making menus and their items, reading their state, and the menus a
// window holds. The state lives on the desktop, so every process reads the same menus.
#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"
#include "platform/win/client/gdi/paint_state.h"
#include "platform/win/client/menus/menu_access.h"

#include <algorithm>
#include <cstring>

using namespace w32::client;
namespace wire = w32::wire;

namespace {

// All ones is past any real item count, and the desktop appends at a position past the end, so
// AppendMenu always adds at the end.
constexpr uint32_t kAppend = 0xFFFFFFFFu;
// UINT(-1), the value the Win32 state functions return on failure.
constexpr UINT kFailed = static_cast<UINT>(-1);

HMENU create(bool popup) {
    wire::Writer w(wire::Op::MenuCreate);
    w.u32(popup ? 1 : 0);
    Answer a = request(w);
    if (!a.ok()) {
        // A Quota status becomes ERROR_NOT_ENOUGH_QUOTA; any other failure becomes
        // ERROR_INVALID_HANDLE.
        SetLastError(a.status == wire::Status::Quota ? ERROR_NOT_ENOUGH_QUOTA : ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return to_hmenu(a.reader().u32());
}

// The item fields as the request carries them. The text of a bitmap or owner-drawn item is
// the caller's value, not a string, and is never read.
void put_item(wire::Writer& w, UINT flags, UINT_PTR id, LPCSTR text) {
    bool popup = flags & MF_POPUP;
    bool has_text = !(flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)) && text;
    // Only the low 16 flag bits are sent. For a pop-up item the `id` argument is the sub-menu
    // handle, so it fills the second field and the command field is 0. For MF_POPUP with id 0x1234
    // the words are 0, 0x1234; for a command item they are 0x1234, 0.
    w.u32(flags & 0xFFFF).u32(popup ? 0 : static_cast<uint32_t>(id));
    w.u32(popup ? static_cast<uint32_t>(id) : 0).str(has_text ? text : "");
}

// The shared failure mapping for item requests: NotFound means the menu, anything else a bad
// argument.
bool answer_ok(const Answer& a) {
    if (a.ok()) return true;
    SetLastError(a.status == wire::Status::NotFound ? ERROR_INVALID_MENU_HANDLE : ERROR_INVALID_PARAMETER);
    return false;
}

bool insert_at(HMENU menu, uint32_t position, UINT flags, UINT_PTR id, LPCSTR text) {
    wire::Writer w(wire::Op::MenuInsert);
    w.u32(from_hmenu(menu)).u32(position);
    put_item(w, flags, id, text);
    return answer_ok(request(w));
}

bool remove(HMENU menu, UINT item, UINT flags, bool destroy_inner) {
    // Resolving first means a by-command removal acts on the sub-menu that actually holds the
    // item. destroy_inner is what separates DeleteMenu from RemoveMenu.
    auto place = find_item(menu, item, flags);
    if (!place) return false;
    wire::Writer w(wire::Op::MenuRemove);
    w.u32(from_hmenu(place->menu)).u32(place->position).u32(destroy_inner ? 1 : 0);
    return answer_ok(request(w));
}

void repaint_bar_of(HWND hwnd) {
    // Only windows of the calling thread have their frame invalidated; other threads' windows and
    // a null handle are left alone.
    if (hwnd && is_this_thread(hwnd)) invalidate_frame(hwnd);
}

}  // namespace

extern "C" {

HMENU CreateMenu(void) { return create(false); }
HMENU CreatePopupMenu(void) { return create(true); }

BOOL DestroyMenu(HMENU menu) {
    wire::Writer w(wire::Op::MenuDestroy);
    w.u32(from_hmenu(menu));
    return answer_ok(request(w)) ? TRUE : FALSE;
}

// A null handle is rejected before any request is made.
BOOL IsMenu(HMENU menu) { return menu && menu_contents(menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
    // MF_BYPOSITION is dropped because the position is given outright and the bit is not part of
    // the item's state.
    return insert_at(menu, kAppend, flags & ~static_cast<UINT>(MF_BYPOSITION), id, text) ? TRUE : FALSE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
    UINT item_flags = flags & ~static_cast<UINT>(MF_BYPOSITION);
    if (flags & MF_BYPOSITION) {
        // A position past the end (-1 among them) appends.
        return insert_at(menu, position, item_flags, id, text) ? TRUE : FALSE;
    }
    // By command, the new item goes before the found item, inside whichever sub-menu holds it.
    auto place = find_item(menu, position, MF_BYCOMMAND);
    if (!place) return FALSE;
    return insert_at(place->menu, place->position, item_flags, id, text) ? TRUE : FALSE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
    // The same `flags` pick the look-up (MF_BYPOSITION) and, without that bit, become the item's
    // new flags.
    auto place = find_item(menu, position, flags);
    if (!place) return FALSE;
    wire::Writer w(wire::Op::MenuModify);
    w.u32(from_hmenu(place->menu)).u32(place->position);
    put_item(w, flags & ~static_cast<UINT>(MF_BYPOSITION), id, text);
    return answer_ok(request(w)) ? TRUE : FALSE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return remove(menu, position, flags, true) ? TRUE : FALSE; }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return remove(menu, position, flags, false) ? TRUE : FALSE; }

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
    // `enable` doubles as the look-up flags, so MF_BYPOSITION in it selects lookup by position.
    auto place = find_item(menu, item, enable);
    if (!place) return kFailed;
    // Only the grayed and disabled bits change. MF_ENABLED is 0, so passing it clears both, while
    // MF_GRAYED sets one and clears the other.
    auto old = set_item_flags(place->menu, place->position, MF_GRAYED | MF_DISABLED,
                              enable & (MF_GRAYED | MF_DISABLED));
    if (!old) return kFailed;
    // A grayed item's state holds MF_DISABLED too, but the answer names one state.
    if (*old & MF_GRAYED) return MF_GRAYED;
    return *old & MF_DISABLED ? MF_DISABLED : MF_ENABLED;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
    auto place = find_item(menu, item, check);
    if (!place) return kFailed;
    auto old = set_item_flags(place->menu, place->position, MF_CHECKED, check & MF_CHECKED);
    // The previous check bit is the answer: MF_CHECKED, or 0 for unchecked.
    return old ? (*old & MF_CHECKED) : kFailed;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite) {
    auto place = find_item(menu, item, hilite);
    // A failed look-up or flag change returns FALSE without repainting.
    if (!place || !set_item_flags(place->menu, place->position, MF_HILITE, hilite & MF_HILITE)) return FALSE;
    repaint_bar_of(hwnd);
    return TRUE;
}

int GetMenuItemCount(HMENU menu) {
    auto contents = menu_contents(menu);
    // -1 for a menu that cannot be read; menu_contents has already set the error.
    return contents ? static_cast<int>(contents->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    if (position < 0) return kFailed;
    auto place = find_item(menu, static_cast<UINT>(position), MF_BYPOSITION);
    // An entry that opens a sub-menu has no command id, so it also answers -1.
    if (!place || place->entry.opens()) return kFailed;
    return place->entry.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    auto place = find_item(menu, item, flags);
    if (!place) return kFailed;
    if (place->entry.opens()) {
        // A pop-up entry: its item count in the high byte, its flags in the low one.
        int count = GetMenuItemCount(place->entry.submenu);
        // Example: an MF_POPUP (0x10) entry whose sub-menu holds 5 items gives (5 << 8) | 0x10 =
        // 0x510. An unreadable sub-menu counts as 0.
        return (static_cast<UINT>(std::max(count, 0)) << 8) | (place->entry.flags & 0xFF);
    }
    return place->entry.flags & 0xFFFF;
}

int GetMenuString(HMENU menu, UINT item, LPSTR text, int max_count, UINT flags) {
    auto place = find_item(menu, item, flags);
    if (!place) return 0;
    const std::string& s = place->entry.text;
    // With no buffer or a size of 0 or less, only the text's length is returned and nothing is
    // written.
    if (!text || max_count <= 0) return static_cast<int>(s.size());
    // One byte is kept for the terminator. Text "Open" with max_count 3 copies "Op" and returns 2.
    std::size_t n = std::min<std::size_t>(s.size(), static_cast<std::size_t>(max_count - 1));
    std::memcpy(text, s.data(), n);
    text[n] = 0;
    return static_cast<int>(n);
}

HMENU GetSubMenu(HMENU menu, int position) {
    // A negative position is rejected before it is cast to UINT.
    if (position < 0) return nullptr;
    auto place = find_item(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return place && place->entry.opens() ? place->entry.submenu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
    if (!attach_menu(hwnd, menu)) return FALSE;
    // Only the calling thread's windows are told and repainted; the attach itself happens for any
    // window.
    if (is_this_thread(hwnd)) {
        // The bar takes room from the client area: the window hears its new size.
        if (auto f = window_facts(hwnd))
            SendMessage(hwnd, WM_SIZE, SIZE_RESTORED,
                        MAKELPARAM(f->client.right - f->client.left, f->client.bottom - f->client.top));
        invalidate_frame(hwnd);
    }
    return TRUE;
}

HMENU GetMenu(HWND hwnd) { return window_menu(hwnd, false); }

BOOL DrawMenuBar(HWND hwnd) {
    // The explicit check sets the error; repaint_bar_of alone would skip a bad handle silently.
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    repaint_bar_of(hwnd);
    return TRUE;
}

// Any nonzero revert counts as true.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) { return window_menu(hwnd, true, revert != FALSE); }

}  // extern "C"
