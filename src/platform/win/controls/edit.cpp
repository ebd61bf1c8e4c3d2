// The edit control ("Edit"): its own text and selection, typing and editing keys, mouse
// selection, the clipboard, the caret while it has the focus, and the EN_ notifications. A
// multi-line edit also moves between lines, keeps its first visible line in view of the
// caret and scrolls by its own vertical scroll bar. Every change is also written to the desktop's copy of the window text, so
// that other processes read the current text without asking this one.
#include "platform/win/controls/class_procs.h"
#include "platform/win/client/gdi/text_measure.h"
#include "platform/win/controls/control_paint.h"
#include "platform/win/controls/clipboard_text.h"
#include "platform/win/controls/edit_lines.h"
#include "platform/win/controls/edit_text.h"
#include "platform/win/controls/notify.h"
#include "platform/win/controls/window_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>

namespace w32::controls {

namespace {


// Per-window state, created on WM_NCCREATE by create(), found again with state_of() and released
// on WM_NCDESTROY. Each message reads it back from the window rather than holding it.
struct EditState {
    EditText text;
    // Only changed() sets this flag, on a user edit; WM_SETTEXT and EM_SETMODIFY are the only ways
    // to clear it.
    bool modified = false;
    // True only between set_focus() and kill_focus(), so the caret is moved or destroyed only
    // while this control created it.
    bool has_caret = false;
    bool selecting = false;  // a mouse selection holds the capture
    HFONT font = nullptr;
    char password_char = 0;
    bool multiline = false;
    int wrap_width = 0;          // a multi-line edit without ES_AUTOHSCROLL wraps at this width
    bool scroll_bar = false;     // a multi-line edit made with WS_VSCROLL
    std::size_t first_line = 0;  // the first line shown
};

// The high bit of GetKeyState is set while the key is down, as of the message being handled.
bool key_down(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Message arguments that carry a signed 32-bit position.
long position_argument(uintptr_t value) {
    // The value is cut to its low 32 bits and then sign-extended, so a WPARAM of 0xFFFFFFFF reads
    // as -1 on 64-bit builds as well.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Every inserted or assigned text passes through here. ES_UPPERCASE wins if both case styles are
// set.
std::string with_case_rule(HWND hwnd, std::string_view text) {
    std::string out(text);
    DWORD style = style_of(hwnd);
    if (style & ES_UPPERCASE) CharUpperBuff(out.data(), static_cast<DWORD>(out.size()));
    else if (style & ES_LOWERCASE) CharLowerBuff(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

bool read_only(HWND hwnd) { return (style_of(hwnd) & ES_READONLY) != 0; }

// The text as drawn: a password edit shows its character in place of each one.
std::string shown_text(const EditState& st) {
    // The result keeps the text's length, so x_of() measures the password characters rather than
    // the hidden ones.
    return st.password_char ? std::string(st.text.size(), st.password_char) : st.text.text();
}

// The lines as shown: wrapped at the client's width unless the edit scrolls sideways.
EditLines lines_of(const EditState& st) {
    // The lines are rebuilt on every call from the current text and wrap width. A wrap width of 0
    // means no wrapping.
    HFONT font = drawing_font(st.font);
    return EditLines(st.text.text(), st.wrap_width, [font](std::string_view run) { return client::measure_text(font, run); });
}

// Kept at least 1 so that visible_lines() and index_at() never divide by zero.
int line_height(const EditState& st) { return std::max(1, client::font_height(drawing_font(st.font))); }

// Where the boundary before character `index` lies in the client area (in its line, for a
// multi-line edit).
int x_of(const EditState& st, std::size_t index) {
    // Measures the shown text from the start of the index's line up to the index, then adds the
    // margin. For example, a single-line "abc" at index 2 gives 2 + width("ab").
    std::string shown = shown_text(st);
    index = std::min(index, shown.size());
    std::size_t from = 0;
    if (st.multiline) {
        EditLines lines = lines_of(st);
        from = lines.start(lines.line_of(index));
    }
    return kEditMarginX + client::measure_text(drawing_font(st.font), std::string_view(shown).substr(from, index - from));
}

int y_of(const EditState& st, std::size_t index) {
    if (!st.multiline) return kEditMarginY;
    auto line = static_cast<long>(lines_of(st).line_of(index));
    return kEditMarginY + (line - static_cast<long>(st.first_line)) * line_height(st);
}

void place_caret(const EditState& st) {
    // Without the caret nothing is moved; set_focus() places it again when the focus comes back.
    if (st.has_caret) SetCaretPos(x_of(st, st.text.caret()), y_of(st, st.text.caret()));
}

void set_wrap_width(HWND hwnd, EditState& st) {
    // Only a multi-line edit without ES_AUTOHSCROLL wraps; every other edit keeps wrap_width at 0.
    if (!st.multiline || (style_of(hwnd) & ES_AUTOHSCROLL)) return;
    RECT r{};
    GetClientRect(hwnd, &r);
    // The client width less both margins, at least 1. For example, a 100-pixel client wraps at 96.
    int width = std::max(1, static_cast<int>(r.right) - 2 * kEditMarginX);
    if (width == st.wrap_width) return;
    st.wrap_width = width;
    // A new width moves the line breaks, so the whole client area is repainted.
    InvalidateRect(hwnd, nullptr, FALSE);
}

std::size_t visible_lines(HWND hwnd, const EditState& st) {
    RECT r{};
    GetClientRect(hwnd, &r);
    // For example, a bottom of 50 and a line height of 16 give (50 - 1) / 16 = 3 lines. Never less
    // than 1.
    return static_cast<std::size_t>(std::max(1, static_cast<int>(r.bottom - kEditMarginY) / line_height(st)));
}

// The scroll bar of a multi-line edit follows its lines; it stays shown, greyed, while
// everything fits.
void update_scroll_bar(HWND hwnd, const EditState& st) {
    if (!st.scroll_bar) return;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // SIF_DISABLENOSCROLL greys the bar instead of hiding it when the page covers the whole range.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    // EditLines always holds at least one line, so nMax is never below 0.
    info.nMax = static_cast<int>(lines_of(st).count()) - 1;
    info.nPage = static_cast<UINT>(visible_lines(hwnd, st));
    info.nPos = static_cast<int>(st.first_line);
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

// Shows lines from `first` on, as far as the text goes; whether the view moved.
bool set_first_line(HWND hwnd, EditState& st, long first) {
    long lines = static_cast<long>(lines_of(st).count());
    // `last` is the highest first line that still fills the view. For example, 10 lines with 4
    // visible give 6, and the request is clamped to 0..6.
    long last = std::max(0L, lines - static_cast<long>(visible_lines(hwnd, st)));
    auto wanted = static_cast<std::size_t>(std::clamp(first, 0L, last));
    // An unchanged view leaves the scroll bar and caret as they are and reports no movement.
    if (wanted == st.first_line) return false;
    st.first_line = wanted;
    update_scroll_bar(hwnd, st);
    // The caret's y depends on first_line, so it must follow every scroll.
    place_caret(st);
    return true;
}

// Brings the caret's line into view.
void scroll_to_caret(HWND hwnd, EditState& st) {
    if (!st.multiline) return;
    auto line = static_cast<long>(lines_of(st).line_of(st.text.caret()));
    auto first = static_cast<long>(st.first_line), visible = static_cast<long>(visible_lines(hwnd, st));
    if (line < first) set_first_line(hwnd, st, line);
    else if (line >= first + visible) set_first_line(hwnd, st, line - visible + 1);
    else set_first_line(hwnd, st, first);  // a shorter text may leave too little below
}

void publish_text(HWND hwnd, const EditState& st) {
    // This is DefWindowProc's own WM_SETTEXT, so the window text is stored without coming back
    // into this control's WM_SETTEXT case.
    DefWindowProc(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(st.text.text().c_str()));
}

// After a change: the desktop's copy and the caret first, then the notifications (the
// parent may destroy the control while it handles them).
void changed(HWND hwnd, EditState& st, bool modified, bool cut, bool tell_change = true) {
    if (modified) st.modified = true;
    publish_text(hwnd, st);
    // The scroll bar range is refreshed first, because set_first_line() updates the bar only when
    // the first line actually moves.
    update_scroll_bar(hwnd, st);
    scroll_to_caret(hwnd, st);
    place_caret(st);
    notify_parent(hwnd, EN_UPDATE);
    if (tell_change) notify_parent(hwnd, EN_CHANGE);
    // `cut` means the inserted text was shortened to fit the limit.
    if (cut) notify_parent(hwnd, EN_MAXTEXT);
}

void replace_selection(HWND hwnd, EditState& st, std::string_view insert) {
    // The case rule is applied before EditText fits the text to the limit. When nothing changed
    // but the text was still cut, only EN_MAXTEXT is sent.
    auto result = st.text.replace_selection(with_case_rule(hwnd, insert));
    if (result.changed) changed(hwnd, st, true, result.cut);
    else if (result.cut) notify_parent(hwnd, EN_MAXTEXT);
}

void type_character(HWND hwnd, EditState& st, char ch) {
    if (read_only(hwnd)) return;
    // With no room left, the parent is told EN_MAXTEXT and the character is dropped without
    // touching the text.
    if (st.text.room() == 0) {
        notify_parent(hwnd, EN_MAXTEXT);
        return;
    }
    replace_selection(hwnd, st, std::string_view(&ch, 1));
}

void erase(HWND hwnd, EditState& st, bool backward) {
    if (read_only(hwnd)) return;
    // The erase calls report whether anything was removed, so a backspace at the start or a delete
    // at the end sends no notifications.
    if (backward ? st.text.erase_backward() : st.text.erase_forward()) changed(hwnd, st, true, false);
}

// The single-line edit takes the first line of what is pasted.
std::string_view first_line(std::string_view text) {
    // find() returns npos when the character is absent, and substr(0, npos) keeps the whole text.
    // For example, "ab\r\ncd" gives "ab".
    return text.substr(0, std::min(text.find('\r'), text.find('\n')));
}

// The character boundary nearest to client (x, y).
std::size_t index_at(const EditState& st, int x, int y = kEditMarginY) {
    std::size_t from = 0, to = st.text.size();
    if (st.multiline) {
        EditLines lines = lines_of(st);
        // The row is counted from first_line. For example, y 40 with a margin of 1 and a height of
        // 16 gives first_line + 2. Any row out of range is clamped to an existing line.
        long line = static_cast<long>(st.first_line) + (y - kEditMarginY) / line_height(st);
        auto clamped = static_cast<std::size_t>(std::clamp(line, 0L, static_cast<long>(lines.count()) - 1));
        from = lines.start(clamped);
        to = from + lines.length(clamped);
    }
    std::size_t best = from;
    // Scans the boundaries of the line from left to right, keeping the one nearest x. It stops at
    // the first boundary to the right of x, and a tie keeps the earlier boundary.
    for (std::size_t i = from + 1; i <= to; ++i) {
        if (std::abs(x_of(st, i) - x) < std::abs(x_of(st, best) - x)) best = i;
        if (x_of(st, i) > x) break;
    }
    return best;
}

// The character under client x (the text's size beyond its end).
std::size_t character_at(const EditState& st, int x) {
    // Returns the first character whose right edge lies past x.
    for (std::size_t i = 0; i < st.text.size(); ++i)
        if (x < x_of(st, i + 1)) return i;
    return st.text.size();
}

void move_caret(HWND hwnd, EditState& st, std::size_t to, bool extend) {
    // With `extend`, the anchor stays where it is and the selection grows or shrinks to `to`.
    st.text.move_caret(to, extend);
    scroll_to_caret(hwnd, st);
    place_caret(st);
}

// Up, Down, PgUp and PgDn of a multi-line edit: `lines` away, in the same column.
std::size_t line_moved(const EditState& st, long lines) {
    EditLines all = lines_of(st);
    std::size_t caret = st.text.caret(), line = all.line_of(caret);
    // The target line is clamped to the text, and at() clamps the column to that line. For
    // example, a caret in column 7 moved onto a 3-character line lands at that line's end.
    long to = std::clamp(static_cast<long>(line) + lines, 0L, static_cast<long>(all.count()) - 1);
    return all.at(static_cast<std::size_t>(to), caret - all.start(line));
}

std::size_t line_home(const EditState& st, bool end) {
    // A single-line edit has one line, so Home and End go to the ends of the text.
    if (!st.multiline) return end ? st.text.size() : 0;
    EditLines all = lines_of(st);
    std::size_t line = all.line_of(st.text.caret());
    // A line's end excludes its "\r\n"; a wrapped line ends after the blanks that stay on it.
    return end ? all.start(line) + all.length(line) : all.start(line);
}

void key_down_message(HWND hwnd, EditState& st, WPARAM vk) {
    bool shift = key_down(VK_SHIFT), ctrl = key_down(VK_CONTROL);
    const EditText& t = st.text;
    switch (vk) {
    case VK_LEFT:
        // A plain Left with a selection collapses it to its start instead of moving the caret;
        // Right does the same to the end.
        if (!shift && !ctrl && t.has_selection()) move_caret(hwnd, st, t.selection_start(), false);
        else move_caret(hwnd, st, ctrl ? t.word_left(t.caret()) : t.caret() - (t.caret() > 0), shift);
        break;
    case VK_RIGHT:
        if (!shift && !ctrl && t.has_selection()) move_caret(hwnd, st, t.selection_end(), false);
        else move_caret(hwnd, st, ctrl ? t.word_right(t.caret()) : t.caret() + 1, shift);
        break;
    case VK_HOME: move_caret(hwnd, st, ctrl ? 0 : line_home(st, false), shift); break;
    case VK_END: move_caret(hwnd, st, ctrl ? t.size() : line_home(st, true), shift); break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        // A single-line edit ignores the vertical keys.
        if (!st.multiline) break;
        auto page = static_cast<long>(visible_lines(hwnd, st));
        long lines = vk == VK_UP ? -1 : vk == VK_DOWN ? 1 : vk == VK_PRIOR ? -page : page;
        move_caret(hwnd, st, line_moved(st, lines), shift);
        break;
    }
    case VK_DELETE:
        // Shift+Del, Shift+Ins and Ctrl+Ins are sent as messages, so they take the same read-only
        // and password checks as the WM_ cases.
        if (shift) SendMessage(hwnd, WM_CUT, 0, 0);
        else erase(hwnd, st, false);
        break;
    case VK_INSERT:
        if (shift) SendMessage(hwnd, WM_PASTE, 0, 0);
        else if (ctrl) SendMessage(hwnd, WM_COPY, 0, 0);
        break;
    default: break;
    }
}

void char_message(HWND hwnd, EditState& st, WPARAM wp) {
    // Only the low byte is used, as one character of the edit's narrow text.
    auto ch = static_cast<unsigned char>(wp);
    switch (ch) {
    // 0x08 is Backspace.
    case 0x08: erase(hwnd, st, true); break;
    case 0x03: SendMessage(hwnd, WM_COPY, 0, 0); break;   // Ctrl+C
    case 0x18: SendMessage(hwnd, WM_CUT, 0, 0); break;    // Ctrl+X
    case 0x16: SendMessage(hwnd, WM_PASTE, 0, 0); break;  // Ctrl+V
    case '\r':
        // Enter breaks the line of a multi-line edit; the dialog manager decides whether
        // Enter reaches it at all.
        if (st.multiline && !read_only(hwnd)) replace_selection(hwnd, st, "\r\n");
        break;
    default:
        // Enter, Tab, Esc and the other control characters are not text here.
        if (ch >= 0x20 && ch != 0x7F) type_character(hwnd, st, static_cast<char>(ch));
        break;
    }
}

// Returns false when nothing was put on the clipboard, which WM_CUT relies on to leave the text
// alone.
bool copy_selection(HWND hwnd, const EditState& st) {
    // A password's characters never leave the control.
    if (!st.text.has_selection() || (style_of(hwnd) & ES_PASSWORD)) return false;
    return put_clipboard_text(hwnd, st.text.selected());
}

LRESULT get_text(const EditState& st, WPARAM max, LPARAM lp) {
    auto* out = reinterpret_cast<char*>(lp);
    if (!out || max == 0) return 0;
    // Copies at most max - 1 characters, writes the terminator and returns the count without it.
    // For example, "hello" with max 3 gives "he" and returns 2.
    std::size_t n = std::min<std::size_t>(st.text.size(), max - 1);
    std::memcpy(out, st.text.text().data(), n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT get_line(const EditState& st, WPARAM line, LPARAM lp) {
    auto* buffer = reinterpret_cast<char*>(lp);
    if (!buffer) return 0;
    WORD max = 0;
    // The first WORD of the buffer holds its size in characters and is overwritten by the copy.
    // The result is not NUL-terminated.
    std::memcpy(&max, buffer, sizeof max);
    EditLines lines = lines_of(st);
    // A line past the end of a multi-line edit gives 0; a single-line edit ignores the line number
    // and returns its whole text.
    if (st.multiline && line >= lines.count()) return 0;
    std::size_t from = st.multiline ? lines.start(line) : 0;
    std::size_t length = st.multiline ? lines.length(line) : st.text.size();
    std::size_t n = std::min<std::size_t>(length, max);
    std::memcpy(buffer, st.text.text().data() + from, n);
    return static_cast<LRESULT>(n);
}

// The line counts and positions a multi-line edit answers (a single-line edit has one line).
LRESULT line_message(const EditState& st, UINT msg, WPARAM wp) {
    EditLines lines = st.multiline ? lines_of(st) : EditLines(std::string_view());
    long arg = position_argument(wp);
    std::size_t caret_line = st.multiline ? lines.line_of(st.text.caret()) : 0;
    switch (msg) {
    case EM_GETLINECOUNT: return static_cast<LRESULT>(lines.count());
    case EM_LINEINDEX: {
        // A negative argument, as in -1, means the caret's line. A line past the end answers -1.
        std::size_t line = arg < 0 ? caret_line : static_cast<std::size_t>(arg);
        return line < lines.count() ? static_cast<LRESULT>(lines.start(line)) : -1;
    }
    case EM_LINEFROMCHAR:
        if (!st.multiline) return 0;
        if (arg < 0) return static_cast<LRESULT>(caret_line);
        return static_cast<LRESULT>(lines.line_of(std::min<std::size_t>(static_cast<std::size_t>(arg), st.text.size())));
    case EM_LINELENGTH:
        if (!st.multiline) {
            // For a single-line edit, -1 asks for the characters outside the selection: the text's
            // length less the selected length.
            if (arg == -1) return static_cast<LRESULT>(st.text.size() - st.text.selected().size());
            return static_cast<LRESULT>(st.text.size());
        }
        // For a multi-line edit, a negative argument gives the length of the caret's line; any
        // other argument is a character index, clamped to the text.
        if (arg < 0) return static_cast<LRESULT>(lines.length(caret_line));
        return static_cast<LRESULT>(lines.length(lines.line_of(std::min<std::size_t>(static_cast<std::size_t>(arg), st.text.size()))));
    default: return 0;
    }
}

// WM_VSCROLL from the edit's own scroll bar, and EM_SCROLL: how many lines the view moved.
long scroll_lines(HWND hwnd, EditState& st, WPARAM wp) {
    // The target is clamped by set_first_line(), and the answer is how far the view really moved,
    // as in -1 for SB_LINEUP at the top giving 0.
    auto first = static_cast<long>(st.first_line), page = static_cast<long>(visible_lines(hwnd, st));
    long to = first;
    switch (LOWORD(wp)) {
    case SB_LINEUP: to = first - 1; break;
    case SB_LINEDOWN: to = first + 1; break;
    case SB_PAGEUP: to = first - page; break;
    case SB_PAGEDOWN: to = first + page; break;
    case SB_THUMBTRACK:
    // The thumb position comes from the 16-bit high word.
    case SB_THUMBPOSITION: to = HIWORD(wp); break;
    case SB_TOP: to = 0; break;
    // One past the last line, which set_first_line() clamps to the last full page.
    case SB_BOTTOM: to = static_cast<long>(lines_of(st).count()); break;
    // Any other code, such as SB_ENDSCROLL, moves nothing.
    default: return 0;
    }
    set_first_line(hwnd, st, to);
    return static_cast<long>(st.first_line) - first;
}

LRESULT get_selection(const EditState& st, WPARAM wp, LPARAM lp) {
    auto start = static_cast<DWORD>(st.text.selection_start());
    auto end = static_cast<DWORD>(st.text.selection_end());
    // Both out-pointers are optional. The result packs the positions into 16-bit halves, so only
    // the pointers carry positions above 65535.
    if (wp) *reinterpret_cast<DWORD*>(wp) = start;
    if (lp) *reinterpret_cast<DWORD*>(lp) = end;
    return MAKELRESULT(start, end);
}

void set_focus(HWND hwnd, EditState& st) {
    // A new caret, 1 pixel wide and one font height tall, is made on each focus gain and placed
    // before it is shown.
    CreateCaret(hwnd, nullptr, 1, client::font_height(drawing_font(st.font)));
    st.has_caret = true;
    place_caret(st);
    ShowCaret(hwnd);
    notify_parent(hwnd, EN_SETFOCUS);
}

void kill_focus(HWND hwnd, EditState& st) {
    // Losing the focus ends a mouse selection and gives back the capture if it is still held.
    if (st.selecting) {
        st.selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    // Only the caret this control made: a repeated kill-focus must not take another
    // window's caret.
    if (st.has_caret) {
        st.has_caret = false;
        DestroyCaret();
    }
    notify_parent(hwnd, EN_KILLFOCUS);
}

LRESULT create(HWND hwnd, LPARAM lp) {
    auto st = std::make_unique<EditState>();
    const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
    std::string initial;
    // The name may be a resource ordinal, which is not text, so the edit then starts empty.
    if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) initial = cs->lpszName;
    DWORD style = cs ? static_cast<DWORD>(cs->style) : 0;
    st->multiline = (style & ES_MULTILINE) != 0;
    st->scroll_bar = st->multiline && (style & WS_VSCROLL);
    // ES_PASSWORD only takes effect on a single-line edit.
    if (style & ES_PASSWORD && !st->multiline) st->password_char = '*';
    std::string cased = initial;
    if (style & ES_UPPERCASE) CharUpperBuff(cased.data(), static_cast<DWORD>(cased.size()));
    else if (style & ES_LOWERCASE) CharLowerBuff(cased.data(), static_cast<DWORD>(cased.size()));
    st->text.assign(cased);
    EditState* raw = attach_state(hwnd, std::move(st));
    if (cased != initial) publish_text(hwnd, *raw);
    // The default WM_NCCREATE handling; its answer decides whether creation goes on.
    return DefWindowProc(hwnd, WM_NCCREATE, 0, lp);
}

EditLook look_of(HWND hwnd, const EditState& st) {
    EditLook look;
    DWORD style = style_of(hwnd);
    look.text = st.text.text();
    look.selection_start = st.text.selection_start();
    look.selection_end = st.text.selection_end();
    // The selection is drawn as focused while the edit has the caret, or always with ES_NOHIDESEL.
    look.focused = st.has_caret || (style & ES_NOHIDESEL);
    look.enabled = !(style & WS_DISABLED);
    look.multiline = st.multiline;
    look.first_line = st.first_line;
    look.wrap_width = st.wrap_width;
    look.password_char = st.password_char;
    look.font = st.font;
    return look;
}

LRESULT edit_messages(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace

// The edit repaints whenever its text, selection, focus, font or enabled state changed.
LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // The state does not exist yet on WM_NCCREATE, and state_of() gives null whenever none is
    // attached.
    auto* st = msg == WM_NCCREATE ? nullptr : state_of<EditState>(hwnd);
    // Painting goes straight to paint_edit() and skips the change check below.
    if (st && msg == WM_PAINT) return paint_with(hwnd, [&](HDC dc) { paint_edit(hwnd, dc, look_of(hwnd, *st)); });
    if (!st) return edit_messages(hwnd, msg, wp, lp);
    // A snapshot of everything that changes the look, compared after the message to decide on a
    // repaint.
    std::string text = st->text.text();
    std::size_t anchor = st->text.anchor(), caret = st->text.caret(), first_line = st->first_line;
    bool had_caret = st->has_caret;
    char password = st->password_char;
    LRESULT result = edit_messages(hwnd, msg, wp, lp);
    // The state was released by WM_NCDESTROY, so `st` must not be read again.
    if (msg == WM_NCDESTROY) return result;
    // WM_ENABLE, WM_SETFONT and EM_SETREADONLY change the look without changing the snapshot, so
    // they always repaint.
    if (text != st->text.text() || anchor != st->text.anchor() || caret != st->text.caret() ||
        had_caret != st->has_caret || password != st->password_char || first_line != st->first_line ||
        msg == WM_ENABLE || msg == WM_SETFONT ||
        msg == EM_SETREADONLY)
        InvalidateRect(hwnd, nullptr, FALSE);
    return result;
}

namespace {

LRESULT edit_messages(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) return create(hwnd, lp);
    auto* st = state_of<EditState>(hwnd);
    // After the state is released, the remaining messages get default handling.
    if (!st) return DefWindowProc(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_NCDESTROY:
        if (st->has_caret) DestroyCaret();
        release_state<EditState>(hwnd);
        return DefWindowProc(hwnd, msg, wp, lp);

    case WM_GETDLGCODE: {
        // With ES_MULTILINE and ES_WANTRETURN the edit asks for all keys, so the dialog manager
        // passes Enter on instead of pressing the default button.
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        DWORD style = style_of(hwnd);
        if ((style & ES_MULTILINE) && (style & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
        return code;
    }

    case WM_SETTEXT: {
        // A null text empties the edit.
        const char* text = lp ? reinterpret_cast<const char*>(lp) : "";
        st->text.assign(with_case_rule(hwnd, text));
        st->modified = false;
        // Setting the text puts the view back at the top line.
        st->first_line = 0;
        // Win32 tells no EN_CHANGE when a multi-line edit's text is set this way.
        changed(hwnd, *st, false, false, !st->multiline);
        return TRUE;
    }
    case WM_GETTEXT: return get_text(*st, wp, lp);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(st->text.size());

    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wp);
        // A new font changes the line height and so the page size of the scroll bar.
        update_scroll_bar(hwnd, *st);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);

    case WM_SETFOCUS: set_focus(hwnd, *st); return 0;
    case WM_KILLFOCUS: kill_focus(hwnd, *st); return 0;

    case WM_KEYDOWN: key_down_message(hwnd, *st, wp); return 0;
    case WM_CHAR: char_message(hwnd, *st, wp); return 0;

    case WM_LBUTTONDOWN: {
        // The focus is taken first, so set_focus() has made the caret before move_caret() places
        // it.
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // A Shift+click extends the selection from its anchor.
        move_caret(hwnd, *st, index_at(*st, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), (wp & MK_SHIFT) != 0);
        st->selecting = true;
        // The capture keeps WM_MOUSEMOVE coming while the mouse drags outside the control.
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st->selecting && (wp & MK_LBUTTON)) move_caret(hwnd, *st, index_at(*st, GET_X_LPARAM(lp), GET_Y_LPARAM(lp)), true);
        return 0;
    case WM_LBUTTONUP:
        if (st->selecting) {
            st->selecting = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    // A capture taken away by another window ends the selection without a ReleaseCapture.
    case WM_CAPTURECHANGED: st->selecting = false; return 0;
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // The word under the pointer is found by character_at(), which measures across the whole
        // text.
        auto [start, end] = st->text.word_at(character_at(*st, GET_X_LPARAM(lp)));
        st->text.select(static_cast<long>(start), static_cast<long>(end));
        place_caret(*st);
        return 0;
    }

    case WM_CUT:
        // Nothing is erased unless it first reached the clipboard, so a password edit or an empty
        // selection cuts nothing.
        if (read_only(hwnd) || !copy_selection(hwnd, *st)) return 0;
        if (st->text.erase_selection()) changed(hwnd, *st, true, false);
        return 0;
    case WM_COPY: copy_selection(hwnd, *st); return 0;
    case WM_PASTE:
        if (read_only(hwnd)) return 0;
        // A single-line edit takes only the pasted text's first line.
        if (auto text = clipboard_text(hwnd)) replace_selection(hwnd, *st, st->multiline ? std::string_view(*text) : first_line(*text));
        return 0;
    case WM_CLEAR:
        if (!read_only(hwnd) && st->text.erase_selection()) changed(hwnd, *st, true, false);
        return 0;

    case EM_GETSEL: return get_selection(*st, wp, lp);
    case EM_SETSEL:
        // Both positions are sign-extended, so -1 reaches EditText::select() as -1.
        st->text.select(position_argument(wp), position_argument(static_cast<uintptr_t>(lp)));
        place_caret(*st);
        return 0;
    case EM_REPLACESEL:
        // A null string removes the selection.
        replace_selection(hwnd, *st, lp ? reinterpret_cast<const char*>(lp) : "");
        return 0;
    case EM_GETLINE: return get_line(*st, wp, lp);
    case EM_LINELENGTH:
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR: return line_message(*st, msg, wp);
    case EM_GETFIRSTVISIBLELINE: return static_cast<LRESULT>(st->first_line);
    case EM_LINESCROLL:
        if (!st->multiline) return FALSE;
        // The lines to scroll come from lp, relative to the current first line and clamped; wp is
        // not used.
        set_first_line(hwnd, *st, static_cast<long>(st->first_line) + position_argument(static_cast<uintptr_t>(lp)));
        return TRUE;
    case EM_SCROLL: {
        if (!st->multiline) return FALSE;
        long moved = scroll_lines(hwnd, *st, wp);
        // The low word holds the lines moved, cut to 16 bits; the high word is TRUE.
        return MAKELRESULT(static_cast<WORD>(moved), TRUE);
    }
    case WM_VSCROLL:
        // EN_VSCROLL is sent only when the view actually moved.
        if (st->multiline && scroll_lines(hwnd, *st, wp) != 0) notify_parent(hwnd, EN_VSCROLL);
        return 0;
    case WM_SIZE:
        // The wrap width goes first, because the line count used by the scroll bar and
        // scroll_to_caret() depends on it.
        set_wrap_width(hwnd, *st);
        update_scroll_bar(hwnd, *st);
        scroll_to_caret(hwnd, *st);
        return 0;
    case WM_CREATE:
        // At creation, the wrap width and scroll bar are taken from the initial client size.
        set_wrap_width(hwnd, *st);
        update_scroll_bar(hwnd, *st);
        return 0;
    case EM_LIMITTEXT:
        // The limit is capped at EditText::kLargestLimit.
        st->text.set_limit(std::min<std::size_t>(wp, EditText::kLargestLimit));
        return 0;
    case EM_SETREADONLY: {
        DWORD style = style_of(hwnd);
        // Only the style bit changes; read_only() checks the style on every edit.
        style = wp ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
        SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>(style));
        return TRUE;
    }
    case EM_GETMODIFY: return st->modified ? TRUE : FALSE;
    case EM_SETMODIFY: st->modified = wp != 0; return 0;
    case EM_SETPASSWORDCHAR: st->password_char = static_cast<char>(wp); return 0;
    // Returned through unsigned char, so characters above 0x7F do not come back negative.
    case EM_GETPASSWORDCHAR: return static_cast<unsigned char>(st->password_char);
    case EM_SCROLLCARET:
        scroll_to_caret(hwnd, *st);
        return TRUE;
    case EM_GETRECT:
        // The rectangle is the whole client area; the text margins are not subtracted.
        if (lp) GetClientRect(hwnd, reinterpret_cast<RECT*>(lp));
        return 0;
    // Undo is not kept, so every undo request reports that nothing can be undone.
    case EM_CANUNDO: return FALSE;
    case EM_UNDO:
    case WM_UNDO: return FALSE;
    case EM_EMPTYUNDOBUFFER: return 0;

    case WM_ENABLE:
        // Disabling the control during a drag ends the selection and gives back the capture.
        if (!wp && st->selecting) {
            st->selecting = false;
            if (GetCapture() == hwnd) ReleaseCapture();
        }
        return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

}  // namespace

}  // namespace w32::controls
