// The form's combo boxes driven from another process: the drop-down list dropped and chosen
// from by mouse and keys, its "ComboLBox" owned by the combo box, the edit child of the
// drop-down box, the simple box's list, and the CBN_ notifications in their order.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "form_host.h"
#include "ids.h"
#include "support/absolute_mouse.h"
#include "support/child_process.h"

namespace {

using lists_test::Form;

std::string class_of(HWND hwnd) {
    char name[32] = {};
    GetClassName(hwnd, name, sizeof name);
    return name;
}

// The drop-down list of a combo box: the "ComboLBox" pop-up whose parent is the combo box.
HWND dropped_list_of(HWND combo) {
    for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        if (class_of(w) == "ComboLBox" && GetParent(w) == combo) return w;
    return nullptr;
}

TEST(FormCombos, DropDownListByMouse) {
    Form form;
    HWND country = form.item(IDC_COUNTRY);
    ASSERT_NE(country, nullptr);
    HWND list = dropped_list_of(country);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetDlgCtrlID(list), 1000);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(GetDlgItem(country, 1001), nullptr);  // a drop-down list has no edit

    RECT field{};
    GetClientRect(country, &field);
    lists_test::click(country, {field.right / 2, field.bottom / 2});
    int dropped = form.wait_line(Form::command(IDC_COUNTRY, CBN_DROPDOWN, "CBN_DROPDOWN", country));
    ASSERT_GE(dropped, 0);
    ASSERT_TRUE(tqtest::wait_until([&] { return SendMessage(country, CB_GETDROPPEDSTATE, 0, 0) == TRUE; }));
    EXPECT_TRUE(IsWindowVisible(list));
    // The list drops below the field.
    RECT field_on_screen{}, list_on_screen{};
    GetWindowRect(country, &field_on_screen);
    GetWindowRect(list, &list_on_screen);
    EXPECT_EQ(list_on_screen.top, field_on_screen.bottom);

    // The pointer alone highlights the item under it.
    POINT over = lists_test::item_centre(list, 3);
    ClientToScreen(list, &over);
    w32test::mouse_at(MOUSEEVENTF_MOVE, over.x, over.y);
    ASSERT_TRUE(tqtest::wait_until([&] { return SendMessage(list, LB_GETCURSEL, 0, 0) == 3; }));

