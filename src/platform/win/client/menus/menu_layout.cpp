// Menu geometry from the menu font's text widths.
#include "platform/win/client/menus/menu_layout.h"

#include "platform/win/client/gdi/text_measure.h"

#include <algorithm>

namespace w32::client {

namespace {

constexpr int kBarPadding = 6;      // left and right of a bar entry's text
constexpr int kMarkColumn = 16;     // the check mark's column, left of a pop-up's texts
constexpr int kArrowColumn = 16;    // the sub-menu arrow's column, right of them
constexpr int kAcceleratorGap = 16;
constexpr int kSeparatorHeight = 8;
constexpr int kItemPadding = 4;

// Splits at the first tab. Without a tab, the whole text is the label and the accelerator part is
// empty.
std::pair<std::string, std::string> split_at_tab(const std::string& text) {
    auto tab = text.find('\t');
    if (tab == std::string::npos) return {text, {}};
    return {text.substr(0, tab), text.substr(tab + 1)};
}

}  // namespace

// A '&' with a following character is dropped and that character is kept, so "&&File" gives
// "&File" and "E&xit" gives "Exit". A lone '&' at the very end is dropped.
std::string menu_text_without_marks(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        else if (text[i] == '&') continue;
        out += text[i];
    }
    return out;
}

std::vector<RECT> bar_item_rects(const MenuContents& menu, const RECT& bar) {
    std::vector<RECT> out;
    int x = bar.left;
    for (const MenuEntry& e : menu.items) {
        // Only the label before any tab is measured. A separator is just kBarPadding wide, and a
        // label 30 wide makes a 42-wide entry. Each rect stops one pixel above the bar's bottom.
        int width = e.separator() ? kBarPadding : measure_text(nullptr, menu_text_without_marks(split_at_tab(e.text).first)) + 2 * kBarPadding;
        out.push_back({x, bar.top, x + width, bar.bottom - 1});
        x += width;
    }
    return out;
}

PopupLayout popup_layout(const MenuContents& menu) {
    PopupLayout out;
    // Every non-separator row has the same height: the font height plus kItemPadding.
    int item_height = font_height(nullptr) + kItemPadding;
    int text_width = 0, accelerator_width = 0;
    for (const MenuEntry& e : menu.items) {
        auto [label, accelerator] = split_at_tab(e.text);
        text_width = std::max(text_width, measure_text(nullptr, menu_text_without_marks(label)));
        if (!accelerator.empty()) accelerator_width = std::max(accelerator_width, measure_text(nullptr, accelerator));
    }
    // Labels 60 wide with accelerators 40 wide give 16+60+16+40+16 = 148. With no accelerators the
    // gap is left out too, giving 92.
    int inner_width = kMarkColumn + text_width + (accelerator_width ? kAcceleratorGap + accelerator_width : 0) + kArrowColumn;
    int y = 0;
    for (const MenuEntry& e : menu.items) {
        int h = e.separator() ? kSeparatorHeight : item_height;
        out.items.push_back({kPopupBorder, kPopupBorder + y, kPopupBorder + inner_width, kPopupBorder + y + h});
        y += h;
    }
    // Computed even when no entry has an accelerator.
    out.accelerator_x = kPopupBorder + kMarkColumn + text_width + kAcceleratorGap;
    // An empty menu is still half a row tall: an item_height of 20 gives 10 + 4 = 14.
    out.size = {inner_width + 2 * kPopupBorder, std::max(y, item_height / 2) + 2 * kPopupBorder};
    return out;
}

int item_at(const std::vector<RECT>& items, POINT p) {
    // The first rect that holds the point wins; PtInRect leaves out the right and bottom edges.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (PtInRect(&items[i], p)) return static_cast<int>(i);
    return -1;
}

}  // namespace w32::client
