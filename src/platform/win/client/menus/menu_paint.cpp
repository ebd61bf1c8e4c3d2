// Painting of menu bars and pop-ups in the menu colours and the menu font.
#include "platform/win/client/menus/menu_paint.h"

#include "platform/win/client/gdi/edges.h"
#include "platform/win/client/menus/menu_layout.h"

namespace w32::client {

namespace {

// Paints a window's menu bar and a pop-up's client area from the menu's contents and the
// rectangles that menu_layout computes for them, so painting and hit-testing share one geometry.
// For each entry, colours_of picks the face and text system colours from its flags, and draw_label
// writes the text transparently in the system font. Pop-ups add a 16-pixel check column on the
// left, an accelerator column at the layout's accelerator_x, and a submenu arrow in the last 16
// pixels.
struct EntryColours {
    int face;
    int text;
};

EntryColours colours_of(const MenuEntry& e) {
    bool lit = e.flags & MF_HILITE;
    // MF_GRAYED wins over MF_HILITE for the text, so a highlighted grayed entry has gray text on
    // the highlight face.
    int text = e.flags & MF_GRAYED ? COLOR_GRAYTEXT : lit ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT;
    return {lit ? COLOR_HIGHLIGHT : COLOR_MENU, text};
}

void check_mark(HDC dc, const RECT& column, COLORREF colour) {
    // The tick is made of 1-pixel columns 3 pixels tall: for a column 0..16 by 0..20, cx is 5 and
    // cy 10, so the short stroke steps down over x 5 to 7 and the long one steps up over x 8 to
    // 11.
    int cx = (column.left + column.right) / 2 - 3, cy = (column.top + column.bottom) / 2;
    for (int i = 0; i < 3; ++i) fill_color(dc, {cx + i, cy - 1 + i, cx + i + 1, cy + 2 + i}, colour);
    for (int i = 0; i < 4; ++i) fill_color(dc, {cx + 3 + i, cy + 1 - i, cx + 4 + i, cy + 4 - i}, colour);
}

void draw_label(HDC dc, const std::string& text, RECT r, UINT align, COLORREF colour) {
    SetTextColor(dc, colour);
    DrawText(dc, text.c_str(), -1, &r, align | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace

void paint_menu_bar(HWND hwnd, HDC dc, const RECT& bar) {
    fill_sys(dc, bar, COLOR_MENU);
    fill_sys(dc, {bar.left, bar.bottom - 1, bar.right, bar.bottom}, COLOR_WINDOWFRAME);
    HMENU menu = GetMenu(hwnd);
    auto contents = menu ? menu_contents(menu) : std::nullopt;
    if (!contents) return;
    auto rects = bar_item_rects(*contents, bar);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const MenuEntry& e = contents->items[i];
        // Entries whose rectangle starts at or past the bar's right edge are not painted.
        if (e.separator() || rects[i].left >= bar.right) continue;
        auto c = colours_of(e);
        fill_sys(dc, rects[i], c.face);
        draw_label(dc, e.text.substr(0, e.text.find('\t')), rects[i], DT_CENTER, GetSysColor(c.text));
    }
}

void paint_popup(HDC dc, const MenuContents& menu) {
    PopupLayout layout = popup_layout(menu);
    RECT all{0, 0, layout.size.cx, layout.size.cy};
    fill_sys(dc, all, COLOR_MENU);
    raised_edge(dc, all, true);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    // layout.items and menu.items are indexed together, so the layout must be of this same menu.
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        const MenuEntry& e = menu.items[i];
        RECT r = layout.items[i];
        if (e.separator()) {
            int y = (r.top + r.bottom) / 2;
            // A separator is an etched line, a shadow line above a highlight line, each inset one
            // pixel from the sides.
            fill_sys(dc, {r.left + 1, y - 1, r.right - 1, y}, COLOR_BTNSHADOW);
            fill_sys(dc, {r.left + 1, y, r.right - 1, y + 1}, COLOR_BTNHIGHLIGHT);
            continue;
        }
        auto c = colours_of(e);
        COLORREF text = GetSysColor(c.text);
        fill_sys(dc, r, c.face);
        if (e.flags & MF_CHECKED) check_mark(dc, {r.left, r.top, r.left + 16, r.bottom}, text);
        auto tab = e.text.find('\t');
        draw_label(dc, e.text.substr(0, tab), {r.left + 16, r.top, r.right, r.bottom}, DT_LEFT, text);
        // Text after a tab is the accelerator, drawn in the column shared by all entries, with
        // DT_NOPREFIX so an ampersand shows as itself.
        if (tab != std::string::npos)
            draw_label(dc, e.text.substr(tab + 1), {layout.accelerator_x, r.top, r.right - 16, r.bottom},
                       DT_LEFT | DT_NOPREFIX, text);
        if (e.opens()) arrow(dc, {r.right - 16, r.top, r.right, r.bottom}, Arrow::Right, text);
    }
}

}  // namespace w32::client
