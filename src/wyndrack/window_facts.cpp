#include "wyndrack/window_facts.h"

#include <algorithm>
#include <vector>

#include "keys.h"

namespace wr {
namespace {

constexpr LRESULT kMinimumTextRoom = 100;
constexpr LRESULT kComboBoxTextRoom = 1000;
constexpr int kClassRoom = 100;

bool is_check_box_like(HWND window) {
    if (window_class(window) != "Button") return false;
    const LONG style = GetWindowLong(window, GWL_STYLE);
    return (style & 7) != 7 && (style & 11) != 11 && (style & (2 | 4 | 8)) != 0;
}

}  // namespace

std::string window_text(HWND window) {
    LRESULT length = window_class(window) == "ComboBox"
                         ? kComboBoxTextRoom
                         : std::max(SendMessage(window, WM_GETTEXTLENGTH, 0, 0), kMinimumTextRoom);
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.back() = '\0';
    return buffer.data();
}

std::string window_class(HWND window) {
    char name[kClassRoom] = {};
    if (GetClassName(window, name, kClassRoom) <= 0) return {};
    return name;
}

WORD window_state(HWND window) {
    WORD state = IsWindowVisible(window) ? VISIBLE_S : INVISIBLE_S;
    if (IsIconic(window))
        state |= ICONIC_S;
    else if (IsZoomed(window))
        state |= ZOOMED_S;
    else
        state |= RESTORED_S;
    state |= IsWindowEnabled(window) ? ENABLED_S : DISABLED_S;
    if (is_check_box_like(window)) {
        switch (SendMessage(window, BM_GETCHECK, 0, 0)) {
        case BST_CHECKED: state |= CHECKED_S; break;
        case BST_UNCHECKED: state |= UNCHECKED_S; break;
        case BST_INDETERMINATE: state |= INDETERMINATE_S; break;
        default: break;
        }
    }
    return state;
}

}  // namespace wr
