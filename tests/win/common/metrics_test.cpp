// System metrics and colours: the values windows are laid out and drawn with.
#include "platform/win/common/metrics.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <utility>

namespace w32 {
namespace {

struct MetricCase {
    int index;
    int value;
};

TEST(Metrics, FixedValuesAndScreenSize) {
    // The arguments are screen width, screen height and double-click time in milliseconds, as the
    // checks on SM_CXSCREEN, SM_CYSCREEN and double_click_time_ms show.
    const Metrics metrics(800, 600, 500);
    // Apart from the screen size, every value here is fixed and does not depend on the
    // constructor's arguments.
    const MetricCase cases[] = {
        {SM_CXSCREEN, 800},  {SM_CYSCREEN, 600},  {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16},
        {SM_CYCAPTION, 20},  {SM_CXBORDER, 1},    {SM_CYBORDER, 1},   {SM_CXDLGFRAME, 4},
        {SM_CYDLGFRAME, 4},  {SM_CYMENU, 19},     {SM_CXICON, 32},    {SM_CYICON, 32},
        {SM_CXSIZE, 18},     {SM_CYSIZE, 18},     {SM_CXFRAME, 4},    {SM_CYFRAME, 4},
        {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4},
    };
    for (const MetricCase &c : cases) {
        EXPECT_EQ(metrics.system_metric(c.index), c.value) << "SM_ index " << c.index;
    }
    EXPECT_EQ(metrics.double_click_time_ms, 500u);
}

TEST(Metrics, MinimumWindowHoldsFrameAndCaption) {
    const Metrics metrics(640, 480, 500);
    // With the values above, the minimum width must be at least 2*4 + 3*18 = 62, and the minimum
    // height at least 2*4 + 20 = 28.
    EXPECT_GE(metrics.system_metric(SM_CXMIN),
              2 * metrics.system_metric(SM_CXFRAME) + 3 * metrics.system_metric(SM_CXSIZE));
    EXPECT_GE(metrics.system_metric(SM_CYMIN),
              2 * metrics.system_metric(SM_CYFRAME) + metrics.system_metric(SM_CYCAPTION));
}

TEST(Metrics, IndexWithoutValueIsZero) {
    const Metrics metrics(640, 480, 500);
    // Negative, unlisted and far-out indices all give 0 rather than failing.
    for (int index : {-1, 18, 99, 100, 1000}) EXPECT_EQ(metrics.system_metric(index), 0) << index;
}

TEST(SysColors, ClassicColours) {
    // COLORREF keeps red in the low byte, so RGB(0, 0, 128) is a dark blue, distinct from the
    // hexadecimal greys above.
    EXPECT_EQ(sys_color(COLOR_WINDOW), 0xFFFFFFu);
    EXPECT_EQ(sys_color(COLOR_WINDOWTEXT), 0u);
    EXPECT_EQ(sys_color(COLOR_BTNFACE), 0xC0C0C0u);
    EXPECT_EQ(sys_color(COLOR_BTNSHADOW), 0x808080u);
    EXPECT_EQ(sys_color(COLOR_BTNHIGHLIGHT), 0xFFFFFFu);
    EXPECT_EQ(sys_color(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
    EXPECT_EQ(sys_color(COLOR_HIGHLIGHT), RGB(0, 0, 128));
}

TEST(SysColors, TextStandsOutFromItsBackground) {
    // Each pair is a text colour and the background it is drawn on, which must differ so the text
    // is visible.
    const std::pair<int, int> pairs[] = {
        {COLOR_WINDOWTEXT, COLOR_WINDOW},
        {COLOR_BTNTEXT, COLOR_BTNFACE},
        {COLOR_MENUTEXT, COLOR_MENU},
        {COLOR_CAPTIONTEXT, COLOR_ACTIVECAPTION},
        {COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT},
        {COLOR_GRAYTEXT, COLOR_BTNFACE},
        {COLOR_INACTIVECAPTIONTEXT, COLOR_INACTIVECAPTION},
    };
    for (auto [text, background] : pairs) {
        EXPECT_NE(sys_color(text), sys_color(background)) << text << " on " << background;
    }
}

TEST(SysColors, IndexWithoutColourIsZero) {
    // Indices outside the colour table, or in its gaps, give 0.
    for (int index : {-1, 21, 31, 32, 1000}) EXPECT_EQ(sys_color(index), 0u) << index;
}

}  // namespace
}  // namespace w32
