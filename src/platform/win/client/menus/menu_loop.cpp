// The menu loop. Each open menu is a level: the bar (drawn in the owner's frame) or a
// "#32768" pop-up window. The highlighted entry of every level carries MF_HILITE on the
// desktop while it is highlighted, which is also what the painters draw.
#include "platform/win/client/menus/menu_loop.h"

#include "platform/win/client/core/link.h"
#include "platform/win/client/gdi/paint_state.h"
#include "platform/win/client/menus/menu_access.h"
#include "platform/win/client/menus/menu_layout.h"
#include "platform/win/common/nc_geometry.h"
#include "platform/win/common/text_layout.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace w32::client {

namespace {

// One open menu. rects is index-aligned with contents.items, including the system box entry at
// index 0 of a bar. The desktop position of an entry is its index minus offset.
struct Level {
    HMENU menu = nullptr;
    MenuContents contents;
    int selected = -1;
    HWND window = nullptr;  // the pop-up window; none for the bar
    bool system = false;    // the system menu
    int offset = 0;         // the bar: 1 when entry 0 stands for the system menu
    std::vector<RECT> rects;  // entries, screen coordinates
    bool bar() const { return window == nullptr; }
};

// Levels form a stack: levels_[0] is the bar or the first pop-up, open_selected pushes a level,
// and close_top pops one. done_ ends run(); finish() then clears the stack and tells the owner the
// loop is over.
class MenuLoop {
  public:
    MenuLoop(HWND owner, bool notify) : owner_(owner), notify_(notify) {}
    MenuLoop(const MenuLoop&) = delete;
    MenuLoop& operator=(const MenuLoop&) = delete;
    // Closing every level destroys any pop-up windows and clears highlights even when finish() was
    // never reached.
    ~MenuLoop() { close_to(0); }

    // kNoKey: the bar with nothing highlighted yet.
    static constexpr int kNoKey = -1;
    // The key is 0 to highlight the first bar entry, ' ' to open the system menu, or kNoKey for no
    // highlight; any other value is treated as a mnemonic character.
    bool start_bar(int key);
    // A press on the bar or the system box: the entry under the point opens (or is chosen).
    bool start_bar_at(POINT p);
    bool start_popup(HMENU menu, UINT flags, int x, int y);
    void run();
    void finish();
    std::optional<MenuEntry> chosen;
    bool chosen_system = false;

  private:
    bool take(MSG& m);
    bool key(MSG& m);
    void character(int ch);
    void mouse_down();
    void choose(std::size_t level);
    bool open_selected();
    void close_top();
    void close_to(std::size_t depth);
    void select(std::size_t level, int index, bool mouse = false);
    void move(std::size_t level, int step);
    void step_bar(int step);
    void set_hilite(Level& l, int index, bool on);
    void repaint(const Level& l);
    void tell_select(const Level& l, int index, bool mouse);
    int next_selectable(const Level& l, int from, int step) const;
    LRESULT send(UINT msg, WPARAM wp, LPARAM lp) { return SendMessage(owner_, msg, wp, lp); }

