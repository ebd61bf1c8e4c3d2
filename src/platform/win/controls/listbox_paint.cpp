// List boxes: items on the background the parent answers WM_CTLCOLORLISTBOX with, selected
// items in the highlight colours, a focus rectangle on the caret item while focused; owner-
// drawn items through WM_DRAWITEM to the parent.
#include "platform/win/client/gdi/edges.h"
#include "platform/win/controls/control_paint.h"
#include "platform/win/controls/listbox_look.h"

namespace w32::controls {

namespace {

constexpr int kTextMarginX = 2;

// Nothing is drawn when the list has no parent. Focus is reported only for the caret item and only
// while the list has the focus.
void draw_by_parent(HWND hwnd, HDC dc, const ListLook& look, long index, const ListLookItem& item, const RECT& r) {
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    DRAWITEMSTRUCT d{};
    d.CtlType = look.combo_list ? ODT_COMBOBOX : ODT_LISTBOX;
    d.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    d.itemID = static_cast<UINT>(index);
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = (item.selected ? ODS_SELECTED : 0) | (look.focused && index == look.caret ? ODS_FOCUS : 0) |
                  (look.enabled ? 0 : ODS_DISABLED);
    d.hwndItem = hwnd;
    d.hDC = dc;
    d.rcItem = r;
    d.itemData = item.data;
    // The struct lives on this frame for the duration of the synchronous send.
    SendMessage(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
}

}  // namespace

void paint_list(HWND hwnd, HDC dc, const ListLook& look) {
    RECT client;
    GetClientRect(hwnd, &client);
    // The whole client area is filled first, so rows below the last item show only the background.
    FillRect(dc, &client, parent_background(hwnd, dc, WM_CTLCOLORLISTBOX));
    // The colour is read after parent_background has run, so enabled, unselected items use the
    // DC's text colour as it stands then.
    COLORREF text_color = GetTextColor(dc);
    SelectObject(dc, drawing_font(look.font));
    SetBkMode(dc, TRANSPARENT);
    for (std::size_t i = 0; i < look.items.size(); ++i) {
        const auto& item = look.items[i];
        long index = look.top + static_cast<long>(i);
        // Row i sits at i * item_height and shows item top + i. With a height of 16, row 2 spans
        // 32..48.
        int top = static_cast<int>(i) * look.item_height;
        RECT r{client.left, top, client.right, top + look.item_height};
        // An owner-drawn list skips the fill, the text and the focus rectangle: the parent draws
        // all of them.
        if (look.owner_draw) {
            draw_by_parent(hwnd, dc, look, index, item, r);
            continue;
        }
        if (item.selected) client::fill_sys(dc, r, COLOR_HIGHLIGHT);
        // Disabled greys every item, selected ones included.
        SetTextColor(dc, !look.enabled ? GetSysColor(COLOR_GRAYTEXT) : item.selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text_color);
        TextOut(dc, r.left + kTextMarginX, r.top, item.text.c_str(), static_cast<int>(item.text.size()));
        if (look.focused && index == look.caret) DrawFocusRect(dc, &r);
    }
}

}  // namespace w32::controls
