// Where a scroll bar's parts lie and which position a dragged thumb stands for.
#include <gtest/gtest.h>

#include "platform/win/common/scroll_geometry.h"

namespace {

using w32::Rect;
using w32::ScrollPart;
using w32::ScrollRange;

TEST(ScrollRange, LastPositionLeavesRoomForThePage) {
    struct Case {
        ScrollRange range;
        int last;
        int clamped_high;  // clamp(1000)
        int clamped_low;   // clamp(-1000)
    };
    const Case cases[] = {
        {{0, 100, 0, 0}, 100, 100, 0},
        {{0, 99, 10, 0}, 90, 90, 0},
        {{5, 10, 20, 0}, 5, 5, 5},        // the page holds everything: nothing to scroll
        {{-10, 10, 1, 0}, 10, 10, -10},
        {{7, 7, 0, 0}, 7, 7, 7},          // empty range
        {{0, 0x7FFFFFFF, 0, 0}, 0x7FFFFFFF, 1000, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.range.last_pos(), c.last) << c.range.min << ".." << c.range.max << " page " << c.range.page;
        EXPECT_EQ(c.range.clamp(1000), c.clamped_high);
        EXPECT_EQ(c.range.clamp(-1000), c.clamped_low);
    }
}

TEST(ScrollLayout, PartsOfAVerticalBar) {
    Rect bar{0, 0, 16, 116};
    auto layout = w32::scroll_layout(bar, true, {0, 10, 0, 0});
    EXPECT_EQ(layout.up_arrow, (Rect{0, 0, 16, 16}));
    EXPECT_EQ(layout.down_arrow, (Rect{0, 100, 16, 116}));
    EXPECT_EQ(layout.thumb, (Rect{0, 16, 16, 32}));  // square, at the top for the first position
    struct Hit {
        int y;
        ScrollPart part;
    };
    for (Hit h : {Hit{5, ScrollPart::LineUp}, Hit{20, ScrollPart::Thumb}, Hit{60, ScrollPart::PageDown},
                  Hit{110, ScrollPart::LineDown}, Hit{200, ScrollPart::None}})
        EXPECT_EQ(w32::scroll_part_at(layout, 8, h.y), h.part) << "y " << h.y;
    auto at_end = w32::scroll_layout(bar, true, {0, 10, 0, 10});
    EXPECT_EQ(at_end.thumb, (Rect{0, 84, 16, 100}));
    EXPECT_EQ(w32::scroll_part_at(at_end, 8, 50), ScrollPart::PageUp);
}

TEST(ScrollLayout, NoThumbWhenNothingScrollsOrTheTrackIsTooShort) {
    EXPECT_TRUE(w32::scroll_layout({0, 0, 100, 16}, false, {3, 3, 0, 3}).thumb.empty());
    EXPECT_TRUE(w32::scroll_layout({0, 0, 36, 16}, false, {0, 10, 0, 0}).thumb.empty());
    // A bar shorter than two arrows splits its length between them.
    auto tiny = w32::scroll_layout({0, 0, 16, 20}, true, {0, 10, 0, 0});
    EXPECT_EQ(tiny.up_arrow.height() + tiny.down_arrow.height(), 20);
}

TEST(ScrollLayout, PageSizesTheThumb) {
    auto layout = w32::scroll_layout({0, 0, 16, 132}, true, {0, 9, 5, 0});
    EXPECT_EQ(layout.thumb.height(), 50);  // half of the 100-pixel track for half the lines
}

TEST(ScrollLayout, ThumbDragMapsBackToPositions) {
    ScrollRange range{0, 10, 0, 0};
    auto layout = w32::scroll_layout({0, 0, 16, 116}, true, range);
    // The thumb has 68 pixels of room for 10 steps.
    EXPECT_EQ(w32::scroll_pos_for_thumb(layout, range, 16), 0);
    EXPECT_EQ(w32::scroll_pos_for_thumb(layout, range, 16 + 34), 5);
    EXPECT_EQ(w32::scroll_pos_for_thumb(layout, range, 100), 10);
    EXPECT_EQ(w32::scroll_pos_for_thumb(layout, range, -500), 0);
    EXPECT_EQ(w32::scroll_pos_for_thumb(layout, range, 5000), 10);
    // Every position's thumb maps back to that position.
    for (int pos = 0; pos <= 10; ++pos) {
        range.pos = pos;
        auto at = w32::scroll_layout({0, 0, 16, 116}, true, range);
        EXPECT_EQ(w32::scroll_pos_for_thumb(at, range, at.thumb.top), pos);
    }
}

}  // namespace
