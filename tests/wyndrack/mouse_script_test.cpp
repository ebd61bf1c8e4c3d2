// The mouse scripts as the playback hook answers them, and base-resolution scaling.
#include <gtest/gtest.h>

#include <vector>

#include "wyndrack/mouse_script.h"

namespace {

using wr::MouseEvent;
using wr::MousePlayer;

// The Windows mouse message numbers: move, then down and up for the left, right and middle
// buttons.
constexpr uint32_t kMove = 0x200, kLD = 0x201, kLU = 0x202, kRD = 0x204, kRU = 0x205, kMD = 0x207,
                   kMU = 0x208;

// Get-next, skip, get-next, ... until the script ends, as the desktop drives the hook.
std::vector<MouseEvent> play(MousePlayer& player) {
    // Records current before calling skip, so the event that ends the script is included; skip
    // returns true at the end.
    std::vector<MouseEvent> events;
    // The guard stops a player whose skip never ends after 1000 events.
    for (int guard = 0; guard < 1000; ++guard) {
        events.push_back(player.current());
        if (player.skip()) return events;
    }
    ADD_FAILURE() << "the script never ended";
    return events;
}

// Operations 1 to 13 map to fixed message lists, all at the given point. Press-only and click
// operations first move there; release-only operations send just the up message.
TEST(MouseScripts, EachOperationPlaysItsMessagesAtThePoint) {
    const struct {
        int operation;
        std::vector<uint32_t> messages;
    } cases[] = {
        {1, {kMove, kLD}},
        {2, {kMove, kLD, kLU}},
        {3, {kLU}},
        {4, {kMove, kLD, kLU, kLD, kLU}},
        {5, {kMove, kMD}},
        {6, {kMove, kMD, kMU}},
        {7, {kMU}},
        {8, {kMove, kMD, kMU, kMD, kMU}},
        {9, {kMove, kRD}},
        {10, {kMove, kRD, kRU}},
        {11, {kRU}},
        {12, {kMove, kRD, kRU, kRD, kRU}},
        {13, {kMove}},
    };
    for (const auto& c : cases) {
        MousePlayer player;
        // A negative x is kept as it stands, with no clamping to the screen.
        ASSERT_TRUE(player.start_operation(c.operation, -7, 300));
        std::vector<MouseEvent> expected;
        for (uint32_t m : c.messages) expected.push_back({m, -7, 300});
        EXPECT_EQ(play(player), expected) << "operation " << c.operation;
    }
}

TEST(MouseScripts, UnknownOperationsAndButtonsAreRefused) {
    MousePlayer player;
    // Operations are valid only from 1 to 13. Drags take buttons 14 to 16 only, so 2 is refused as
    // well.
    for (int operation : {0, 14, -1, 100}) EXPECT_FALSE(player.start_operation(operation, 0, 0)) << operation;
    for (int button : {0, 13, 17, 2}) EXPECT_FALSE(player.start_drag(button, 0, 0, 1, 1)) << button;
}

// A drag moves to the start, presses, glides, and releases at the target. The glide starts at the
// start point and moves each axis by at most 10, ending exactly on the target.
TEST(MouseScripts, DragsGlideInStepsOfTenNeverPastTheTarget) {
    const struct {
        int button;
        int x1, y1, x2, y2;
        uint32_t down, up;
        std::vector<std::pair<int, int>> glide;
    } cases[] = {
        {14, 0, 0, 25, 5, kLD, kLU, {{0, 0}, {10, 5}, {20, 5}, {25, 5}}},
        {15, 30, 30, 5, 30, kMD, kMU, {{30, 30}, {20, 30}, {10, 30}, {5, 30}}},
        {16, 0, 0, 0, 0, kRD, kRU, {{0, 0}}},
        {14, -5, 10, 3, -12, kLD, kLU, {{-5, 10}, {3, 0}, {3, -10}, {3, -12}}},
    };
    // For example, 0,0 to 25,5: x goes 0, 10, 20, 25 while y reaches 5 at the first step, since it
    // is less than 10 away. A zero-length drag glides through its start point only.
    for (const auto& c : cases) {
        MousePlayer player;
        ASSERT_TRUE(player.start_drag(c.button, c.x1, c.y1, c.x2, c.y2));
        std::vector<MouseEvent> expected{{kMove, c.x1, c.y1}, {c.down, c.x1, c.y1}};
        for (auto [x, y] : c.glide) expected.push_back({kMove, x, y});
        expected.push_back({c.up, c.x2, c.y2});
        EXPECT_EQ(play(player), expected) << "drag to " << c.x2 << "," << c.y2;
    }
}

// Scales value × screen / base only when both base width and base height are nonzero, and
// truncates toward zero. For example, 7 × 1000 / 640 gives 10.9, which becomes 10; -7 gives -10.
// The -32768 case doubles to -65536 with no clamping.
TEST(BaseResolution, ScalesOnlyWithBothBaseValuesAndKeepsTheSign) {
    const struct {
        int value, screen, base_width, base_height, base, scaled;
    } cases[] = {
        {100, 1280, 640, 480, 640, 200},
        {50, 960, 640, 480, 480, 100},
        {100, 1280, 640, 0, 640, 100},
        {100, 1280, 0, 480, 0, 100},
        {-30, 1280, 640, 480, 640, -60},  // left of the screen stays left of it
        {-32768, 1280, 640, 480, 640, -65536},
        {7, 1000, 640, 480, 640, 10},     // truncated
        {-7, 1000, 640, 480, 640, -10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wr::scale_coordinate(c.value, c.screen, c.base_width, c.base_height, c.base), c.scaled)
            << c.value << " on " << c.screen << " from " << c.base;
}

}  // namespace
