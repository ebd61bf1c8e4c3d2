// What a list box shows: the visible items from the first one down, with their selection,
// the caret item and the focus; drawn whole on every repaint.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace w32::controls {

struct ListLookItem {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

struct ListLook {
    std::vector<ListLookItem> items;  // from `top` on
    long top = 0;
    long caret = 0;
    int item_height = 1;
    bool focused = false;
    bool enabled = true;
    bool owner_draw = false;  // the parent draws each item (WM_DRAWITEM)
    bool combo_list = false;
    HFONT font = nullptr;
};

void paint_list(HWND hwnd, HDC dc, const ListLook& look);

}  // namespace w32::controls
