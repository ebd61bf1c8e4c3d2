// Scroll bars driven from another process: the form's scroll-bar controls tell the form
// (WM_HSCROLL/WM_VSCROLL with the SB_ codes and the control) and move only when the form
// sets their position; a list box's own window scroll bar scrolls the list and is read by
// another process.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "form_host.h"
#include "ids.h"
#include "support/child_process.h"

namespace {

using lists_test::Form;

// The scroll lines the form logged from `from` on.
std::vector<std::string> scroll_lines(const Form& form, int from) {
    std::vector<std::string> out;
    auto all = form.lines();
    for (std::size_t i = static_cast<std::size_t>(from); i < all.size(); ++i)
        if (all[i].rfind("WM_VSCROLL", 0) == 0 || all[i].rfind("WM_HSCROLL", 0) == 0) out.push_back(all[i]);
    return out;
}

TEST(FormScrollBars, ArrowAndPageClicksNotifyThenEnd) {
    Form form;
    HWND bar = form.item(IDC_PRIORITY_BAR);
    int low = -1, high = -1;
    ASSERT_TRUE(GetScrollRange(bar, SB_CTL, &low, &high));  // SBM_GETRANGE across processes
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 10);
    RECT r{};
    GetClientRect(bar, &r);
    int arrow = r.right;  // square arrows

    lists_test::click(bar, {r.right / 2, r.bottom - arrow / 2});
    int end = form.wait_line(Form::scroll(true, SB_ENDSCROLL, "SB_ENDSCROLL", 0, bar));
    ASSERT_GE(end, 0);
    auto lines = scroll_lines(form, 0);
    ASSERT_GE(lines.size(), 2u);
    // Held long enough, an arrow repeats; every line before the end is the arrow's.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i], Form::scroll(true, SB_LINEDOWN, "SB_LINEDOWN", 0, bar));
    EXPECT_EQ(lines.back(), Form::scroll(true, SB_ENDSCROLL, "SB_ENDSCROLL", 0, bar));
    int pos = GetScrollPos(bar, SB_CTL);
    EXPECT_EQ(pos, static_cast<int>(lines.size()) - 1);
    EXPECT_EQ(lists_test::text_of(form.item(IDC_PRIORITY_LABEL)), "Priority: " + std::to_string(pos));

    // The track below the thumb pages down (the form clamps at the end of the range).
    lists_test::click(bar, {r.right / 2, r.bottom - arrow - 4});
    int page = form.wait_line(Form::scroll(true, SB_PAGEDOWN, "SB_PAGEDOWN", 0, bar), end + 1);
    ASSERT_GE(page, 0);
    ASSERT_GE(form.wait_line(Form::scroll(true, SB_ENDSCROLL, "SB_ENDSCROLL", 0, bar), page + 1), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);

    // A position set from outside moves the thumb and tells nobody.
    int before = static_cast<int>(form.lines().size());
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 4, TRUE), 10);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 4);
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 50, TRUE), 4);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 10);  // clamped to the range
    form.settle();
    EXPECT_TRUE(scroll_lines(form, before).empty());
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(bar, SB_CTL, &info));  // SBM_GETSCROLLINFO across processes
    EXPECT_EQ(info.nMax, 10);
    EXPECT_EQ(info.nPos, 10);
}

TEST(FormScrollBars, DraggingTheThumbTracksThenPositions) {
    Form form;
    HWND bar = form.item(IDC_QUANTITY_BAR);
    RECT r{};
    GetClientRect(bar, &r);
    int arrow = r.bottom;
    POINT thumb{arrow + arrow / 2, r.bottom / 2};
    POINT middle{r.right / 2, r.bottom / 2};
    ClientToScreen(bar, &thumb);
    ClientToScreen(bar, &middle);
    lists_test::drag(thumb, middle);
    int positioned = -1;
    ASSERT_TRUE(tqtest::wait_until([&] {
        for (const auto& line : scroll_lines(form, 0))
            if (line.find("name=SB_THUMBPOSITION") != std::string::npos) positioned = 1;
        return positioned > 0;
    }));
    auto lines = scroll_lines(form, 0);
    ASSERT_GE(form.wait_line(Form::scroll(false, SB_ENDSCROLL, "SB_ENDSCROLL", 0, bar)), 0);
    lines = scroll_lines(form, 0);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines.front().find("name=SB_THUMBTRACK"), std::string::npos) << lines.front();
    EXPECT_NE(lines[lines.size() - 2].find("name=SB_THUMBPOSITION"), std::string::npos);
    int pos = GetScrollPos(bar, SB_CTL);
    EXPECT_GT(pos, 30);
    EXPECT_LT(pos, 70);
    EXPECT_EQ(lines[lines.size() - 2], Form::scroll(false, SB_THUMBPOSITION, "SB_THUMBPOSITION", pos, bar));
    EXPECT_EQ(lists_test::text_of(form.item(IDC_QUANTITY_LABEL)), "Quantity: " + std::to_string(pos));
}

