// What the lists look like: the form's sorted list with a selection and its dropped country
// box, pixel for pixel against reference captures.
#include <gtest/gtest.h>
#include <windows.h>

#include "form_host.h"
#include "ids.h"
#include "screen_capture.h"
#include "support/child_process.h"

namespace {

using lists_test::Form;

// Returns a window's rectangle in screen coordinates, the form pixels_test::capture takes here; r
// starts zeroed so a failed call cannot leave garbage in it.
RECT screen_rect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

TEST(ListPictures, ListWithASelectionAndADroppedCombo) {
    Form form;
    HWND fruit = form.item(IDC_FRUIT);
    HWND colours = form.item(IDC_COLOURS);
    SendMessage(fruit, LB_SETCURSEL, 2, 0);
    SendMessage(colours, LB_SELITEMRANGE, TRUE, MAKELPARAM(1, 2));
    form.settle();
    RECT lists = screen_rect(fruit);
    // The capture runs from the fruit list's left edge to the colours list's right edge, so both
    // lists and their selections land in one picture; top and bottom come from the fruit list
    // alone.
    lists.right = screen_rect(colours).right;
    auto shot = pixels_test::capture(lists);
    ASSERT_FALSE(shot.image.pixels.empty());
    EXPECT_EQ(pixels_test::compare_with_reference(shot.image, "lists_selection"), "");

    HWND country = form.item(IDC_COUNTRY);
    SendMessage(country, CB_SETCURSEL, 1, 0);
    SendMessage(country, CB_SHOWDROPDOWN, TRUE, 0);
    // Checking the dropped state before settling and capturing means a combo that did not open
    // fails here, not as a confusing picture mismatch.
    ASSERT_TRUE(SendMessage(country, CB_GETDROPPEDSTATE, 0, 0));
    form.settle();
    RECT dropped{};
    // CB_GETDROPPEDCONTROLRECT gives the combo's rectangle in its dropped state in screen
    // coordinates, which is what the second capture needs.
    SendMessage(country, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    auto combo = pixels_test::capture(dropped);
    ASSERT_FALSE(combo.image.pixels.empty());
    EXPECT_EQ(pixels_test::compare_with_reference(combo.image, "combo_dropped"), "");
}

}  // namespace
