// The edit control's text and selection.
#include "platform/win/controls/edit_text.h"

#include <algorithm>

namespace w32::controls {

// Start and end are the smaller and larger of anchor and caret, so a selection made backwards,
// with the caret before the anchor, gives the same text as one made forwards.
std::string_view EditText::selected() const {
    return std::string_view(text_).substr(selection_start(), selection_end() - selection_start());
}

void EditText::assign(std::string text) {
    text_ = std::move(text);
    anchor_ = caret_ = 0;
}

// A negative start leaves the caret in place and collapses the anchor onto it. Otherwise both ends
// are clipped to the text size, so select(2, 100) on a five-character text sets anchor 2 and caret
// 5.
void EditText::select(long start, long end) {
    if (start < 0) {
        anchor_ = caret_;
        return;
    }
    std::size_t to = end < 0 ? size() : std::min<std::size_t>(static_cast<std::size_t>(end), size());
    anchor_ = std::min<std::size_t>(static_cast<std::size_t>(start), size());
    caret_ = to;
}

void EditText::move_caret(std::size_t to, bool extend) {
    caret_ = std::min(to, size());
    if (!extend) anchor_ = caret_;
}

// Characters that the selection will free count as room. With limit 10, a 9-character text and 3
// selected, kept is 6 and room is 4. A text already past the limit, which assign allows, gives 0.
std::size_t EditText::room() const {
    std::size_t kept = size() - (selection_end() - selection_start());
    return kept < limit_ ? limit_ - kept : 0;
}

// Example: limit 5, text "abc" with "b" selected, insert "wxyz". Kept is 2 and room is 3, so "wxy"
// goes in and cut is set. The text becomes "awxyc" with the caret at 4. changed is false only when
// nothing was selected and nothing fitted.
EditText::Replaced EditText::replace_selection(std::string_view insert) {
    std::size_t start = selection_start();
    std::size_t fits = std::min(insert.size(), room());
    Replaced result;
    result.cut = insert.size() > fits;
    insert = insert.substr(0, fits);
    result.changed = has_selection() || !insert.empty();
    text_.replace(start, selection_end() - start, insert);
    anchor_ = caret_ = start + insert.size();
    return result;
}

bool EditText::erase_selection() {
    if (!has_selection()) return false;
    replace_selection({});
    return true;
}

// One byte goes each time, so a "\r\n" pair takes two presses. Anchor and caret both step back
// one.
bool EditText::erase_backward() {
    if (has_selection()) return erase_selection();
    if (caret_ == 0) return false;
    text_.erase(caret_ - 1, 1);
    anchor_ = --caret_;
    return true;
}

bool EditText::erase_forward() {
    if (has_selection()) return erase_selection();
    if (caret_ >= size()) return false;
    text_.erase(caret_, 1);
    anchor_ = caret_;
    return true;
}

// Line breaks count as blanks, so word moves and double clicks treat "\r\n" like spaces.
bool EditText::blank(std::size_t i) const {
    char c = text_[i];
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// In "foo bar  baz" from 9, it skips the blanks at 8 and 7, then "bar", and stops at 4, the start
// of the previous word.
std::size_t EditText::word_left(std::size_t from) const {
    std::size_t i = std::min(from, size());
    while (i > 0 && blank(i - 1)) --i;
    while (i > 0 && !blank(i - 1)) --i;
    return i;
}

// In "foo bar  baz" from 4, it passes "bar" to 7, then the blanks, and stops at 9, the start of
// the next word.
std::size_t EditText::word_right(std::size_t from) const {
    std::size_t i = std::min(from, size());
    while (i < size() && !blank(i)) ++i;
    while (i < size() && blank(i)) ++i;
    return i;
}

// A position at or past the end is clamped to the last character, so a double click after the text
// picks the last word. In "ab  cd", position 2 gives the blank run [2, 4).
std::pair<std::size_t, std::size_t> EditText::word_at(std::size_t pos) const {
    if (text_.empty()) return {0, 0};
    std::size_t at = std::min(pos, size() - 1);
    bool in_blank = blank(at);
    std::size_t start = at, end = at;
    while (start > 0 && blank(start - 1) == in_blank) --start;
    while (end < size() && blank(end) == in_blank) ++end;
    return {start, end};
}

}  // namespace w32::controls
