// The form's list boxes driven from another process: LB_ messages answered across the
// process boundary (texts, rectangles and selections marshalled), bad indexes and forged
// counts answered with the error results, and played mouse and keys selecting in the three
// selection styles with LBN_ notifications for user actions only.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "form_host.h"
#include "ids.h"
#include "support/child_process.h"

namespace {

using lists_test::Form;

std::vector<int> selected(HWND list) {
    int items[32] = {};
    LRESULT n = SendMessage(list, LB_GETSELITEMS, 32, reinterpret_cast<LPARAM>(items));
    return n < 0 ? std::vector<int>{-1} : std::vector<int>(items, items + n);
}

bool wait_selected(HWND list, const std::vector<int>& wanted) {
    return tqtest::wait_until([&] { return selected(list) == wanted; });
}

TEST(FormLists, SortedListAnswersAnotherProcess) {
    Form form;
    HWND fruit = form.item(IDC_FRUIT);
    ASSERT_NE(fruit, nullptr);
    ASSERT_EQ(SendMessage(fruit, LB_GETCOUNT, 0, 0), 8);
    std::vector<std::string> texts;
    for (int i = 0; i < 8; ++i) texts.push_back(lists_test::item_text(fruit, i));
    EXPECT_EQ(texts, (std::vector<std::string>{"apple", "Banana", "Cherry", "damson", "Elder", "Fig", "Grape", "Kiwi"}));

    EXPECT_EQ(SendMessage(fruit, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Date")), 4);  // after "damson"
    EXPECT_EQ(SendMessage(fruit, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("DA")), 3);
    EXPECT_EQ(SendMessage(fruit, LB_FINDSTRING, 3, reinterpret_cast<LPARAM>("da")), 4);
    EXPECT_EQ(SendMessage(fruit, LB_FINDSTRING, 4, reinterpret_cast<LPARAM>("da")), 3);  // round again
    EXPECT_EQ(SendMessage(fruit, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("KIWI")), 8);
    EXPECT_EQ(SendMessage(fruit, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ch")), 2);
    EXPECT_EQ(SendMessage(fruit, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(fruit, LB_SETITEMDATA, 2, 0x5A5A), LB_OKAY);
    EXPECT_EQ(SendMessage(fruit, LB_GETITEMDATA, 2, 0), 0x5A5A);
    RECT first{}, second{};
    ASSERT_EQ(SendMessage(fruit, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)), LB_OKAY);
    ASSERT_EQ(SendMessage(fruit, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)), LB_OKAY);
    EXPECT_GT(first.bottom, first.top);
    EXPECT_EQ(second.top, first.bottom);
    EXPECT_EQ(SendMessage(fruit, LB_DELETESTRING, 4, 0), 8);
    EXPECT_EQ(lists_test::item_text(fruit, 4), "Elder");
    // None of this was the user's doing: the form heard nothing.
    form.settle();
    for (const auto& line : form.lines()) EXPECT_EQ(line.find("name=LBN_"), std::string::npos) << line;
}

struct BadCall {
    int id;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT expected;
};

// Indexes past the end, negative ones and forged counts from another process get the
// Win32 error results, and the form goes on answering.
TEST(FormLists, BadIndexesAndCountsGetErrorResults) {
    Form form;
    const auto huge = static_cast<WPARAM>(0x7FFFFFFF);
    const auto minus = static_cast<WPARAM>(-5);
    const auto text = reinterpret_cast<LPARAM>("x");
    const BadCall calls[] = {
        {IDC_FRUIT, LB_GETTEXTLEN, 8, 0, LB_ERR},
        {IDC_FRUIT, LB_GETTEXTLEN, minus, 0, LB_ERR},
        {IDC_FRUIT, LB_SETCURSEL, 99, 0, LB_ERR},
        {IDC_FRUIT, LB_DELETESTRING, huge, 0, LB_ERR},
        {IDC_FRUIT, LB_INSERTSTRING, 9, text, LB_ERR},
        {IDC_FRUIT, LB_GETITEMDATA, huge, 0, LB_ERR},
        {IDC_FRUIT, LB_SETITEMDATA, minus, 1, LB_ERR},
        {IDC_FRUIT, LB_SETTOPINDEX, 50, 0, LB_ERR},
        {IDC_FRUIT, LB_SETCARETINDEX, 50, 0, LB_ERR},
        {IDC_FRUIT, LB_GETSEL, 8, 0, LB_ERR},
        {IDC_FRUIT, LB_SETSEL, TRUE, 0, LB_ERR},  // a single-selection list has no LB_SETSEL
        {IDC_FRUIT, LB_GETSELCOUNT, 0, 0, LB_ERR},
        {IDC_FRUIT, LB_INITSTORAGE, huge, 0, LB_ERRSPACE},
        {IDC_FRUIT, LB_INITSTORAGE, 10, static_cast<LPARAM>(huge), LB_ERRSPACE},
        {IDC_SIZES, LB_SETSEL, TRUE, 4, LB_ERR},
        {IDC_SIZES, LB_GETSEL, minus, 0, LB_ERR},
        {IDC_COUNTRY, CB_GETLBTEXTLEN, 4, 0, CB_ERR},
        {IDC_COUNTRY, CB_SETCURSEL, 99, 0, CB_ERR},
        {IDC_COUNTRY, CB_DELETESTRING, huge, 0, CB_ERR},
        {IDC_COUNTRY, CB_GETITEMDATA, minus, 0, CB_ERR},
        {IDC_COUNTRY, WM_SETTEXT, 0, text, CB_ERR},  // a drop-down list has no text of its own
        {IDC_CITY, CB_INSERTSTRING, 9, text, CB_ERR},
    };
    for (const auto& c : calls)
        EXPECT_EQ(SendMessage(form.item(c.id), c.msg, c.wp, c.lp), c.expected)
            << "control " << c.id << " message 0x" << std::hex << c.msg << " wParam " << std::dec << static_cast<long>(c.wp);

    // Texts of missing items are not written; a forged count reads only what is selected.
    char buffer[16] = "untouched";
    EXPECT_EQ(SendMessage(form.item(IDC_FRUIT), LB_GETTEXT, 99, reinterpret_cast<LPARAM>(buffer)), LB_ERR);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(SendMessage(form.item(IDC_COUNTRY), CB_GETLBTEXT, 99, reinterpret_cast<LPARAM>(buffer)), CB_ERR);
    EXPECT_STREQ(buffer, "untouched");
    HWND sizes = form.item(IDC_SIZES);
    SendMessage(sizes, LB_SETSEL, TRUE, 1);
    SendMessage(sizes, LB_SETSEL, TRUE, 3);
    int items[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(SendMessage(sizes, LB_GETSELITEMS, huge, reinterpret_cast<LPARAM>(items)), 2);
    EXPECT_EQ(items[0], 1);
    EXPECT_EQ(items[1], 3);
    EXPECT_EQ(items[2], -1);

    EXPECT_TRUE(IsWindow(form.frame()));
    EXPECT_EQ(SendMessage(form.item(IDC_FRUIT), LB_GETCOUNT, 0, 0), 8);
    EXPECT_EQ(SendMessage(form.item(IDC_FRUIT), LB_GETCURSEL, 0, 0), LB_ERR);  // the bad LB_SETCURSEL selected nothing
}

TEST(FormLists, SingleSelectionByMouseAndKeys) {
    Form form;
    HWND fruit = form.item(IDC_FRUIT);
    lists_test::click(fruit, lists_test::item_centre(fruit, 1));
    int at = form.wait_line(Form::command(IDC_FRUIT, LBN_SELCHANGE, "LBN_SELCHANGE", fruit));
    ASSERT_GE(at, 0);
    EXPECT_EQ(SendMessage(fruit, LB_GETCURSEL, 0, 0), 1);

    lists_test::double_click(fruit, lists_test::item_centre(fruit, 2));
    int change = form.wait_line(Form::command(IDC_FRUIT, LBN_SELCHANGE, "LBN_SELCHANGE", fruit), at + 1);
    int dblclk = form.wait_line(Form::command(IDC_FRUIT, LBN_DBLCLK, "LBN_DBLCLK", fruit), at + 1);
    ASSERT_GE(change, 0);
    EXPECT_GT(dblclk, change);
    EXPECT_EQ(SendMessage(fruit, LB_GETCURSEL, 0, 0), 2);

    lists_test::tap(VK_DOWN);
    ASSERT_TRUE(tqtest::wait_until([&] { return SendMessage(fruit, LB_GETCURSEL, 0, 0) == 3; }));
    // A typed letter selects the next item that starts with it, scrolled into view.
    lists_test::tap('K');
    ASSERT_TRUE(tqtest::wait_until([&] { return SendMessage(fruit, LB_GETCURSEL, 0, 0) == 7; }));
    EXPECT_GT(SendMessage(fruit, LB_GETTOPINDEX, 0, 0), 0);
    lists_test::tap(VK_HOME);
    ASSERT_TRUE(tqtest::wait_until([&] { return SendMessage(fruit, LB_GETCURSEL, 0, 0) == 0; }));
    EXPECT_EQ(SendMessage(fruit, LB_GETTOPINDEX, 0, 0), 0);
}

TEST(FormLists, MultipleAndExtendedSelectionByMouse) {
    Form form;
    HWND sizes = form.item(IDC_SIZES);
    lists_test::click(sizes, lists_test::item_centre(sizes, 0));
    lists_test::click(sizes, lists_test::item_centre(sizes, 2));
    EXPECT_TRUE(wait_selected(sizes, {0, 2}));
    lists_test::click(sizes, lists_test::item_centre(sizes, 0));
    EXPECT_TRUE(wait_selected(sizes, {2}));
    EXPECT_EQ(SendMessage(sizes, LB_GETSELCOUNT, 0, 0), 1);
    // Every press of a multiple-selection list is reported.
    int presses = 0;
    tqtest::wait_until([&] {
        presses = 0;
        for (const auto& line : form.lines())
            presses += line == Form::command(IDC_SIZES, LBN_SELCHANGE, "LBN_SELCHANGE", sizes);
        return presses == 3;
    });
    EXPECT_EQ(presses, 3);

    HWND colours = form.item(IDC_COLOURS);
    lists_test::click(colours, lists_test::item_centre(colours, 0));
    EXPECT_TRUE(wait_selected(colours, {0}));
    lists_test::click(colours, lists_test::item_centre(colours, 3), VK_SHIFT);
    EXPECT_TRUE(wait_selected(colours, {0, 1, 2, 3}));
    lists_test::click(colours, lists_test::item_centre(colours, 1), VK_CONTROL);
    EXPECT_TRUE(wait_selected(colours, {0, 2, 3}));
    lists_test::click(colours, lists_test::item_centre(colours, 4));
    EXPECT_TRUE(wait_selected(colours, {4}));
    // Shift with an arrow extends from the anchor.
    lists_test::tap(VK_UP, VK_SHIFT);
    EXPECT_TRUE(wait_selected(colours, {3, 4}));
}

// The owner-drawn list keeps no strings: an item is its data, which the form draws.
TEST(FormLists, OwnerDrawnListWithoutStringsKeepsData) {
    Form form;
    HWND swatches = form.item(IDC_SWATCHES);
    ASSERT_EQ(SendMessage(swatches, LB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessage(swatches, LB_GETITEMDATA, 1, 0), static_cast<LRESULT>(RGB(0, 128, 0)));
    EXPECT_EQ(SendMessage(swatches, LB_GETITEMHEIGHT, 0, 0), 16);  // what the form measured
    EXPECT_EQ(SendMessage(swatches, LB_GETTEXTLEN, 1, 0), static_cast<LRESULT>(sizeof(ULONG_PTR)));
    lists_test::click(swatches, lists_test::item_centre(swatches, 2));
    ASSERT_GE(form.wait_line(Form::command(IDC_SWATCHES, LBN_SELCHANGE, "LBN_SELCHANGE", swatches)), 0);
    EXPECT_EQ(SendMessage(swatches, LB_GETCURSEL, 0, 0), 2);

    // The owner-draw questions travel with their structures: the answer comes back into
    // this process, and a question without its structure reaches no procedure.
    MEASUREITEMSTRUCT measure{ODT_LISTBOX, IDC_SWATCHES, 0, 0, 5, 0};
    EXPECT_TRUE(SendMessage(form.frame(), WM_MEASUREITEM, IDC_SWATCHES, reinterpret_cast<LPARAM>(&measure)));
    EXPECT_EQ(measure.itemHeight, 16u);
    DRAWITEMSTRUCT draw{ODT_LISTBOX, IDC_SWATCHES, 1, ODA_DRAWENTIRE, 0, swatches, reinterpret_cast<HDC>(0x1234), {0, 0, 60, 16},
                        RGB(0, 128, 0)};
    EXPECT_TRUE(SendMessage(form.frame(), WM_DRAWITEM, IDC_SWATCHES, reinterpret_cast<LPARAM>(&draw)));
    EXPECT_EQ(SendMessage(form.frame(), WM_DRAWITEM, IDC_SWATCHES, 0), 0);
    EXPECT_EQ(SendMessage(form.frame(), WM_MEASUREITEM, IDC_SWATCHES, 0), 0);
    EXPECT_EQ(SendMessage(swatches, LB_GETCOUNT, 0, 0), 4);  // still there to answer
}

}  // namespace