TEST(FormScrollBars, KeysOnAFocusedBar) {
    Form form;
    HWND bar = form.item(IDC_QUANTITY_BAR);
    lists_test::focus(form.frame(), bar);
    struct Key {
        BYTE vk;
        int code;
        const char* name;
        int pos_after;
    };
    const Key keys[] = {{VK_RIGHT, SB_LINEDOWN, "SB_LINEDOWN", 1}, {VK_NEXT, SB_PAGEDOWN, "SB_PAGEDOWN", 11},
                        {VK_LEFT, SB_LINEUP, "SB_LINEUP", 10},      {VK_END, SB_BOTTOM, "SB_BOTTOM", 100},
                        {VK_HOME, SB_TOP, "SB_TOP", 0}};
    int from = 0;
    for (const auto& k : keys) {
        lists_test::tap(k.vk);
        int code = form.wait_line(Form::scroll(false, k.code, k.name, 0, bar), from);
        ASSERT_GE(code, 0) << k.name;
        int end = form.wait_line(Form::scroll(false, SB_ENDSCROLL, "SB_ENDSCROLL", 0, bar), code);
        ASSERT_EQ(end, code + 1) << k.name;  // the key's release ends it
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), k.pos_after) << k.name;
        from = end + 1;
    }
}

// The sorted list has more items than it shows: its own scroll bar (non-client, WS_VSCROLL)
// scrolls it, and scrolling to the end hides nothing it holds.
TEST(FormScrollBars, ListScrollsByItsWindowScrollBar) {
    Form form;
    HWND fruit = form.item(IDC_FRUIT);
    ASSERT_TRUE(GetWindowLong(fruit, GWL_STYLE) & WS_VSCROLL);
    // Another process reads the bar: the whole list as the range, a page of what shows.
    SCROLLINFO info{sizeof info, SIF_ALL, -1, -1, 0, -1, -1};
    ASSERT_TRUE(GetScrollInfo(fruit, SB_VERT, &info));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 7);
    EXPECT_GT(info.nPage, 0u);
    EXPECT_LT(info.nPage, 8u);
    EXPECT_EQ(info.nPos, 0);
    lists_test::click_down_arrow(fruit);
    ASSERT_TRUE(tqtest::wait_until([&] { return SendMessage(fruit, LB_GETTOPINDEX, 0, 0) >= 1; }));
    EXPECT_EQ(GetScrollPos(fruit, SB_VERT), SendMessage(fruit, LB_GETTOPINDEX, 0, 0));
    // Only the owner changes its window's bars.
    SetLastError(0);
    EXPECT_EQ(SetScrollPos(fruit, SB_VERT, 3, TRUE), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(GetScrollPos(fruit, SB_VERT), 1);
    int low = -1, high = -1;
    EXPECT_TRUE(GetScrollRange(fruit, SB_VERT, &low, &high));
    EXPECT_EQ(high, 7);
    EXPECT_FALSE(GetScrollRange(fruit, 7, &low, &high));  // no such bar
    // Clicks never scroll past the last full page.
    for (int i = 0; i < 10; ++i) lists_test::click_down_arrow(fruit);
    form.settle();
    RECT last{};
    ASSERT_EQ(SendMessage(fruit, LB_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&last)), LB_OKAY);
    RECT client{};
    GetClientRect(fruit, &client);
    EXPECT_LE(last.bottom, client.bottom);
    EXPECT_GT(last.bottom, client.bottom - (last.bottom - last.top));
    // Emptied, the list needs no scroll bar.
    SendMessage(fruit, LB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(GetWindowLong(fruit, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(SendMessage(fruit, LB_GETTOPINDEX, 0, 0), 0);
}

}  // namespace

namespace {

// Ranges and pages at the ends of what the messages carry, from another process: the bar
// keeps its position inside them, paints, and the form goes on answering.
TEST(FormScrollBars, ExtremeRangesFromAnotherProcess) {
    Form form;
    HWND bar = form.item(IDC_QUANTITY_BAR);
    EXPECT_TRUE(SetScrollRange(bar, SB_CTL, -1000000000, 1000000000, TRUE));
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, INT32_MAX, TRUE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 1000000000);
    SCROLLINFO huge_page{sizeof huge_page, SIF_PAGE | SIF_POS, 0, 0, 0xFFFFFFFFu, 5, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &huge_page, TRUE), -1000000000);  // the page covers it all
    SCROLLINFO backwards{sizeof backwards, SIF_RANGE | SIF_POS, 50, -50, 0, 7, 0};
    EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &backwards, TRUE), 50);
    SetLastError(0);
    EXPECT_FALSE(SetScrollRange(bar, SB_CTL, INT32_MIN, INT32_MAX, TRUE));  // wider than a LONG holds
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_SCROLLBAR_RANGE));
    form.settle();  // painted whatever the range
    EXPECT_TRUE(IsWindow(bar));
    EXPECT_EQ(SendMessage(form.item(IDC_FRUIT), LB_GETCOUNT, 0, 0), 8);
}

}  // namespace
