// The list box ("ListBox") and the combo box's list ("ComboLBox"): the LB_ messages, the
// mouse and keys in single, multiple and extended selection, LBN_ notifications to the
// parent (for user actions only), scrolling by the window's own vertical scroll bar, and
// owner-drawn items measured and drawn by the parent.
#include "platform/win/client/gdi/text_measure.h"
#include "platform/win/controls/class_procs.h"
#include "platform/win/controls/control_paint.h"
#include "platform/win/controls/listbox.h"
#include "platform/win/controls/listbox_items.h"
#include "platform/win/controls/listbox_look.h"
#include "platform/win/controls/notify.h"
#include "platform/win/controls/window_state.h"

#include <algorithm>
#include <cstring>

namespace w32::controls {

namespace {

// Per-window state, attached in create and released on WM_NCDESTROY. The items hold their own
// selection, caret, anchor and top index. The flags here come from the creation style, plus the
// focus and mouse-tracking status.
struct ListBoxState {
    ListItems items;
    bool sorted = false;
    bool strings = true;     // texts are kept (not an owner-drawn list without strings)
    bool owner_draw = false;
    bool notify = false;     // LBS_NOTIFY, always for a combo box's list
    bool combo_list = false;
    bool tracking = false;   // the left button went down on the list
    bool focused = false;
    bool scroll_bar = false;  // made with WS_VSCROLL: the bar comes and goes with the items
    // Pixel height of every row, from the font or from the parent's WM_MEASUREITEM answer. Every
    // division by it is guarded with max(1, ...).
    int item_height = 0;
    HFONT font = nullptr;
    WPARAM extended_key = 0;