    HWND owner_;
    bool notify_;
    bool done_ = false;
    bool entered_ = false;  // WM_ENTERMENULOOP was sent, so the end is told too
    std::vector<Level> levels_;
};

bool MenuLoop::start_bar(int key) {
    Level bar;
    auto f = window_facts(owner_);
    if (!f) return false;
    bar.menu = GetMenu(owner_);
    if (bar.menu) {
        auto contents = menu_contents(bar.menu);
        if (contents) bar.contents = std::move(*contents);
    }
    // The system menu goes in as an extra pop-up entry at index 0. offset then keeps indices into
    // contents apart from desktop positions.
    HMENU system = (f->style & WS_SYSMENU) ? GetSystemMenu(owner_, FALSE) : nullptr;
    if (system) {
        MenuEntry entry;
        entry.flags = MF_POPUP;
        entry.submenu = system;
        bar.contents.items.insert(bar.contents.items.begin(), entry);
        bar.offset = 1;
    }
    // With neither a bar nor a system menu, no loop starts and no message is sent.
    if (bar.contents.items.empty()) return false;
    // Entry rectangles on the screen: the system box, then the bar's entries.
    const auto* info = process().info;
    Metrics metrics(static_cast<int>(info->screen_width), static_cast<int>(info->screen_height),
                    info->double_click_time.load());
    RECT wr = f->rect;
    // nc_layout gives frame parts relative to the window's top-left corner; `screen` shifts them
    // by the window's position.
    NcLayout layout = nc_layout(FrameStyle{f->style, f->exstyle, f->has_menu},
                                Rect{0, 0, wr.right - wr.left, wr.bottom - wr.top}, metrics);
    auto screen = [&](const RECT& r) { return RECT{r.left + wr.left, r.top + wr.top, r.right + wr.left, r.bottom + wr.top}; };
    if (system) bar.rects.push_back(screen(RECT{layout.system_menu_box.left, layout.system_menu_box.top,
                                                layout.system_menu_box.right, layout.system_menu_box.bottom}));
    if (bar.menu) {
        MenuContents real;
        // Only the real bar entries are measured. Their rects are added after the system box's, so
        // rects stays aligned with contents.
        real.items.assign(bar.contents.items.begin() + bar.offset, bar.contents.items.end());
        RECT area{layout.menu_bar.left, layout.menu_bar.top, layout.menu_bar.right, layout.menu_bar.bottom};
        for (const RECT& r : bar_item_rects(real, area)) bar.rects.push_back(screen(r));
    }
    if (notify_) send(WM_ENTERMENULOOP, FALSE, 0);
    // Set so that finish() sends the closing messages.
    entered_ = true;
    // ' ' with a system menu starts on the system menu; otherwise the bar's menu, or the system
    // menu when there is no bar.
    HMENU first = key == ' ' && system ? system : (bar.menu ? bar.menu : system);
    if (notify_) send(WM_INITMENU, reinterpret_cast<WPARAM>(first), 0);
    levels_.push_back(std::move(bar));
    Level& l = levels_[0];
    if (key == 0) {
        // The first real entry, e.g. index 1 when the system box is present, or index 0 when the
        // bar is empty and only the system box exists.
        select(0, l.offset < static_cast<int>(l.contents.items.size()) ? l.offset : 0);
        return true;
    }
    if (key == ' ') {
        if (!system) return false;
        select(0, 0);
        return open_selected();
    }
    if (key == kNoKey) return true;
    character(key);
    // This returns false when a single mnemonic match already chose a command. The choice is still
    // delivered, because run_bar_menu skips run() and then delivers.
    return !done_ && levels_[0].selected >= 0;
}

bool MenuLoop::start_bar_at(POINT p) {
    if (!start_bar(kNoKey)) return false;
    int index = item_at(levels_[0].rects, p);
    // A point outside every entry ends the loop with nothing chosen.
    if (index < 0) return false;
    select(0, index, true);
    choose(0);
    // choose() may have set chosen and done_ already; the caller then skips run() and delivers.
    return !done_ || chosen.has_value();
}

bool MenuLoop::start_popup(HMENU menu, UINT flags, int x, int y) {
    auto contents = menu_contents(menu);
    if (!contents) return false;
    entered_ = true;
    if (notify_) {
        send(WM_ENTERMENULOOP, TRUE, 0);
        send(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
        // The menu is read again after the notifications, so changes the owner makes while
        // handling them appear.
        contents = menu_contents(menu);
        if (!contents) return false;
    }
    PopupLayout layout = popup_layout(*contents);
    // The alignment flags make x and y the right, centre, bottom or middle edge. x = 300 with
    // TPM_RIGHTALIGN and a width of 100 gives a left edge of 200.
    if (flags & TPM_RIGHTALIGN) x -= layout.size.cx;
    else if (flags & TPM_CENTERALIGN) x -= layout.size.cx / 2;
    if (flags & TPM_BOTTOMALIGN) y -= layout.size.cy;
    else if (flags & TPM_VCENTERALIGN) y -= layout.size.cy / 2;
    Level l;
    l.menu = menu;
    l.contents = std::move(*contents);
    // A stand-in entry that "opens" the menu: the level is created the way a sub-menu is.
    RECT anchor{x, y, x, y};
    l.window = CreateWindowEx(WS_EX_TOPMOST, "#32768", "", WS_POPUP, anchor.left, anchor.top, layout.size.cx,
                              layout.size.cy, owner_, nullptr, nullptr, nullptr);
    if (!l.window) return false;
    // The pop-up window carries its menu handle in extra slot 0.
    SetWindowLongPtr(l.window, 0, reinterpret_cast<LONG_PTR>(menu));
    // Layout rects are client coordinates; they are shifted to the screen so item_at can test
    // cursor points.
    for (RECT r : layout.items) l.rects.push_back({r.left + x, r.top + y, r.right + x, r.bottom + y});
    // SW_SHOWNA shows the pop-up without activating it.
    ShowWindow(l.window, SW_SHOWNA);
    levels_.push_back(std::move(l));
    return true;
}

// Steps around with wrap-around, skipping separators, and gives -1 when every entry is a
// separator. The double modulo keeps negative steps in range: with n = 4, stepping -1 from 0 gives
// 3.
int MenuLoop::next_selectable(const Level& l, int from, int step) const {
    int n = static_cast<int>(l.contents.items.size());
    if (n == 0) return -1;
    int at = from;
    for (int tries = 0; tries < n; ++tries) {
        at = ((at + step) % n + n) % n;
        if (!l.contents.items[static_cast<std::size_t>(at)].separator()) return at;
    }
    return -1;
}

void MenuLoop::set_hilite(Level& l, int index, bool on) {
    // The local copy is updated too, so the level's snapshot matches the desktop.
    if (index < l.offset) return;  // the system box is no item of any menu
    auto& entry = l.contents.items[static_cast<std::size_t>(index)];
    entry.flags = on ? (entry.flags | MF_HILITE) : (entry.flags & ~static_cast<UINT>(MF_HILITE));
    set_item_flags(l.menu, static_cast<UINT>(index - l.offset), MF_HILITE, on ? MF_HILITE : 0);
}

void MenuLoop::repaint(const Level& l) {
    if (l.window) {
        InvalidateRect(l.window, nullptr, TRUE);
        UpdateWindow(l.window);
    } else if (IsWindow(owner_)) {
        invalidate_frame(owner_);
    }
}

void MenuLoop::tell_select(const Level& l, int index, bool mouse) {
    // WM_MENUSELECT carries a position for an entry that opens a sub-menu, and its command id
    // otherwise.
    if (!notify_ || index < 0) return;
    const MenuEntry& e = l.contents.items[static_cast<std::size_t>(index)];
    UINT flags = (e.flags & 0xFFFF) | MF_HILITE | (l.system ? MF_SYSMENU : 0) | (mouse ? MF_MOUSESELECT : 0);
    HMENU holder = l.menu;
    UINT item = e.opens() ? static_cast<UINT>(index - l.offset) : e.id;
    // The system box reports the system menu itself as the holder, with item 0.
    if (index < l.offset) {  // the system box: the system menu is what it holds
        flags |= MF_SYSMENU;
        holder = e.submenu;
        item = 0;
    }
    send(WM_MENUSELECT, MAKEWPARAM(item, flags), reinterpret_cast<LPARAM>(holder));
}

void MenuLoop::select(std::size_t level, int index, bool mouse) {
    Level& l = levels_[level];
    // Re-selecting the current entry does nothing, so no repaint or message is repeated.
    if (l.selected == index) return;
    if (l.selected >= 0) set_hilite(l, l.selected, false);
    l.selected = index;
    if (index >= 0) set_hilite(l, index, true);
    repaint(l);
    tell_select(l, index, mouse);
}

void MenuLoop::move(std::size_t level, int step) {
    Level& l = levels_[level];
    // Forward starts from -1 so the search can land on entry 0; backward starts from 0, so it
    // wraps to the last entry.
    int from = l.selected >= 0 ? l.selected : (step > 0 ? -1 : 0);
    int next = next_selectable(l, from, step);
    if (next >= 0) select(level, next);
}

bool MenuLoop::open_selected() {
    Level& l = levels_.back();
    if (l.selected < 0) return false;
    MenuEntry entry = l.contents.items[static_cast<std::size_t>(l.selected)];
    // Inactive sub-menu entries do not open.
    if (!entry.opens() || entry.inactive()) return false;
    // A pop-up is a system one if its parent is, or if it opens from the system box.
    bool system = l.system || l.selected < l.offset;
    RECT from = l.rects[static_cast<std::size_t>(l.selected)];
    bool below = l.bar();
    if (notify_) {
        // The position is 0 for the system menu opened from the bar, and the desktop position of
        // the entry otherwise.
        WORD position = static_cast<WORD>(system && l.bar() ? 0 : l.selected - l.offset);
        send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(entry.submenu), MAKELPARAM(position, system));
    }
    // Read after WM_INITMENUPOPUP so the owner's edits show.
    auto contents = menu_contents(entry.submenu);
    if (!contents || !IsWindow(owner_)) return false;
    PopupLayout layout = popup_layout(*contents);
    // From the bar the pop-up drops below the entry. A sub-menu sits to the right of its entry,
    // raised by the border so its first row lines up with the entry.
    int x = below ? from.left : from.right;
    int y = below ? from.bottom : from.top - kPopupBorder;
    int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
    // When the pop-up would pass the right edge, a bar pop-up is pushed left to fit, and a
    // sub-menu flips to the entry's left side. On an 800-wide screen, from.right 750 with a width
    // of 120 flips to from.left - 120.
    if (x + layout.size.cx > screen_w) x = below ? screen_w - layout.size.cx : from.left - layout.size.cx;
    if (y + layout.size.cy > screen_h) y = std::max(0L, static_cast<long>(screen_h - layout.size.cy));
    x = std::max(x, 0);
    Level next;
    next.menu = entry.submenu;
    next.contents = std::move(*contents);
    next.system = system;
    next.window = CreateWindowEx(WS_EX_TOPMOST, "#32768", "", WS_POPUP, x, y, layout.size.cx, layout.size.cy,
                                 owner_, nullptr, nullptr, nullptr);
    if (!next.window) return false;
    SetWindowLongPtr(next.window, 0, reinterpret_cast<LONG_PTR>(entry.submenu));
    for (RECT r : layout.items) next.rects.push_back({r.left + x, r.top + y, r.right + x, r.bottom + y});
    ShowWindow(next.window, SW_SHOWNA);
    levels_.push_back(std::move(next));
    // Opened from the keyboard: its first entry is highlighted.
    move(levels_.size() - 1, 1);
    return true;
}

void MenuLoop::close_top() {
    Level& l = levels_.back();
    // The desktop highlight is cleared before the window goes, so the item is not left marked
    // MF_HILITE.
    if (l.selected >= 0) set_hilite(l, l.selected, false);
    if (l.window) DestroyWindow(l.window);
    levels_.pop_back();
    // The highlight is back on the entry that opened it.
    if (!levels_.empty() && notify_ && !done_) tell_select(levels_.back(), levels_.back().selected, false);
}

void MenuLoop::close_to(std::size_t depth) {
    while (levels_.size() > depth) close_top();
}

void MenuLoop::step_bar(int step) {
    // Pop-ups are closed, the bar highlight moves, and a pop-up is reopened if one was open, so
    // the arrow keys walk across open menus.
    bool was_open = levels_.size() > 1;
    close_to(1);
    move(0, step);
    if (was_open) open_selected();
}

void MenuLoop::choose(std::size_t level) {
    Level& l = levels_[level];
    if (l.selected < 0) return;
    const MenuEntry& e = l.contents.items[static_cast<std::size_t>(l.selected)];
    // Levels deeper than this one are closed first, so open_selected opens from this level, which
    // is now the top.
    if (e.opens()) {
        close_to(level + 1);
        open_selected();
        return;
    }
    // Separators and inactive entries are ignored, and the loop keeps running.
    if (e.separator() || e.inactive()) return;
    chosen = e;
    chosen_system = l.system;
    done_ = true;
}

void MenuLoop::character(int ch) {
    std::size_t top = levels_.size() - 1;
    Level& l = levels_[top];
    // The character is lowered before comparing it with mnemonic_of's result.
    int wanted = std::tolower(static_cast<unsigned char>(ch));
    std::vector<int> matches;
    int n = static_cast<int>(l.contents.items.size());
    for (int k = 1; k <= n; ++k) {
        // In order from the entry after the highlighted one, so that equal mnemonics take turns.
        int i = ((l.selected < 0 ? -1 : l.selected) + k) % n;
        if (mnemonic_of(l.contents.items[static_cast<std::size_t>(i)].text) == wanted) matches.push_back(i);
    }
    // A sole match is chosen outright. Several matches only move the highlight, so pressing the
    // key again reaches the next one.
    if (matches.size() == 1) {
        select(top, matches[0]);
        choose(top);
        return;
    }
    if (matches.size() > 1) {
        select(top, matches[0]);
        return;
    }
    UINT kind = (l.bar() ? 0 : MF_POPUP) | (l.system ? MF_SYSMENU : 0);
    LRESULT answer = notify_ ? send(WM_MENUCHAR, MAKEWPARAM(ch, kind), reinterpret_cast<LPARAM>(l.menu)) : 0;
    // The low word is a desktop position, so offset is added to turn it into an index into
    // contents. The high word is the action.
    int index = LOWORD(answer) + l.offset;
    bool valid = index >= 0 && index < n;
    switch (HIWORD(answer)) {
    case MNC_CLOSE: done_ = true; break;
    case MNC_EXECUTE:
        if (valid) {
            select(top, index);
            choose(top);
        }
        break;
    case MNC_SELECT:
        if (valid) select(top, index);
        break;
    default:
        MessageBeep(0);
        // An unknown letter on the bar straight after Alt+letter ends the menu.
        if (l.bar() && l.selected < 0) done_ = true;
        break;
    }
}

bool MenuLoop::key(MSG& m) {
    std::size_t top = levels_.size() - 1;
    Level& l = levels_[top];
    bool has_bar = levels_[0].bar();
    switch (m.wParam) {
    case VK_DOWN:
    case VK_UP:
        // Down or Up on the bar opens the highlighted entry's pop-up.
        if (l.bar()) open_selected();
        else move(top, m.wParam == VK_DOWN ? 1 : -1);
        return true;
    case VK_RIGHT:
        // Right opens the highlighted sub-menu. Otherwise it moves to the next bar entry,
        // reopening its pop-up.
        if (!l.bar() && l.selected >= 0 && l.contents.items[static_cast<std::size_t>(l.selected)].opens())
            open_selected();
        else if (has_bar)
            step_bar(1);
        return true;
    case VK_LEFT:
        // Left closes a sub-menu below the first pop-up, or any pop-up when there is no bar. At
        // the first pop-up under a bar, it moves to the previous bar entry.
        if (levels_.size() > 2 || (!has_bar && levels_.size() > 1)) close_top();
        else if (has_bar) step_bar(-1);
        return true;
    case VK_RETURN: choose(top); return true;
    case VK_ESCAPE:
        if (levels_.size() > 1) close_top();
        else done_ = true;
        return true;
    case VK_MENU:
    case VK_F10: done_ = true; return true;
    default:
        // Other keys become characters: mnemonics.
        TranslateMessage(&m);
        return true;
    }
}

void MenuLoop::mouse_down() {
    POINT p;
    GetCursorPos(&p);
    // The topmost level is tried first, so a sub-menu lying over its parent gets the press.
    for (std::size_t level = levels_.size(); level-- > 0;) {
        int index = item_at(levels_[level].rects, p);
        if (index < 0) continue;
        // Levels above the pressed one close before the entry is chosen or opened.
        close_to(level + 1);
        select(level, index, true);
        choose(level);
        return;
    }
    done_ = true;  // a press anywhere else ends the menu
}

bool MenuLoop::take(MSG& m) {
    // Returns true for messages the loop swallows. Key and button releases and mouse moves are
    // dropped; everything else, such as painting, is dispatched as usual.
    switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return key(m);
    case WM_KEYUP:
    case WM_SYSKEYUP: return true;
    case WM_CHAR:
    case WM_SYSCHAR: character(static_cast<int>(m.wParam)); return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN: mouse_down(); return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: return true;
    default: return false;
    }
}