    lists_test::click(list, lists_test::item_centre(list, 2));
    int closed = form.wait_line(Form::command(IDC_COUNTRY, CBN_CLOSEUP, "CBN_CLOSEUP", country), dropped);
    int change = form.wait_line(Form::command(IDC_COUNTRY, CBN_SELCHANGE, "CBN_SELCHANGE", country), dropped);
    ASSERT_GE(closed, 0);
    ASSERT_GE(change, 0);
    EXPECT_GE(form.wait_line(Form::command(IDC_COUNTRY, CBN_SELENDOK, "CBN_SELENDOK", country), dropped), 0);
    EXPECT_EQ(SendMessage(country, CB_GETCURSEL, 0, 0), 2);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessage(country, CB_GETDROPPEDSTATE, 0, 0), FALSE);
    // Another process reads the chosen text both ways: the desktop's copy and WM_GETTEXT.
    EXPECT_EQ(lists_test::text_of(country), "Peru");
    char text[32] = {};
    EXPECT_EQ(SendMessage(country, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 4);
    EXPECT_STREQ(text, "Peru");

    // A press outside the dropped list closes it and keeps the selection.
    lists_test::click(country, {field.right / 2, field.bottom / 2});
    ASSERT_TRUE(tqtest::wait_until([&] { return IsWindowVisible(list) != FALSE; }));
    lists_test::click(form.frame(), {5, 5});
    int cancelled = form.wait_line(Form::command(IDC_COUNTRY, CBN_SELENDCANCEL, "CBN_SELENDCANCEL", country), closed + 1);
    EXPECT_GE(cancelled, 0);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(SendMessage(country, CB_GETCURSEL, 0, 0), 2);

    // The item that is already the selection, chosen again: accepted and closed, but the
    // selection did not change, so no CBN_SELCHANGE.
    lists_test::click(country, {field.right / 2, field.bottom / 2});
    int again = form.wait_line(Form::command(IDC_COUNTRY, CBN_DROPDOWN, "CBN_DROPDOWN", country), cancelled + 1);
    ASSERT_GE(again, 0);
    ASSERT_TRUE(tqtest::wait_until([&] { return IsWindowVisible(list) != FALSE; }));
    lists_test::click(list, lists_test::item_centre(list, 2));
    int reclosed = form.wait_line(Form::command(IDC_COUNTRY, CBN_CLOSEUP, "CBN_CLOSEUP", country), again);
    ASSERT_GE(reclosed, 0);
    EXPECT_GE(form.wait_line(Form::command(IDC_COUNTRY, CBN_SELENDOK, "CBN_SELENDOK", country), again), 0);
    form.settle();
    const auto lines = form.lines();
    const std::string selchange = Form::command(IDC_COUNTRY, CBN_SELCHANGE, "CBN_SELCHANGE", country);
    for (std::size_t i = static_cast<std::size_t>(again); i < lines.size(); ++i)
        EXPECT_NE(lines[i], selchange) << "line " << i;
    EXPECT_EQ(SendMessage(country, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(lists_test::text_of(country), "Peru");
}

TEST(FormCombos, DropDownListByKeys) {
    Form form;
    HWND country = form.item(IDC_COUNTRY);
    HWND list = dropped_list_of(country);
    lists_test::focus(form.frame(), country);
    ASSERT_GE(form.wait_line(Form::command(IDC_COUNTRY, CBN_SETFOCUS, "CBN_SETFOCUS", country)), 0);
    lists_test::tap(VK_DOWN);
    int first = form.wait_line(Form::command(IDC_COUNTRY, CBN_SELCHANGE, "CBN_SELCHANGE", country));
    ASSERT_GE(first, 0);
    EXPECT_EQ(SendMessage(country, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(lists_test::text_of(country), "France");
    lists_test::tap('J');
    ASSERT_TRUE(tqtest::wait_until([&] { return SendMessage(country, CB_GETCURSEL, 0, 0) == 3; }));

    // F4 drops the list, Up moves in it, Enter takes the item; Alt+Down drops, Esc cancels.
    lists_test::tap(VK_F4);
    ASSERT_TRUE(tqtest::wait_until([&] { return IsWindowVisible(list) != FALSE; }));
    lists_test::tap(VK_UP);
    lists_test::tap(VK_RETURN);
    ASSERT_TRUE(tqtest::wait_until([&] { return !IsWindowVisible(list); }));
    EXPECT_EQ(SendMessage(country, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(lists_test::text_of(country), "Peru");
    lists_test::tap(VK_DOWN, VK_MENU);
    ASSERT_TRUE(tqtest::wait_until([&] { return IsWindowVisible(list) != FALSE; }));
    lists_test::tap(VK_ESCAPE);
    ASSERT_GE(form.wait_line(Form::command(IDC_COUNTRY, CBN_SELENDCANCEL, "CBN_SELENDCANCEL", country)), 0);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_TRUE(IsWindow(form.frame()));  // Esc closed the list, not the form

    // A dialog asking about Enter (the key message travels with the question) hears that
    // the box wants it only while its list is dropped.
    MSG enter{country, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(SendMessage(country, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE);
    SendMessage(country, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessage(country, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE);
    EXPECT_TRUE(SendMessage(country, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
    SendMessage(country, CB_SHOWDROPDOWN, FALSE, 0);
}

TEST(FormCombos, DropDownBoxEditsAndSelects) {
    Form form;
    HWND city = form.item(IDC_CITY);
    HWND edit = GetDlgItem(city, 1001);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(class_of(edit), "Edit");
    EXPECT_EQ(GetParent(edit), city);

    lists_test::focus(form.frame(), city);
    // The combo box hands the focus on to its edit, which tells the form through it.
    ASSERT_GE(form.wait_line(Form::command(IDC_CITY, CBN_SETFOCUS, "CBN_SETFOCUS", city)), 0);
    for (BYTE key : {'R', 'I', 'G', 'A'}) lists_test::tap(key);
    ASSERT_TRUE(tqtest::wait_until([&] { return lists_test::text_of(city) == "riga"; }));
    int edited = form.wait_line(Form::command(IDC_CITY, CBN_EDITCHANGE, "CBN_EDITCHANGE", city));
    EXPECT_GE(edited, 0);
    EXPECT_LT(form.wait_line(Form::command(IDC_CITY, CBN_EDITUPDATE, "CBN_EDITUPDATE", city)), edited);
    EXPECT_EQ(SendMessage(city, CB_GETCURSEL, 0, 0), CB_ERR);  // typing selects nothing

    EXPECT_EQ(SendMessage(city, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("ky")), 2);
    EXPECT_EQ(lists_test::text_of(edit), "Kyoto");
    EXPECT_EQ(lists_test::text_of(city), "Kyoto");
    EXPECT_TRUE(SendMessage(city, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Bergen")));
    EXPECT_EQ(lists_test::text_of(edit), "Bergen");
    DWORD start = 1, end = 1;
    SendMessage(city, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);

    // With nothing selected, Down in the edit selects the first item and tells the parent.
    EXPECT_EQ(SendMessage(city, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(lists_test::text_of(edit), "");
    lists_test::tap(VK_DOWN);
    ASSERT_TRUE(tqtest::wait_until([&] { return SendMessage(city, CB_GETCURSEL, 0, 0) == 0; }));
    EXPECT_EQ(lists_test::text_of(edit), "Oslo");
    EXPECT_GE(form.wait_line(Form::command(IDC_CITY, CBN_SELCHANGE, "CBN_SELCHANGE", city)), 0);
}

TEST(FormCombos, SimpleBoxListIsAChild) {
    Form form;
    HWND carrier = form.item(IDC_CARRIER);
    HWND list = GetDlgItem(carrier, 1000);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(class_of(list), "ComboLBox");
    EXPECT_TRUE(IsWindowVisible(list));
    EXPECT_EQ(GetParent(list), carrier);
    lists_test::click(list, lists_test::item_centre(list, 1));
    ASSERT_GE(form.wait_line(Form::command(IDC_CARRIER, CBN_SELCHANGE, "CBN_SELCHANGE", carrier)), 0);
    EXPECT_EQ(lists_test::text_of(GetDlgItem(carrier, 1001)), "Courier");
    lists_test::double_click(list, lists_test::item_centre(list, 2));
    ASSERT_GE(form.wait_line(Form::command(IDC_CARRIER, CBN_DBLCLK, "CBN_DBLCLK", carrier)), 0);
    EXPECT_EQ(SendMessage(carrier, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendMessage(carrier, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    EXPECT_EQ(SendMessage(carrier, CB_GETDROPPEDSTATE, 0, 0), FALSE);  // nothing drops
}

}  // namespace
