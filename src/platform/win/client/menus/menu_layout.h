// Where a menu's entries lie: across the menu bar, and down a pop-up. The painters, the
// menu loop (placing pop-ups, hit-testing clicks) and tests all use these.
#pragma once

#include "platform/win/client/menus/menu_access.h"

#include <string>
#include <vector>

namespace w32::client {

// Text as drawn: without the '&' marks, with "&&" as one '&'.
std::string menu_text_without_marks(const std::string& text);

// The entries' rectangles inside `bar` (window coordinates), left to right.
std::vector<RECT> bar_item_rects(const MenuContents& menu, const RECT& bar);

struct PopupLayout {
    SIZE size{};              // the whole pop-up window, border included
    std::vector<RECT> items;  // client coordinates, inside the border
    int accelerator_x = 0;    // where texts after a tab start
};
PopupLayout popup_layout(const MenuContents& menu);

// The entry under a point, or -1.
int item_at(const std::vector<RECT>& items, POINT p);

inline constexpr int kPopupBorder = 2;

}  // namespace w32::client
