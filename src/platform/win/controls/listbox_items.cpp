// The list box's items and selection.
#include "platform/win/controls/listbox_items.h"

#include <algorithm>

namespace w32::controls {

namespace {

// Case is folded with CharLowerBuff on a copy over its byte count, and find passes both the wanted
// text and each item's text through it, so matching ignores case.
std::string lowered(std::string_view text) {
    std::string out(text);
    CharLowerBuff(out.data(), static_cast<DWORD>(out.size()));
    return out;
}

}  // namespace

// For example, a list that already holds 1<<20 items answers has_room(1) false, so insert refuses
// the item with LB_ERRSPACE.
bool ListItems::has_room(long extra) const { return count() + extra <= kMostItems; }

long ListItems::add(std::string text, ULONG_PTR data, bool sorted) {
    long index = count();
    if (sorted) {
        // upper_bound with a case-insensitive lstrcmpi places the new item after every item that
        // compares equal, so duplicates keep the order they came in. Adding "banana" to "apple",
        // "Banana", "cherry" gives index 2. This assumes the list is already sorted.
        auto it = std::upper_bound(items_.begin(), items_.end(), text, [](const std::string& t, const ListItem& item) {
            return lstrcmpi(t.c_str(), item.text.c_str()) < 0;
        });
        index = static_cast<long>(it - items_.begin());
    }
    return insert(index, std::move(text), data);
}

long ListItems::insert(long index, std::string text, ULONG_PTR data) {
    if (index == -1) index = count();
    // Appending at count() is allowed, but nothing after it.
    if (index < 0 || index > count()) return LB_ERR;
    // Both limits are checked before anything changes, so a refused insert leaves the items, the
    // byte total and the caret as they were.
    if (!has_room(1) || text_bytes_ + text.size() > kMostTextBytes) return LB_ERRSPACE;
    text_bytes_ += text.size();
    items_.insert(items_.begin() + index, ListItem{std::move(text), data, false});
    // The caret follows the item it marked. The count() > 1 test keeps it at 0 when the first item
    // goes into an empty list.
    if (caret_ >= index && count() > 1) ++caret_;
    if (anchor_ >= index) ++anchor_;
    return index;
}

long ListItems::erase(long index) {
    if (!valid(index)) return LB_ERR;
    text_bytes_ -= items_[static_cast<std::size_t>(index)].text.size();
    items_.erase(items_.begin() + index);
    after_erase(index);
    return count();
}

void ListItems::after_erase(long index) {
    // A caret past the erased item steps back with it. A caret left at count() steps back onto the
    // new last item. For example, with 3 items and the caret on 2, erasing 2 moves the caret to 1.
    // A caret on an erased middle item stays, now naming the item that followed.
    if (caret_ > index || caret_ >= count()) caret_ = std::max(0L, caret_ - 1);
    if (anchor_ == index) anchor_ = -1;
    else if (anchor_ > index) --anchor_;
    // This clamps top_ into the shrunken range again.
    set_top(top_);
}

void ListItems::clear() {
    items_.clear();
    text_bytes_ = 0;
    caret_ = 0;
    anchor_ = -1;
    top_ = 0;
}

long ListItems::find(long start, std::string_view text, bool exact) const {
    if (items_.empty()) return LB_ERR;
    std::string wanted = lowered(text);
    // The search starts after a valid `start` and wraps, so `start` itself is tried last. With 4
    // items and start 2 the order is 3, 0, 1, 2. An invalid start, such as -1, begins at 0.
    long first = valid(start) ? start + 1 : 0;
    for (long n = 0; n < count(); ++n) {
        long i = (first + n) % count();
        std::string have = lowered(items_[static_cast<std::size_t>(i)].text);
        // The prefix test holds only when `have` begins with `wanted`. An empty `wanted` matches
        // the first item tried.
        if (exact ? have == wanted : have.compare(0, wanted.size(), wanted) == 0) return i;
    }
    return LB_ERR;
}

long ListItems::find_data(long start, ULONG_PTR data) const {
    if (items_.empty()) return LB_ERR;
    long first = valid(start) ? start + 1 : 0;
    for (long n = 0; n < count(); ++n) {
        long i = (first + n) % count();
        if (items_[static_cast<std::size_t>(i)].data == data) return i;
    }
    return LB_ERR;
}

long ListItems::next_starting_with(long from, char ch) const {
    char c = ch;
    return find(from, std::string_view(&c, 1), false);
}

long ListItems::current() const {
    for (long i = 0; i < count(); ++i)
        if (items_[static_cast<std::size_t>(i)].selected) return i;
    return LB_ERR;
}

// A bad index clears every item and leaves the caret alone. `changed` is true if any flag flipped.
bool ListItems::select_only(long index) {
    bool changed = false;
    for (long i = 0; i < count(); ++i) {
        bool on = i == index;
        auto& item = items_[static_cast<std::size_t>(i)];
        changed |= item.selected != on;
        item.selected = on;
    }
    if (valid(index)) caret_ = index;
    return changed;
}

long ListItems::set_selected(long index, bool on) {
    if (index == -1) {
        for (auto& item : items_) item.selected = on;
        return LB_OKAY;
    }
    if (!valid(index)) return LB_ERR;
    items_[static_cast<std::size_t>(index)].selected = on;
    return LB_OKAY;
}

bool ListItems::select_range(long first, long last, bool on) {
    if (items_.empty()) return false;
    if (first > last) std::swap(first, last);
    first = std::max(first, 0L);
    // The range is clipped after ordering. (5, -3) on 4 items becomes 0..3. (10, 12) becomes 10..3
    // and changes nothing.
    last = std::min(last, count() - 1);
    bool changed = false;
    for (long i = first; i <= last; ++i) {
        auto& item = items_[static_cast<std::size_t>(i)];
        changed |= item.selected != on;
        item.selected = on;
    }
    return changed;
}

long ListItems::selected_count() const {
    return static_cast<long>(std::count_if(items_.begin(), items_.end(), [](const ListItem& i) { return i.selected; }));
}

// This gives ascending indices and stops once `most` are collected.
std::vector<int> ListItems::selected_items(std::size_t most) const {
    std::vector<int> out;
    for (long i = 0; i < count() && out.size() < most; ++i)
        if (items_[static_cast<std::size_t>(i)].selected) out.push_back(static_cast<int>(i));
    return out;
}

std::vector<bool> ListItems::selection() const {
    std::vector<bool> out;
    out.reserve(items_.size());
    for (const auto& item : items_) out.push_back(item.selected);
    return out;
}

// The top is clamped to 0..count()-1, and is 0 for an empty list.
void ListItems::set_top(long index) { top_ = std::clamp(index, 0L, std::max(0L, count() - 1)); }

}  // namespace w32::controls