void MenuLoop::run() {
    MSG m{};
    while (!done_ && !levels_.empty()) {
        if (!IsWindow(owner_)) break;
        BOOL got = GetMessage(&m, nullptr, 0, 0);
        // GetMessage gives 0 for WM_QUIT and -1 on failure; either ends the loop.
        if (got <= 0) {
            // The application's own loop must still see the quit.
            if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (take(m)) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

void MenuLoop::finish() {
    // done_ is set first so close_top sends no WM_MENUSELECT while levels close.
    done_ = true;
    close_to(1);
    if (!levels_.empty()) {
        Level& l = levels_[0];
        if (l.selected >= 0) set_hilite(l, l.selected, false);
        l.selected = -1;
        if (l.window) DestroyWindow(l.window);
        else if (IsWindow(owner_)) invalidate_frame(owner_);
        levels_.clear();
    }
    if (!notify_ || !entered_ || !IsWindow(owner_)) return;
    // A flags word of 0xFFFF with a null menu is the Win32 notice that the menu has closed.
    send(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    send(WM_EXITMENULOOP, 0, 0);
}

// The chosen command reaches the owner the way Win32 delivers it: posted.
void deliver(HWND owner, const MenuLoop& loop) {
    if (!loop.chosen || !IsWindow(owner)) return;
    // A system-menu choice arrives as WM_SYSCOMMAND with the id in wParam; others as WM_COMMAND.
    if (loop.chosen_system) PostMessage(owner, WM_SYSCOMMAND, loop.chosen->id, 0);
    else PostMessage(owner, WM_COMMAND, MAKEWPARAM(loop.chosen->id, 0), 0);
}

// The loop over the bar, started as `start` says.
template <class Start>
void run_bar_menu(HWND owner, Start start) {
    // Bar loops always notify the owner.
    MenuLoop loop(owner, true);
    // run() is skipped when start failed or already chose a command, yet finish() and deliver()
    // still run.
    if (start(loop) && !loop.chosen) loop.run();
    loop.finish();
    deliver(owner, loop);
}

}  // namespace

void run_keyboard_menu(HWND owner, int key) {
    run_bar_menu(owner, [&](MenuLoop& loop) { return loop.start_bar(key); });
}

void run_mouse_menu(HWND owner, POINT at) {
    run_bar_menu(owner, [&](MenuLoop& loop) { return loop.start_bar_at(at); });
}

// Returns the chosen id, or 0 when start failed or nothing was chosen. With TPM_RETURNCMD the
// command is only returned, not posted.
UINT run_popup_menu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    MenuLoop loop(owner, !(flags & TPM_NONOTIFY));
    if (!loop.start_popup(menu, flags, x, y)) return 0;
    loop.run();
    loop.finish();
    if (!loop.chosen) return 0;
    if (!(flags & TPM_RETURNCMD)) deliver(owner, loop);
    return loop.chosen->id;
}

}  // namespace w32::client

extern "C" BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*) {
    // Both handles are checked before any window or message, so a failure leaves no trace beyond
    // the error code.
    if (!IsMenu(menu)) return FALSE;
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    UINT id = w32::client::run_popup_menu(menu, flags, x, y, hwnd);
    // Without TPM_RETURNCMD the answer is TRUE even when the menu closed with nothing chosen.
    return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(id) : TRUE;
}
