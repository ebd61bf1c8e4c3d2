// The list box's items and selection without a window: sorting, searching, the error
// results for bad indexes, and how the caret and anchor follow insertions and deletions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/controls/listbox_items.h"

namespace {

using w32::controls::ListItems;
using w32::controls::SelectionMode;

// Gathers every item's text in index order, 0 to count()-1, so one assertion can check the whole
// order.
std::vector<std::string> texts(const ListItems& items) {
    std::vector<std::string> out;
    for (long i = 0; i < items.count(); ++i) out.push_back(items.at(i)->text);
    return out;
}

TEST(ListItems, SortedAddIgnoresCaseAndKeepsEqualTextsInArrivalOrder) {
    ListItems items;
    // The third argument asks for a sorted add: the expected order shows case is ignored and equal
    // texts keep arrival order, so "Apple" stays ahead of "apple".
    for (const char* t : {"pear", "Apple", "fig", "apple", "Banana"}) items.add(t, 0, true);
    EXPECT_EQ(texts(items), (std::vector<std::string>{"Apple", "apple", "Banana", "fig", "pear"}));
    // "Cherry" sorts after "Banana" at index 2, so it lands at 3; add returns the new item's
    // index.
    EXPECT_EQ(items.add("Cherry", 0, true), 3);
    // An unsorted add appends: after six items its index is 6.
    EXPECT_EQ(items.add("zz", 0, false), 6);
}

TEST(ListItems, FindStartsAfterTheGivenItemAndWraps) {
    ListItems items;
    for (const char* t : {"Date", "damson", "Fig", "date"}) items.add(t, 0, false);
    struct Case {
        long start;
        const char* text;
        bool exact;
        long found;
    };
    // A search begins after start and wraps. From 0, "da" finds "damson" at 1; from 3 it wraps to
    // 0. Exact matching still ignores case ("DATE" finds "Date") but needs the whole text, so
    // "dat" fails.
    const Case cases[] = {
        {-1, "da", false, 0}, {0, "da", false, 1}, {1, "DA", false, 3}, {3, "da", false, 0},
        {-1, "DATE", true, 0}, {0, "date", true, 3}, {-1, "dat", true, LB_ERR}, {-1, "x", false, LB_ERR},
        {99, "f", false, 2},  // a start past the end searches from the first item
        {-1, "", false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(items.find(c.start, c.text, c.exact), c.found) << c.start << " " << c.text << " " << c.exact;
    // An empty list answers LB_ERR even for a start of -1.
    EXPECT_EQ(ListItems().find(-1, "a", false), LB_ERR);
}

TEST(ListItems, BadIndexesAnswerLbErr) {
    ListItems items(SelectionMode::Multiple);
    items.add("a", 0, false);
    // With one item, insert accepts indexes 0 to 1; 2 and -2 are refused with LB_ERR and the list
    // is unchanged.
    EXPECT_EQ(items.insert(2, "x", 0), LB_ERR);
    EXPECT_EQ(items.insert(-2, "x", 0), LB_ERR);
    EXPECT_EQ(items.erase(1), LB_ERR);
    EXPECT_EQ(items.erase(-1), LB_ERR);
    EXPECT_EQ(items.set_selected(5, true), LB_ERR);
    EXPECT_EQ(items.at(1), nullptr);
    EXPECT_EQ(items.insert(1, "b", 0), 1);  // at the end is allowed
    EXPECT_EQ(items.count(), 2);
}

TEST(ListItems, CaretAndAnchorFollowTheirItem) {
    ListItems items(SelectionMode::Extended);
    for (const char* t : {"a", "b", "c", "d"}) items.add(t, 0, false);
    // Caret and anchor both name item "c" at index 2.
    items.set_caret(2);
    items.set_anchor(2);
    items.insert(0, "first", 0);
    EXPECT_EQ(items.caret(), 3);
    EXPECT_EQ(items.anchor(), 3);
    items.erase(0);
    EXPECT_EQ(items.caret(), 2);
    EXPECT_EQ(items.anchor(), 2);
    items.erase(2);
    // Erasing the anchor's own item clears it to -1 rather than moving it to a neighbour.
    EXPECT_EQ(items.anchor(), -1);
    items.erase(items.count() - 1);
    items.erase(items.count() - 1);
    // After the last two erases one item is left, so the caret must be below 1: it never points
    // past the list's end.
    EXPECT_LT(items.caret(), std::max(1L, items.count()));
}

TEST(ListItems, SelectionOperations) {
    ListItems items(SelectionMode::Multiple);
    for (const char* t : {"a", "b", "c", "d", "e"}) items.add(t, 0, false);
    // Bounds may come reversed: (3, 1) selects items 1 to 3. The result tells whether any item
    // changed.
    EXPECT_TRUE(items.select_range(3, 1, true));
    EXPECT_EQ(items.selected_items(10), (std::vector<int>{1, 2, 3}));
    // The argument caps how many indexes come back, lowest first.
    EXPECT_EQ(items.selected_items(2), (std::vector<int>{1, 2}));
    EXPECT_FALSE(items.select_range(1, 3, true));  // nothing changed
    // Bounds far outside the list are cut to it, and clearing all three selected items counts as a
    // change.
    EXPECT_TRUE(items.select_range(-50, 50, false));
    EXPECT_EQ(items.selected_count(), 0);
    // Index -1 selects every item, so the count becomes 5.
    EXPECT_EQ(items.set_selected(-1, true), LB_OKAY);
    EXPECT_EQ(items.selected_count(), 5);
    EXPECT_TRUE(items.select_only(4));
    EXPECT_EQ(items.current(), 4);
    // select_only(-1) leaves nothing selected, and current() then answers LB_ERR.
    EXPECT_TRUE(items.select_only(-1));
    EXPECT_EQ(items.current(), LB_ERR);
}

TEST(ListItems, FullListAnswersErrSpace) {
    ListItems items;
    // has_room tells whether that many items could be held: exactly kMostItems fits, one more does
    // not.
    EXPECT_TRUE(items.has_room(ListItems::kMostItems));
    EXPECT_FALSE(items.has_room(ListItems::kMostItems + 1));
    std::string big(ListItems::kMostTextBytes, 'x');
    EXPECT_EQ(items.add(big, 0, false), 0);
    // One text of kMostTextBytes uses all the text room, so even a one-letter add fails with
    // LB_ERRSPACE and adds nothing.
    EXPECT_EQ(items.add("y", 0, false), LB_ERRSPACE);
    EXPECT_EQ(items.count(), 1);
    items.erase(0);
    EXPECT_EQ(items.add("y", 0, false), 0);  // the room comes back with the text
}

}  // namespace
