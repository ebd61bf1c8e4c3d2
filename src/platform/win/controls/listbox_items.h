// The items of a list box and their selection: texts (or only data, for an owner-drawn list
// without strings), the selected flags, the caret (focus) item, the anchor of extended
// selection and the first visible item. No window calls: the list box's procedure turns
// messages and input into these operations. Results follow the LB_ conventions (an index,
// LB_ERR for a bad index, LB_ERRSPACE when the list is full).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace w32::controls {

enum class SelectionMode { Single, Multiple, Extended };

struct ListItem {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
};

class ListItems {
  public:
    // A list that an application fills from another process must not be able to take
    // the process's memory: past these the list answers LB_ERRSPACE.
    static constexpr long kMostItems = 1L << 20;
    static constexpr std::size_t kMostTextBytes = std::size_t{64} << 20;

    explicit ListItems(SelectionMode mode = SelectionMode::Single) : mode_(mode) {}

    SelectionMode mode() const { return mode_; }
    long count() const { return static_cast<long>(items_.size()); }
    bool valid(long index) const { return index >= 0 && index < count(); }
    const ListItem* at(long index) const { return valid(index) ? &items_[static_cast<std::size_t>(index)] : nullptr; }
    ListItem* at(long index) { return valid(index) ? &items_[static_cast<std::size_t>(index)] : nullptr; }

    // Appends, or with `sorted` inserts before the first item that compares greater
    // (case-insensitively); the new item's index.
    long add(std::string text, ULONG_PTR data, bool sorted);
    // At `index` (-1 appends); LB_ERR past the end.
    long insert(long index, std::string text, ULONG_PTR data);
    // The number of items left, or LB_ERR.
    long erase(long index);
    void clear();
    // Whether `extra` more items would still fit.
    bool has_room(long extra) const;

    // The next item after `start` (-1: from the first) whose text begins with `text`, or
    // equals it with `exact`, ignoring case and wrapping round; LB_ERR when none does.
    long find(long start, std::string_view text, bool exact) const;
    // The same for data, in a list without strings.
    long find_data(long start, ULONG_PTR data) const;
    // The next item after `from` whose text starts with the character, wrapping round.
    long next_starting_with(long from, char ch) const;

    // Single selection: the selected item or LB_ERR.
    long current() const;
    // Selects only `index` (-1 or a bad index selects nothing); whether anything changed.
    bool select_only(long index);
    // Multiple selection: one item, or every item for -1; LB_ERR for a bad index.
    long set_selected(long index, bool on);
    // [first, last] in either order, clipped to the list.
    bool select_range(long first, long last, bool on);
    long selected_count() const;
    std::vector<int> selected_items(std::size_t most) const;
    std::vector<bool> selection() const;

    long caret() const { return caret_; }
    void set_caret(long index) { caret_ = valid(index) ? index : (count() ? caret_ : 0); }
    long anchor() const { return anchor_; }
    void set_anchor(long index) { anchor_ = index; }
    long top() const { return top_; }
    void set_top(long index);

  private:
    void after_erase(long index);
    SelectionMode mode_;
    std::vector<ListItem> items_;
    std::size_t text_bytes_ = 0;
    long caret_ = 0;
    long anchor_ = -1;
    long top_ = 0;
};

}  // namespace w32::controls
