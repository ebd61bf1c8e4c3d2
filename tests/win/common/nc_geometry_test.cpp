// Non-client layout and hit testing over the frame styles windows are made with.
#include "platform/win/common/nc_geometry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace w32 {

// Defined in namespace w32 so that googletest finds it by argument-dependent lookup and prints
// failing Rects as {left, top, right, bottom}.
void PrintTo(const Rect &r, std::ostream *out) {
    *out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// A single Metrics object serves every case; the expected rectangles are worked out from its fixed
// frame, caption, menu and scroll-bar sizes.
const Metrics kMetrics(640, 480, 500);

struct Hit {
    int x;
    int y;
    int code;
};

using Part = Rect NcLayout::*;

// A pointer to one NcLayout member and the rectangle it must hold.
struct ExpectedPart {
    Part part;
    Rect rect;
};

struct LayoutCase {
    std::string name;
    FrameStyle frame;
    Rect window;
    int border;
    std::vector<ExpectedPart> parts;  // the parts not listed must be absent
    std::vector<Hit> hits;
};

// Labels each NcLayout part so that a failing comparison names it.
struct PartName {
    Part part;
    const char *name;
};
const PartName kParts[] = {
    {&NcLayout::client, "client"},
    {&NcLayout::caption, "caption"},
    {&NcLayout::system_menu_box, "system menu box"},
    {&NcLayout::minimize_box, "minimize box"},
    {&NcLayout::maximize_box, "maximize box"},
    {&NcLayout::menu_bar, "menu bar"},
    {&NcLayout::vertical_scroll, "vertical scroll bar"},
    {&NcLayout::horizontal_scroll, "horizontal scroll bar"},
    {&NcLayout::size_box, "size box"},
};

// Rectangles exclude their right and bottom edges. For the overlapped window 100,50,400,350 with
// border 4, the inside is 104..396 by 54..346. The caption is 54..74, the menu bar 74..93, and the
// client 93..346. The caption boxes are 19 pixels square: system menu 104..123, minimize 358..377,
// maximize 377..396. Row 73 below them is still caption. Sizing corners reach 20 pixels along each
// edge: x 100..119 on the top edge is HTTOPLEFT and 120 is HTTOP.
std::vector<LayoutCase> layout_cases() {
    // Only thick frames give sizing codes; dialog, modal and thin borders hit as HTBORDER. A child
    // gets no menu bar even when asked for one. A borderless popup is all client. Scroll bars are
    // 16 wide and placed inside the border and below the menu, with the size box where the two
    // meet. A minimize box without a maximize box takes the rightmost place. An iconic window's
    // whole rectangle is client, and every point in it hits HTCAPTION.
    return {
        {"OverlappedWindowWithMenu",
         {WS_OVERLAPPEDWINDOW, 0, true},
         {100, 50, 400, 350},
         4,
         {{&NcLayout::client, {104, 93, 396, 346}},
          {&NcLayout::caption, {104, 54, 396, 74}},
          {&NcLayout::system_menu_box, {104, 54, 123, 73}},
          {&NcLayout::minimize_box, {358, 54, 377, 73}},
          {&NcLayout::maximize_box, {377, 54, 396, 73}},
          {&NcLayout::menu_bar, {104, 74, 396, 93}}},
         {{200, 200, HTCLIENT}, {104, 93, HTCLIENT},       {395, 345, HTCLIENT},
          {150, 60, HTCAPTION}, {200, 73, HTCAPTION},      {110, 73, HTCAPTION},
          {123, 60, HTCAPTION}, {104, 54, HTSYSMENU},      {122, 72, HTSYSMENU},
          {358, 60, HTREDUCE},  {376, 60, HTREDUCE},       {377, 60, HTZOOM},
          {395, 54, HTZOOM},    {150, 80, HTMENU},         {395, 92, HTMENU},
          {100, 200, HTLEFT},   {103, 200, HTLEFT},        {399, 200, HTRIGHT},
          {200, 50, HTTOP},     {200, 349, HTBOTTOM},      {100, 50, HTTOPLEFT},
          {119, 50, HTTOPLEFT}, {120, 50, HTTOP},          {100, 69, HTTOPLEFT},
          {100, 70, HTLEFT},    {399, 50, HTTOPRIGHT},     {380, 53, HTTOPRIGHT},
          {379, 53, HTTOP},     {100, 349, HTBOTTOMLEFT},  {100, 330, HTBOTTOMLEFT},
          {100, 329, HTLEFT},   {399, 349, HTBOTTOMRIGHT}, {380, 349, HTBOTTOMRIGHT},
          {379, 349, HTBOTTOM}, {99, 200, HTNOWHERE},      {400, 200, HTNOWHERE},
          {200, 49, HTNOWHERE}, {200, 350, HTNOWHERE}}},
        {"ModalDialogFrame",
         {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME, false},
         {0, 0, 200, 100},
         4,
         {{&NcLayout::client, {4, 24, 196, 96}},
          {&NcLayout::caption, {4, 4, 196, 24}},
          {&NcLayout::system_menu_box, {4, 4, 23, 23}}},
         {{0, 0, HTBORDER},
          {2, 50, HTBORDER},
          {199, 99, HTBORDER},
          {10, 10, HTSYSMENU},
          {100, 10, HTCAPTION},
          {190, 10, HTCAPTION},
          {100, 50, HTCLIENT}}},
        {"DialogFrameWithoutCaption",
         {WS_POPUP | WS_DLGFRAME, 0, false},
         {0, 0, 200, 100},
         4,
         {{&NcLayout::client, {4, 4, 196, 96}}},
         {{3, 3, HTBORDER}, {4, 4, HTCLIENT}}},
        {"PopupWithCaptionHasThinBorder",
         {WS_POPUP | WS_CAPTION, 0, false},
         {10, 10, 210, 110},
         1,
         {{&NcLayout::client, {11, 31, 209, 109}}, {&NcLayout::caption, {11, 11, 209, 31}}},
         {{10, 50, HTBORDER}, {11, 11, HTCAPTION}, {208, 30, HTCAPTION}, {11, 31, HTCLIENT}}},
        {"ChildWithBorderHasNoMenuBar",
         {WS_CHILD | WS_BORDER, 0, true},
         {10, 10, 110, 60},
         1,
         {{&NcLayout::client, {11, 11, 109, 59}}},
         {{10, 30, HTBORDER}, {109, 59, HTBORDER}, {11, 11, HTCLIENT}, {108, 58, HTCLIENT}}},
        {"PopupWithoutBorderIsAllClient",
         {WS_POPUP, 0, false},
         {0, 0, 50, 40},
         0,
         {{&NcLayout::client, {0, 0, 50, 40}}},
         {{0, 0, HTCLIENT}, {49, 39, HTCLIENT}, {50, 39, HTNOWHERE}, {-1, 0, HTNOWHERE}}},
        {"PopupWithMenuButNoCaption",
         {WS_POPUP | WS_BORDER, 0, true},
         {0, 0, 100, 100},
         1,
         {{&NcLayout::client, {1, 20, 99, 99}}, {&NcLayout::menu_bar, {1, 1, 99, 20}}},
         {{1, 1, HTMENU}, {50, 19, HTMENU}, {50, 20, HTCLIENT}}},
        {"BothScrollBarsAndSizeBox",
         {WS_CHILD | WS_BORDER | WS_VSCROLL | WS_HSCROLL, 0, false},
         {0, 0, 100, 80},
         1,
         {{&NcLayout::client, {1, 1, 83, 63}},
          {&NcLayout::vertical_scroll, {83, 1, 99, 63}},
          {&NcLayout::horizontal_scroll, {1, 63, 83, 79}},
          {&NcLayout::size_box, {83, 63, 99, 79}}},
         {{82, 62, HTCLIENT},
          {83, 1, HTVSCROLL},
          {98, 62, HTVSCROLL},
          {1, 63, HTHSCROLL},
          {82, 78, HTHSCROLL},
          {83, 63, HTGROWBOX},
          {98, 78, HTGROWBOX},
          {99, 79, HTBORDER}}},
        {"VerticalScrollBarAlone",
         {WS_CHILD | WS_VSCROLL, 0, false},
         {0, 0, 100, 80},
         0,
         {{&NcLayout::client, {0, 0, 84, 80}}, {&NcLayout::vertical_scroll, {84, 0, 100, 80}}},
         {{83, 79, HTCLIENT}, {84, 79, HTVSCROLL}}},
        {"ScrollBarsUnderMenuOfSizableWindow",
         {WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, 0, true},
         {0, 0, 300, 200},
         4,
         {{&NcLayout::client, {4, 43, 280, 180}},
          {&NcLayout::caption, {4, 4, 296, 24}},
          {&NcLayout::system_menu_box, {4, 4, 23, 23}},
          {&NcLayout::minimize_box, {258, 4, 277, 23}},
          {&NcLayout::maximize_box, {277, 4, 296, 23}},
          {&NcLayout::menu_bar, {4, 24, 296, 43}},
          {&NcLayout::vertical_scroll, {280, 43, 296, 180}},
          {&NcLayout::horizontal_scroll, {4, 180, 280, 196}},
          {&NcLayout::size_box, {280, 180, 296, 196}}},
         {{290, 190, HTGROWBOX}, {298, 179, HTRIGHT}, {298, 180, HTBOTTOMRIGHT}}},
        {"MinimizeBoxAloneSitsAtTheRight",
         {WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, false},
         {0, 0, 200, 100},
         1,
         {{&NcLayout::client, {1, 21, 199, 99}},
          {&NcLayout::caption, {1, 1, 199, 21}},
          {&NcLayout::system_menu_box, {1, 1, 20, 20}},
          {&NcLayout::minimize_box, {180, 1, 199, 20}}},
         {{198, 1, HTREDUCE}, {179, 1, HTCAPTION}}},
        {"IconicWindowIsAllIcon",
         {WS_OVERLAPPEDWINDOW | WS_MINIMIZE, 0, true},
         {0, 448, 32, 480},
         0,
         {{&NcLayout::client, {0, 448, 32, 480}}},
         {{0, 448, HTCAPTION}, {31, 479, HTCAPTION}, {32, 479, HTNOWHERE}}},
    };
}

class NcLayoutTest : public testing::TestWithParam<LayoutCase> {};

// A part not listed for the case is compared with a default-constructed Rect, so any part the
// layout adds unexpectedly fails.
TEST_P(NcLayoutTest, PartsLieWhereExpected) {
    const LayoutCase &c = GetParam();
    const NcLayout layout = nc_layout(c.frame, c.window, kMetrics);
    EXPECT_EQ(layout.window, c.window);
    EXPECT_EQ(layout.border, c.border);
    for (const PartName &part : kParts) {
        Rect expected;
        for (const ExpectedPart &e : c.parts) {
            if (e.part == part.part) expected = e.rect;
        }
        EXPECT_EQ(layout.*part.part, expected) << part.name;
    }
}

// nc_hit_test takes the frame and window directly, so these checks hold apart from the layout
// compared above.
TEST_P(NcLayoutTest, PointsHitTheirPart) {
    const LayoutCase &c = GetParam();
    for (const Hit &hit : c.hits) {
        EXPECT_EQ(nc_hit_test(c.frame, c.window, hit.x, hit.y, kMetrics), hit.code)
            << "at (" << hit.x << ", " << hit.y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, NcLayoutTest, testing::ValuesIn(layout_cases()),
                         [](const auto &info) { return info.param.name; });

// Over every combination of the frame bits and sizes down to nothing: no part turns inside
// out, the parts and the client tile the inside of the border, and each point's hit code is
// that of the part it lies in.
TEST(NcGeometry, PartsTileTheWindowForEveryStyle) {
    // The three caption-box flags count as one bit, giving 2^7 = 128 styles. With two extended
    // styles, two menu settings and four windows, that makes 2048 layouts.
    const uint32_t bits[] = {
        WS_THICKFRAME, WS_DLGFRAME, WS_BORDER, WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
        WS_VSCROLL,    WS_HSCROLL,  WS_CHILD};
    constexpr int kBitCount = static_cast<int>(std::size(bits));
    // The windows are: one with zero size, one smaller than most frames and with a negative left
    // edge, a small one, and a roomy one.
    const Rect windows[] = {{5, 5, 5, 5}, {-3, 2, 4, 7}, {0, 0, 30, 25}, {20, 10, 100, 90}};
    for (int combination = 0; combination < (1 << kBitCount); ++combination) {
        uint32_t style = 0;
        for (int i = 0; i < kBitCount; ++i) {
            if (combination & (1 << i)) style |= bits[i];
        }
        for (uint32_t exstyle : {0u, static_cast<uint32_t>(WS_EX_DLGMODALFRAME)}) {
            for (bool menu : {false, true}) {
                const FrameStyle frame{style, exstyle, menu};
                for (const Rect &window : windows) {
                    const NcLayout layout = nc_layout(frame, window, kMetrics);
                    const Rect tiles[] = {
                        layout.client,          layout.caption,           layout.menu_bar,
                        layout.vertical_scroll, layout.horizontal_scroll, layout.size_box};
                    // No tile may turn inside out, even when the frame is larger than the window.
                    for (const Rect &tile : tiles) {
                        ASSERT_GE(tile.width(), 0) << std::hex << style;
                        ASSERT_GE(tile.height(), 0) << std::hex << style;
                    }
                    // Any caption box that is present must lie within the caption.
                    for (const Rect &box :
                         {layout.system_menu_box, layout.minimize_box, layout.maximize_box}) {
                        if (box.empty()) continue;
                        ASSERT_GE(box.left, layout.caption.left);
                        ASSERT_LE(box.right, layout.caption.right);
                        ASSERT_GE(box.top, layout.caption.top);
                        ASSERT_LE(box.bottom, layout.caption.bottom);
                    }
                    const Rect inner{window.left + layout.border, window.top + layout.border,
                                     window.right - layout.border, window.bottom - layout.border};
                    // The scan includes the column left of the window and its exclusive right and
                    // bottom edges, so points just outside are checked too.
                    for (int y = window.top - 1; y <= window.bottom; ++y) {
                        for (int x = window.left - 1; x <= window.right; ++x) {
                            int covering = 0;
                            for (const Rect &tile : tiles) covering += tile.contains(x, y);
                            // A point inside the border lies in exactly one of the client,
                            // caption, menu bar, scroll bars and size box; a point on the border
                            // or outside lies in none.
                            ASSERT_EQ(covering, inner.contains(x, y) ? 1 : 0)
                                << std::hex << style << " at " << std::dec << x << "," << y;
                            const int code = nc_hit_test(frame, window, x, y, kMetrics);
                            if (!window.contains(x, y)) {
                                ASSERT_EQ(code, HTNOWHERE);
                            } else if (layout.client.contains(x, y)) {
                                ASSERT_EQ(code, HTCLIENT);
                            } else if (!inner.contains(x, y)) {
                                ASSERT_TRUE(code == HTBORDER ||
                                            (code >= HTLEFT && code <= HTBOTTOMRIGHT))
                                    << code;
                                // Border points give sizing codes exactly when WS_THICKFRAME is
                                // set, and HTBORDER otherwise.
                                ASSERT_EQ(code != HTBORDER, (style & WS_THICKFRAME) != 0);
                            } else {
                                // A point inside the border but outside the client must hit some
                                // non-client part.
                                ASSERT_NE(code, HTNOWHERE);
                                ASSERT_NE(code, HTCLIENT);
                            }
                        }
                    }
                }
            }
        }
    }
}

// At the minimum size from the metrics, an overlapped window must still show all three caption
// boxes, in order.
TEST(NcGeometry, SmallestWindowShowsEveryCaptionBox) {
    const int width = kMetrics.system_metric(SM_CXMIN);
    const int height = kMetrics.system_metric(SM_CYMIN);
    const FrameStyle frame{WS_OVERLAPPEDWINDOW, 0, false};
    const Rect window{0, 0, width, height};
    const NcLayout layout = nc_layout(frame, window, kMetrics);
    ASSERT_FALSE(layout.system_menu_box.empty());
    ASSERT_FALSE(layout.minimize_box.empty());
    ASSERT_FALSE(layout.maximize_box.empty());
    EXPECT_LE(layout.system_menu_box.right, layout.minimize_box.left);
    EXPECT_LE(layout.minimize_box.right, layout.maximize_box.left);
    // Some caption is left between the boxes to drag the window by.
    EXPECT_LT(layout.system_menu_box.right, layout.minimize_box.left);
    // The right edge is exclusive, so x = system_menu_box.right is the first caption column past
    // the box and must hit HTCAPTION.
    EXPECT_EQ(
        nc_hit_test(frame, window, layout.system_menu_box.right, layout.caption.top, kMetrics),
        HTCAPTION);
}

}  // namespace
}  // namespace w32