    explicit ListBoxState(SelectionMode mode) : items(mode) {}
};

ListBoxState* state(HWND hwnd) { return state_of<ListBoxState>(hwnd); }

// When both LBS_EXTENDEDSEL and LBS_MULTIPLESEL are set, extended selection wins.
SelectionMode mode_for(DWORD style) {
    if (style & LBS_EXTENDEDSEL) return SelectionMode::Extended;
    if (style & LBS_MULTIPLESEL) return SelectionMode::Multiple;
    return SelectionMode::Single;
}

int client_height(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r.bottom - r.top;
}

// Whole rows that fit, never below 1. A 100-pixel client with 16-pixel rows gives 6. A client
// shorter than one row still counts 1, so paging and the scroll page are never 0.
long visible_count(HWND hwnd, const ListBoxState& st) {
    return std::max(1L, static_cast<long>(client_height(hwnd) / std::max(1, st.item_height)));
}

// Only LBN_SELCHANGE and LBN_DBLCLK pass through this LBS_NOTIFY check. The focus notifications
// call notify_parent directly and reach the parent whatever the style.
void notify(HWND hwnd, const ListBoxState& st, WORD code) {
    if (st.notify) notify_parent(hwnd, code);
}

// The vertical scroll bar follows the items: hidden while they all fit.
void update_scroll_bar(HWND hwnd, ListBoxState& st) {
    // A list made without WS_VSCROLL leaves the scroll bar alone.
    if (!st.scroll_bar) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // With LBS_DISABLENOSCROLL the bar stays shown but disabled when everything fits, instead of
    // being hidden.
    if (style_of(hwnd) & LBS_DISABLENOSCROLL) info.fMask |= SIF_DISABLENOSCROLL;
    info.nMin = 0;
    // The range is the item indexes and the page is the rows in view, so the thumb position equals
    // the top index. An empty list gives the range 0..0.
    info.nMax = static_cast<int>(std::max(0L, st.items.count() - 1));
    info.nPage = static_cast<UINT>(visible_count(hwnd, st));
    info.nPos = static_cast<int>(st.items.top());
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

// Clamps the top so the last page stays full. With 20 items and 6 rows, tops 0..14 are allowed,
// and 30 becomes 14. An unchanged top returns without a repaint.
void set_top(HWND hwnd, ListBoxState& st, long top) {
    long last = std::max(0L, st.items.count() - visible_count(hwnd, st));
    long wanted = std::clamp(top, 0L, last);
    if (wanted == st.items.top()) return;
    st.items.set_top(wanted);
    update_scroll_bar(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls as little as possible. An item above the view becomes the top row, and one below it
// becomes the bottom row. For example, with top 0 and 6 rows, index 9 makes the top 4.
void make_visible(HWND hwnd, ListBoxState& st, long index) {
    if (!st.items.valid(index)) return;
    long visible = visible_count(hwnd, st);
    if (index < st.items.top()) set_top(hwnd, st, index);
    else if (index >= st.items.top() + visible) set_top(hwnd, st, index - visible + 1);
}

// Called after the item count, the row height or the font changes, since each of these moves the
// scroll range or the rows on screen.
void changed(HWND hwnd, ListBoxState& st) {
    update_scroll_bar(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Maps a client y to an item index. With top 3 and 16-pixel rows, y 40 gives 3 + 2 = 5. It gives
// -1 outside the client or below the last item.
long item_at(HWND hwnd, const ListBoxState& st, int y) {
    if (y < 0 || y >= client_height(hwnd)) return -1;
    long index = st.items.top() + y / std::max(1, st.item_height);
    return st.items.valid(index) ? index : -1;
}

// ---- LB_ messages ---------------------------------------------------------------------------

std::string text_argument(const ListBoxState& st, LPARAM lp) {
    // Only a list with strings reads lp as a NUL-terminated text. A null lp becomes an empty text.
    if (!st.strings || !lp) return {};
    return reinterpret_cast<const char*>(lp);
}

// In a list without strings, lp is the item's data. Items of a list with strings start with data
// 0.
ULONG_PTR data_argument(const ListBoxState& st, LPARAM lp) { return st.strings ? 0 : static_cast<ULONG_PTR>(lp); }

// Where a new item of a sorted list without strings goes: the parent compares the items
// (WM_COMPAREITEM, the new one first), and it goes before the first that it precedes.
long compared_position(HWND hwnd, const ListBoxState& st, ULONG_PTR data) {
    // Without a parent to ask, the new item is appended.
    HWND parent = GetParent(hwnd);
    if (!parent) return st.items.count();
    COMPAREITEMSTRUCT c{};
    c.CtlType = st.combo_list ? ODT_COMBOBOX : ODT_LISTBOX;
    c.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    c.hwndItem = hwnd;
    // -1 marks the new item, which has no index yet.
    c.itemID1 = static_cast<UINT>(-1);
    c.itemData1 = data;
    long low = 0, high = st.items.count();
    // Binary search for the first item that the parent orders after the new one. A result of 0
    // goes right, so a new item lands after all its equals.
    while (low < high) {
        long mid = (low + high) / 2;
        c.itemID2 = static_cast<UINT>(mid);
        c.itemData2 = st.items.at(mid)->data;
        auto order = static_cast<int>(SendMessage(parent, WM_COMPAREITEM, c.CtlID, reinterpret_cast<LPARAM>(&c)));
        if (order < 0) high = mid;
        else low = mid + 1;
    }
    return low;
}

// LB_ADDSTRING goes through ListItems::add, which sorts by text when asked. A sorted list without
// strings takes the position from the parent's comparisons and inserts there. LB_INSERTSTRING
// always inserts at the given index. A negative result is an error and causes no repaint.
LRESULT add_item(HWND hwnd, ListBoxState& st, long index, LPARAM lp, bool add) {
    if (add && st.sorted && !st.strings) index = compared_position(hwnd, st, data_argument(st, lp));
    long at = add && (st.strings || !st.sorted) ? st.items.add(text_argument(st, lp), data_argument(st, lp), st.sorted)
                                                : st.items.insert(index, text_argument(st, lp), data_argument(st, lp));
    if (at >= 0) changed(hwnd, st);
    return at;
}

// The caller's buffer must hold the text plus its NUL, since size + 1 bytes are copied. The
// returned length leaves out the NUL.
LRESULT get_text(const ListBoxState& st, WPARAM wp, LPARAM lp) {
    const ListItem* item = st.items.at(static_cast<long>(wp));
    if (!item) return LB_ERR;
    auto* out = reinterpret_cast<char*>(lp);
    if (!st.strings) {
        // A list without strings hands out the item's data in place of a text.
        if (out) std::memcpy(out, &item->data, sizeof item->data);
        return sizeof item->data;
    }
    if (out) std::memcpy(out, item->text.c_str(), item->text.size() + 1);
    return static_cast<LRESULT>(item->text.size());
}

LRESULT find(const ListBoxState& st, WPARAM wp, LPARAM lp, bool exact) {
    // wp is read as a signed 32-bit value, so -1 (search from the start) stays -1 where WPARAM is
    // 64-bit and unsigned.
    auto start = static_cast<long>(static_cast<int32_t>(wp));
    // Without strings, the search compares data values, and exact makes no difference.
    if (!st.strings) return st.items.find_data(start, static_cast<ULONG_PTR>(lp));
    return lp ? st.items.find(start, reinterpret_cast<const char*>(lp), exact) : LB_ERR;
}

LRESULT set_cur_sel(HWND hwnd, ListBoxState& st, WPARAM wp) {
    if (st.items.mode() != SelectionMode::Single) return LB_ERR;
    auto index = static_cast<long>(static_cast<int32_t>(wp));
    bool valid = st.items.valid(index);
    // Repaints only when select_only reports a change.
    if (st.items.select_only(valid ? index : -1)) InvalidateRect(hwnd, nullptr, TRUE);
    if (!valid) return LB_ERR;  // -1 clears the selection and answers LB_ERR, as Win32 does
    make_visible(hwnd, st, index);
    return index;
}

// lp is the index and wp turns the selection on or off. A negative index goes to set_selected
// unchanged and does not move the caret.
LRESULT set_sel(HWND hwnd, ListBoxState& st, WPARAM wp, LPARAM lp) {
    if (st.items.mode() == SelectionMode::Single) return LB_ERR;
    auto index = static_cast<long>(static_cast<int32_t>(lp));
    LRESULT r = st.items.set_selected(index, wp != 0);
    if (r == LB_OKAY) {
        if (index >= 0) st.items.set_caret(index);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return r;
}

// wp caps how many indexes are returned, and out must have room for that many ints.
LRESULT get_sel_items(const ListBoxState& st, WPARAM wp, LPARAM lp) {
    if (st.items.mode() == SelectionMode::Single) return LB_ERR;
    auto* out = reinterpret_cast<int*>(lp);
    if (!out) return LB_ERR;
    std::vector<int> items = st.items.selected_items(wp);
    std::copy(items.begin(), items.end(), out);
    return static_cast<LRESULT>(items.size());
}

// Items scrolled out of view still get a rectangle: above the view its top is negative, and below
// it the rectangle lies past the client bottom.
LRESULT item_rect(HWND hwnd, const ListBoxState& st, WPARAM wp, LPARAM lp) {
    auto index = static_cast<long>(static_cast<int32_t>(wp));
    auto* out = reinterpret_cast<RECT*>(lp);
    if (!st.items.valid(index) || !out) return LB_ERR;
    RECT client{};
    GetClientRect(hwnd, &client);
    int top = static_cast<int>(index - st.items.top()) * st.item_height;
    *out = {client.left, top, client.right, top + st.item_height};
    return LB_OKAY;
}

// Answers LB_OKAY even when the range changed nothing.
LRESULT select_range(HWND hwnd, ListBoxState& st, bool on, long first, long last) {
    if (st.items.mode() == SelectionMode::Single) return LB_ERR;
    if (st.items.select_range(first, last, on)) InvalidateRect(hwnd, nullptr, TRUE);
    return LB_OKAY;
}

// Matches by prefix, searching from the index in wp. A single-selection list goes through
// set_cur_sel. The other modes add the match to the existing selection.
LRESULT select_string(HWND hwnd, ListBoxState& st, WPARAM wp, LPARAM lp) {
    long index = static_cast<long>(find(st, wp, lp, false));
    if (index < 0) return LB_ERR;
    if (st.items.mode() == SelectionMode::Single) return set_cur_sel(hwnd, st, static_cast<WPARAM>(index));
    st.items.set_selected(index, true);
    st.items.set_caret(index);
    make_visible(hwnd, st, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    return index;
}

// wp is clamped to kMostItems + 1 before narrowing to long, so a huge count fails has_room instead
// of wrapping to a small or negative number. Nothing is reserved here. The answer is the item
// total that room was asked for.
LRESULT init_storage(const ListBoxState& st, WPARAM wp, LPARAM lp) {
    // Room asked for by a count and a byte total that may come from another process.
    if (!st.items.has_room(static_cast<long>(std::min<WPARAM>(wp, ListItems::kMostItems + 1))) ||
        static_cast<ULONG_PTR>(lp) > ListItems::kMostTextBytes)
        return LB_ERRSPACE;
    return static_cast<LRESULT>(st.items.count() + static_cast<long>(wp));
}

// ---- user input -------------------------------------------------------------------------------

// The selection the user made by pressing on (or moving the caret to) `index`.
void choose(HWND hwnd, ListBoxState& st, long index, bool shift, bool ctrl, bool toggle) {
    if (!st.items.valid(index)) return;
    // Snapshot of the selection, compared at the end to decide whether a single-selection list
    // reports a change.
    auto before = st.items.selection();
    ListItems& items = st.items;
    switch (items.mode()) {
    case SelectionMode::Single: items.select_only(index); break;
    case SelectionMode::Multiple:
        // A multiple-selection list toggles only on a press or Space (toggle true). Keyboard and
        // drag moves change only its caret.
        if (toggle) items.set_selected(index, !items.at(index)->selected);
        break;
    case SelectionMode::Extended:
        // Shift with an anchor selects from the anchor to the index. Without Ctrl the old
        // selection is cleared first, with Ctrl the range is added to it. The anchor stays put, so
        // repeated Shift presses extend from the same point.
        if (shift && items.anchor() >= 0) {
            if (!ctrl) items.set_selected(-1, false);
            items.select_range(items.anchor(), index, true);
        } else if (ctrl && toggle) {
            items.set_selected(index, !items.at(index)->selected);
            items.set_anchor(index);
        } else {
            items.select_only(index);
            items.set_anchor(index);
        }
        break;
    }
    items.set_caret(index);
    make_visible(hwnd, st, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    // A multiple-selection list reports every press; the others only a change.
    if (items.mode() != SelectionMode::Single || before != items.selection()) notify(hwnd, st, LBN_SELCHANGE);
}

void press(HWND hwnd, ListBoxState& st, WPARAM wp, LPARAM lp, bool double_click) {
    int y = GET_Y_LPARAM(lp);
    // In a dropped combo list a press inside only highlights an item. The choice is taken on
    // release.
    if (st.combo_list && is_dropped_list(hwnd)) {
        // A dropped list holds the capture: a press outside it dismisses it.
        if (!client_contains(hwnd, {GET_X_LPARAM(lp), y})) {
            HWND combo = GetParent(hwnd);
            combo_list_done(combo, false);
            return;
        }
        long index = item_at(hwnd, st, y);
        if (index >= 0 && st.items.select_only(index)) InvalidateRect(hwnd, nullptr, TRUE);
        st.tracking = true;
        return;
    }
    // SetFocus sends WM_SETFOCUS at once, so LBN_SETFOCUS reaches the parent before any
    // LBN_SELCHANGE from this press.
    if (GetFocus() != hwnd) SetFocus(hwnd);
    long index = item_at(hwnd, st, y);
    if (index >= 0) choose(hwnd, st, index, (wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0, true);
    st.tracking = true;
    // With the capture, WM_MOUSEMOVE and WM_LBUTTONUP keep coming when the pointer leaves the
    // list, so dragging goes on and release ends tracking.
    SetCapture(hwnd);
    // LBN_DBLCLK is sent only on an item, and after the LBN_SELCHANGE that choose may send.
    if (double_click && index >= 0) notify(hwnd, st, LBN_DBLCLK);
}

void drag(HWND hwnd, ListBoxState& st, LPARAM lp) {
    bool dropped = st.combo_list && is_dropped_list(hwnd);
    if (!st.tracking && !dropped) return;
    long index = item_at(hwnd, st, GET_Y_LPARAM(lp));
    if (dropped) {
        // A dropped list highlights the item under the pointer, button down or not.
        if (index >= 0 && client_contains(hwnd, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) && st.items.select_only(index))
            InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    // Nothing happens over no item or over the caret's item, so holding the pointer still does not
    // re-notify.
    if (index < 0 || index == st.items.caret()) return;
    // Dragging extends an extended selection and moves a single one; a multiple-selection
    // list toggles only on presses.
    if (st.items.mode() == SelectionMode::Multiple) return;
    // Extended mode treats the drag as Shift from the anchor. Single mode just selects the item
    // under the pointer.
    choose(hwnd, st, index, st.items.mode() == SelectionMode::Extended, false, false);
}

void release(HWND hwnd, ListBoxState& st, LPARAM lp) {
    // Tracking is cleared before the combo check, so every release ends it.
    bool was_tracking = st.tracking;
    st.tracking = false;
    if (st.combo_list && is_dropped_list(hwnd)) {
        // The dropped list accepts the choice only when the press started on the list and the
        // release lands inside it.
        if (was_tracking && client_contains(hwnd, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}))
            combo_list_done(GetParent(hwnd), true);
        return;
    }
    if (GetCapture() == hwnd) ReleaseCapture();
}

// Page keys move one row less than a page, so the old caret row stays in view: caret 10 with 6
// rows goes to 15 on Page Down. Other keys give -1.
long moved_caret(HWND hwnd, const ListBoxState& st, WPARAM vk) {
    long caret = st.items.caret(), last = st.items.count() - 1, page = visible_count(hwnd, st);
    switch (vk) {
    case VK_UP: return std::max(0L, caret - 1);
    case VK_DOWN: return std::min(last, caret + 1);
    case VK_PRIOR: return std::max(0L, caret - page + 1);
    case VK_NEXT: return std::min(last, caret + page - 1);
    case VK_HOME: return 0;
    case VK_END: return last;
    default: return -1;
    }
}

void key(HWND hwnd, ListBoxState& st, WPARAM vk) {
    if (st.items.count() == 0) return;
    // The high bit of GetKeyState gives each modifier's state when this message was queued.
    bool shift = GetKeyState(VK_SHIFT) & 0x8000, ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    if (vk == VK_SPACE) {
        // In the multiple-selection modes, Space acts as a Ctrl+press on the caret's item and
        // toggles it. In extended mode with Shift it extends from the anchor instead. A
        // single-selection list ignores Space.
        if (st.items.mode() != SelectionMode::Single) choose(hwnd, st, st.items.caret(), shift, true, true);
        return;
    }
    long to = moved_caret(hwnd, st, vk);
    if (to < 0) return;
    // LBN_SELCHANGE is sent here even though only the caret moved.
    if (st.items.mode() == SelectionMode::Multiple || (st.items.mode() == SelectionMode::Extended && ctrl && !shift)) {
        // The caret moves alone; Space then toggles the item it is on.
        st.items.set_caret(to);
        make_visible(hwnd, st, to);
        InvalidateRect(hwnd, nullptr, TRUE);
        notify(hwnd, st, LBN_SELCHANGE);
        return;
    }
    choose(hwnd, st, to, shift, false, false);
}

// A printable character jumps to the next item after the caret whose text starts with it. Control
// characters and lists without strings are ignored.
void character(HWND hwnd, ListBoxState& st, WPARAM ch) {
    if (!st.strings || ch < 0x20) return;
    long index = st.items.next_starting_with(st.items.caret(), static_cast<char>(ch));
    if (index >= 0) choose(hwnd, st, index, false, false, false);
}

// ---- creation and owner-draw -------------------------------------------------------------

int measured_height(HWND hwnd, const ListBoxState& st) {
    // Starts from the font height. An owner-drawn list offers that to the parent as the default
    // and keeps whatever the parent leaves, at least 1.
    int height = client::font_height(drawing_font(st.font));
    if (!st.owner_draw) return height;
    MEASUREITEMSTRUCT m{};
    m.CtlType = st.combo_list ? ODT_COMBOBOX : ODT_LISTBOX;
    m.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    m.itemHeight = static_cast<UINT>(height);
    RECT r{};
    GetClientRect(hwnd, &r);
    m.itemWidth = static_cast<UINT>(r.right);
    if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
    return std::max(1, static_cast<int>(m.itemHeight));
}

// Runs on WM_NCCREATE, before WM_CREATE, so every later message finds the state. A combo box's
// list is always single-selection and always notifies.
LRESULT create(HWND hwnd, LPARAM lp, bool combo_list) {
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
    DWORD style = cs ? static_cast<DWORD>(cs->style) : 0;
    auto st = std::make_unique<ListBoxState>(combo_list ? SelectionMode::Single : mode_for(style));
    st->combo_list = combo_list;
    st->owner_draw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
    // Texts are kept unless the list is owner-drawn without LBS_HASSTRINGS.
    st->strings = !st->owner_draw || (style & LBS_HASSTRINGS);
    st->sorted = (style & LBS_SORT) != 0;
    st->notify = combo_list || (style & LBS_NOTIFY);
    st->scroll_bar = (style & WS_VSCROLL) != 0;
    attach_state(hwnd, std::move(st));
    // Hands WM_NCCREATE on to the default procedure, which supplies the answer that lets creation
    // go on.
    return DefWindowProc(hwnd, WM_NCCREATE, 0, lp);
}

ListLook look_of(HWND hwnd, const ListBoxState& st) {
    ListLook look;
    look.item_height = st.item_height;
    look.top = st.items.top();
    look.caret = st.items.caret();
    look.focused = st.focused;
    look.enabled = IsWindowEnabled(hwnd) != FALSE;
    look.font = st.font;
    look.owner_draw = st.owner_draw;
    look.combo_list = st.combo_list;
    // One extra row is copied, so a partly shown last row is drawn too.
    long visible = visible_count(hwnd, st) + 1;
    for (long i = st.items.top(); i < st.items.count() && i < st.items.top() + visible; ++i) {
        const ListItem* item = st.items.at(i);
        look.items.push_back({item->text, item->data, item->selected});
    }
    return look;
}

// Scroll-bar paging moves a whole page, unlike the page keys. SB_BOTTOM passes the count and
// relies on set_top to clamp it to the last full page.
void scroll(HWND hwnd, ListBoxState& st, WPARAM wp) {
    long top = st.items.top(), page = visible_count(hwnd, st);
    switch (LOWORD(wp)) {
    case SB_LINEUP: set_top(hwnd, st, top - 1); break;
    case SB_LINEDOWN: set_top(hwnd, st, top + 1); break;
    case SB_PAGEUP: set_top(hwnd, st, top - page); break;
    case SB_PAGEDOWN: set_top(hwnd, st, top + page); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: set_top(hwnd, st, HIWORD(wp)); break;
    case SB_TOP: set_top(hwnd, st, 0); break;
    case SB_BOTTOM: set_top(hwnd, st, st.items.count()); break;
    default: break;
    }
}

LRESULT list_messages(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, ListBoxState& st) {
    // wp read as a signed item index, shared by the LB_ messages that take one.
    auto index = static_cast<long>(static_cast<int32_t>(wp));
    switch (msg) {
    case WM_CREATE:
        // The height is measured here rather than in create, because it uses the client rectangle,
        // which is ready only once the window exists.
        st.item_height = measured_height(hwnd, st);
        update_scroll_bar(hwnd, st);
        return 0;
    case WM_NCDESTROY:
        release_state<ListBoxState>(hwnd);
        return DefWindowProc(hwnd, msg, wp, lp);
    case WM_PAINT: return paint_with(hwnd, [&](HDC dc) { paint_list(hwnd, dc, look_of(hwnd, st)); });
    case WM_SIZE:
        // Re-clamps the top, so a taller window does not leave empty rows below the last item,
        // then resizes the scroll page.
        set_top(hwnd, st, st.items.top());
        update_scroll_bar(hwnd, st);
        return 0;
    case WM_SETFONT:
        st.font = reinterpret_cast<HFONT>(wp);
        // An owner-drawn list keeps the height its parent gave, even when the font changes.
        if (!st.owner_draw) st.item_height = measured_height(hwnd, st);
        changed(hwnd, st);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st.font);
    // Asking for arrows and characters keeps a dialog from using those keys for its own
    // navigation, so they reach the list.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        st.focused = true;
        InvalidateRect(hwnd, nullptr, TRUE);
        notify_parent(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        st.focused = false;
        // Losing the focus in the middle of a drag ends the drag.
        if (st.tracking && GetCapture() == hwnd) ReleaseCapture();
        st.tracking = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        notify_parent(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: press(hwnd, st, wp, lp, false); return 0;
    case WM_LBUTTONDBLCLK: press(hwnd, st, wp, lp, true); return 0;
    case WM_MOUSEMOVE: drag(hwnd, st, lp); return 0;
    case WM_LBUTTONUP: release(hwnd, st, lp); return 0;
    case WM_CAPTURECHANGED: st.tracking = false; return 0;
    case WM_KEYDOWN: key(hwnd, st, wp); return 0;
    case WM_CHAR: character(hwnd, st, wp); return 0;
    case WM_VSCROLL: scroll(hwnd, st, wp); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;

    case LB_ADDSTRING: return add_item(hwnd, st, -1, lp, true);
    case LB_INSERTSTRING: return add_item(hwnd, st, index, lp, false);
    case LB_DELETESTRING: {
        // The answer is the number of items left, or a negative error that causes no repaint.
        long left = st.items.erase(index);
        if (left >= 0) changed(hwnd, st);
        return left;
    }
    case LB_RESETCONTENT:
        st.items.clear();
        changed(hwnd, st);
        return 0;
    case LB_GETCOUNT: return st.items.count();
    case LB_GETTEXT: return get_text(st, wp, lp);
    case LB_GETTEXTLEN: {
        const ListItem* item = st.items.at(index);
        if (!item) return LB_ERR;
        return st.strings ? static_cast<LRESULT>(item->text.size()) : static_cast<LRESULT>(sizeof item->data);
    }
    case LB_GETITEMDATA: {
        const ListItem* item = st.items.at(index);
        return item ? static_cast<LRESULT>(item->data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
        ListItem* item = st.items.at(index);
        if (!item) return LB_ERR;
        item->data = static_cast<ULONG_PTR>(lp);
        return LB_OKAY;
    }
    case LB_FINDSTRING: return find(st, wp, lp, false);
    case LB_FINDSTRINGEXACT: return find(st, wp, lp, true);
    case LB_SELECTSTRING: return select_string(hwnd, st, wp, lp);
    case LB_SETCURSEL: return set_cur_sel(hwnd, st, wp);
    case LB_GETCURSEL:
        // In the multiple-selection modes this answers the caret index, or LB_ERR when the list is
        // empty.
        if (st.items.mode() != SelectionMode::Single) return st.items.count() ? st.items.caret() : LB_ERR;
        return st.items.current();
    case LB_SETSEL: return set_sel(hwnd, st, wp, lp);
    case LB_GETSEL: {
        const ListItem* item = st.items.at(index);
        return item ? (item->selected ? 1 : 0) : LB_ERR;
    }
    case LB_GETSELCOUNT: return st.items.mode() == SelectionMode::Single ? LB_ERR : st.items.selected_count();
    case LB_GETSELITEMS: return get_sel_items(st, wp, lp);
    // First and last come from the low and high words of lp, so this message reaches only indexes
    // up to 65535.
    case LB_SELITEMRANGE: return select_range(hwnd, st, wp != 0, LOWORD(lp), HIWORD(lp));
    case LB_SELITEMRANGEEX: {
        long first = index, last = static_cast<long>(static_cast<int32_t>(lp));
        // A range given downwards deselects, as Win32 does.
        return first <= last ? select_range(hwnd, st, true, first, last) : select_range(hwnd, st, false, last, first);
    }
    case LB_GETTOPINDEX: return st.items.top();
    case LB_SETTOPINDEX:
        // 0 is accepted on an empty list.
        if (!st.items.valid(index) && !(index == 0 && st.items.count() == 0)) return LB_ERR;
        set_top(hwnd, st, index);
        return LB_OKAY;
    case LB_GETITEMRECT: return item_rect(hwnd, st, wp, lp);
    case LB_SETCARETINDEX:
        if (!st.items.valid(index)) return LB_ERR;
        st.items.set_caret(index);
        make_visible(hwnd, st, index);
        InvalidateRect(hwnd, nullptr, TRUE);
        return LB_OKAY;
    // An empty list answers 0 here rather than an error.
    case LB_GETCARETINDEX: return st.items.count() ? st.items.caret() : 0;
    case LB_SETANCHORINDEX:
        if (!st.items.valid(index)) return LB_ERR;
        st.items.set_anchor(index);
        return LB_OKAY;
    case LB_GETANCHORINDEX: return st.items.anchor();
    case LB_GETITEMHEIGHT: return st.item_height;
    case LB_SETITEMHEIGHT:
        // Heights outside 1..255 are refused.
        if (LOWORD(lp) == 0 || LOWORD(lp) > 255) return LB_ERR;
        st.item_height = LOWORD(lp);
        changed(hwnd, st);
        return LB_OKAY;
    case LB_INITSTORAGE: return init_storage(st, wp, lp);
    case LB_DIR: return LB_ERR;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

// WM_NCCREATE creates the state. Any message that arrives before it finds no state and goes to the
// default procedure.
LRESULT proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, bool combo_list) {
    if (msg == WM_NCCREATE) return create(hwnd, lp, combo_list);
    ListBoxState* st = state(hwnd);
    if (!st) return DefWindowProc(hwnd, msg, wp, lp);
    return list_messages(hwnd, msg, wp, lp, *st);
}

}  // namespace

LRESULT CALLBACK listbox_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return proc(hwnd, msg, wp, lp, false); }

LRESULT CALLBACK combo_list_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return proc(hwnd, msg, wp, lp, true); }

// The combo's list counts as dropped while it has the popup style.
bool is_dropped_list(HWND list) { return (style_of(list) & WS_POPUP) != 0; }

}  // namespace w32::controls
