// A sorted owner-drawn list without strings, in the test's own process: its parent orders the
// items (WM_COMPAREITEM, the new item first) and measures them (WM_MEASUREITEM); a combo box
// passes the same questions on as its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "support/private_desktop.h"

namespace {

int compares = 0;

LRESULT CALLBACK ordering_parent(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMPAREITEM) {
        ++compares;
        const auto* c = reinterpret_cast<const COMPAREITEMSTRUCT*>(lp);
        EXPECT_EQ(c->itemID1, static_cast<UINT>(-1));  // the new item comes first
        EXPECT_EQ(c->CtlID, static_cast<UINT>(wp));
        return c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
    }
    if (msg == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 21;
        return TRUE;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

std::vector<LRESULT> data_of(HWND list, UINT get_data, UINT get_count) {
    std::vector<LRESULT> out;
    for (LRESULT i = 0, n = SendMessage(list, get_count, 0, 0); i < n; ++i)
        out.push_back(SendMessage(list, get_data, static_cast<WPARAM>(i), 0));
    return out;
}

TEST(OwnerDrawnLists, TheParentSortsItemsWithoutStrings) {
    w32test::PrivateDesktop desktop;
    WNDCLASS wc{};
    wc.lpfnWndProc = ordering_parent;
    wc.lpszClassName = "OrderingParent";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND parent = CreateWindow("OrderingParent", "p", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    HWND list = CreateWindow("ListBox", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_OWNERDRAWFIXED, 0, 0, 100, 120, parent,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 21);
    for (LPARAM data : {30, 10, 40, 20, 10}) SendMessage(list, LB_ADDSTRING, 0, data);
    EXPECT_EQ(data_of(list, LB_GETITEMDATA, LB_GETCOUNT), (std::vector<LRESULT>{10, 10, 20, 30, 40}));
    EXPECT_GT(compares, 0);
    // LB_INSERTSTRING keeps its place, sorted or not.
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, 99), 0);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), 20), 3);  // matched by data

    HWND combo = CreateWindow("ComboBox", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT | CBS_OWNERDRAWFIXED, 0,
                              150, 100, 100, parent, reinterpret_cast<HMENU>(8), nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    for (LPARAM data : {3, 1, 2}) SendMessage(combo, CB_ADDSTRING, 0, data);
    EXPECT_EQ(data_of(combo, CB_GETITEMDATA, CB_GETCOUNT), (std::vector<LRESULT>{1, 2, 3}));
    DestroyWindow(parent);
}

}  // namespace
