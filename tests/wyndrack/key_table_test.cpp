// The key table and the event queue a typing call fills.
#include <gtest/gtest.h>

#include <vector>

#include "keys.h"
#include "wyndrack/key_table.h"

namespace {

using wr::KeyEvent;
using wr::KeyQueue;
using wr::QueueStatus;

// Short names for the four message kinds, which keep the expected event lists compact.
constexpr uint16_t D = wr::kKeyDown, U = wr::kKeyUp, SD = wr::kSysKeyDown, SU = wr::kSysKeyUp;

// The first field is always 0 in expected events; only the Home, Right and End rows pass 128 as
// extended.
KeyEvent ev(uint16_t message, uint16_t vk, uint16_t scan, uint16_t extended = 0) {
    return {0, message, vk, scan, extended};
}
// Shift is virtual key 16 with scan code 42 and Alt is 18 with 56; Alt uses system-key messages.
const KeyEvent kShiftDown = ev(D, 16, 42), kShiftUp = ev(U, 16, 42);
const KeyEvent kAltDown = ev(SD, 18, 56), kAltUp = ev(SU, 18, 56);

// Fills a fresh queue, checks the status it returns, and copies out whatever events were queued,
// which is an empty list when the code was refused.
std::vector<KeyEvent> queued(QueueStatus expected, auto fill) {
    KeyQueue queue;
    EXPECT_EQ(fill(queue), expected);
    return {queue.events().begin(), queue.events().end()};
}

// The table must have exactly kKeyTableRows rows, all rows of a code must be adjacent, and codes
// 13, 127 and 300 must have no rows.
TEST(KeyTable, HoldsEveryRowOnceGroupedByCode) {
    const auto table = wr::key_table();
    EXPECT_EQ(table.size(), wr::kKeyTableRows);
    // The rows of one code stand together: a code never comes back after another one.
    std::vector<uint16_t> seen;
    // Runs of a code are skipped after their first row, and each new run must not repeat a code
    // seen before. For codes 5, 5, 7, 5 the check fails at row 3.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (i > 0 && table[i].code == table[i - 1].code) continue;
        for (uint16_t earlier : seen) EXPECT_NE(earlier, table[i].code) << "row " << i;
        seen.push_back(table[i].code);
    }
    EXPECT_TRUE(wr::rows_for_code(13).empty()) << "carriage return is typed with Alt + keypad";
    EXPECT_TRUE(wr::rows_for_code(127).empty());
    EXPECT_TRUE(wr::rows_for_code(300).empty());
}

struct CodeCase {
    int code;
    int shift_state;
    std::vector<KeyEvent> events;
};

// Each code, queued with shift state 0, must give exactly its down and up events, with any
// modifiers the code presses itself around them.
TEST(KeyTable, QueuesTheKeysOfEachCode) {
    const CodeCase cases[] = {
        {'a', 0, {ev(D, 'A', 30), ev(U, 'A', 30)}},
        {'A', 0, {kShiftDown, ev(D, 'A', 30), ev(U, 'A', 30), kShiftUp}},
        {'1', 0, {ev(D, '1', 2), ev(U, '1', 2)}},
        {'!', 0, {kShiftDown, ev(D, '1', 2), ev(U, '1', 2), kShiftUp}},
        {' ', 0, {ev(D, 32, 57), ev(U, 32, 57)}},
        {'"', 0, {kShiftDown, ev(D, 222, 40), ev(U, 222, 40), kShiftUp}},
        {'~', 0, {kShiftDown, ev(D, 192, 41), ev(U, 192, 41), kShiftUp}},
        {'/', 0, {ev(D, 191, 53), ev(U, 191, 53)}},
        {KEY_BACKSPACE, 0, {ev(D, 8, 14), ev(U, 8, 14)}},
        {KEY_TAB, 0, {ev(D, 9, 15), ev(U, 9, 15)}},
        {KEY_ENTER, 0, {ev(D, 13, 28), ev(U, 13, 28)}},
        {KEY_ESC, 0, {ev(D, 27, 1), ev(U, 27, 1)}},
        {KEY_F1, 0, {ev(D, 112, 59), ev(U, 112, 59)}},
        {KEY_F11, 0, {ev(D, 122, 87), ev(U, 122, 87)}},
        {KEY_HOME, 0, {ev(D, 36, 71, 128), ev(U, 36, 71, 128)}},
        {KEY_RIGHT, 0, {ev(D, 39, 77, 128), ev(U, 39, 77, 128)}},
        {KEY_PRINTSCRN, 0, {ev(D, 44, 84), ev(U, 44, 84)}},
        {KEY_SHIFT_TAB, 0, {kShiftDown, ev(D, 9, 15), ev(U, 9, 15), kShiftUp}},
        {KEY_ALT_TAB, 0, {kAltDown, ev(SD, 9, 15), ev(SU, 9, 15), kAltUp}},
        {KEY_ALT_SHIFT_TAB, 0,
         {kAltDown, ev(SD, 16, 42), ev(SD, 9, 15), ev(SU, 9, 15), ev(SU, 16, 42), kAltUp}},
        {KEY_ALT_SPACE, 0, {kAltDown, ev(SD, 32, 57), ev(SU, 32, 57), kAltUp}},
        {KEY_CTRL_ESC, 0, {ev(D, 17, 29), ev(D, 27, 1), ev(U, 27, 1), ev(U, 17, 29)}},
        {KEY_ALT_ALONE, 0, {kAltDown, kAltUp}},
        // Codes 0-255 without a row: Alt and the three keypad digits.
        {13, 0,
         {kAltDown, ev(SD, 96, 82), ev(SU, 96, 82), ev(SD, 97, 79), ev(SU, 97, 79), ev(SD, 99, 81),
          ev(SU, 99, 81), kAltUp}},
        {233, 0,
         {kAltDown, ev(SD, 98, 80), ev(SU, 98, 80), ev(SD, 99, 81), ev(SU, 99, 81), ev(SD, 99, 81),
          ev(SU, 99, 81), kAltUp}},
        // With Alt held every key message becomes a system-key message.
        {'f', ALT_ON, {ev(SD, 'F', 33), ev(SU, 'F', 33)}},
    };
    // The state given to queue_code here is 0 in every case except the last, ALT_ON.
    for (const CodeCase& c : cases)
        EXPECT_EQ(queued(QueueStatus::ok, [&](KeyQueue& q) { return wr::queue_code(q, c.code, c.shift_state); }),
                  c.events)
            << "code " << c.code;
}

// queue_shifted_code adds only the modifiers in the shift state that the code's rows do not
// already press. Alt comes outermost, and once it is down the other keys switch to system-key
// messages.
TEST(KeyTable, ShiftStatePressesModifiersTheCodeDoesNotPressItself) {
    const CodeCase cases[] = {
        {'f', ALT_ON, {kAltDown, ev(SD, 'F', 33), ev(SU, 'F', 33), kAltUp}},
        // The rows of A already press Shift: no second press.
        {'A', SHIFT_ON, {kShiftDown, ev(D, 'A', 30), ev(U, 'A', 30), kShiftUp}},
        {'c', CTRL_ON, {ev(D, 17, 29), ev(D, 'C', 46), ev(U, 'C', 46), ev(U, 17, 29)}},
        {KEY_END, SHIFT_ON, {kShiftDown, ev(D, 35, 79, 128), ev(U, 35, 79, 128), kShiftUp}},
        {'x', SHIFT_ON | CTRL_ON | ALT_ON,
         {kAltDown, ev(SD, 16, 42), ev(SD, 17, 29), ev(SD, 'X', 45), ev(SU, 'X', 45), ev(SU, 17, 29),
          ev(SU, 16, 42), kAltUp}},
        // Ctrl+Esc presses Ctrl itself.
        {KEY_CTRL_ESC, CTRL_ON, {ev(D, 17, 29), ev(D, 27, 1), ev(U, 27, 1), ev(U, 17, 29)}},
    };
    for (const CodeCase& c : cases)
        EXPECT_EQ(queued(QueueStatus::ok,
                         [&](KeyQueue& q) { return wr::queue_shifted_code(q, c.code, c.shift_state); }),
                  c.events)
            << "code " << c.code << " shift state " << c.shift_state;
}

// "A" gives four events, with Shift around the key, and "b" gives two; they are queued back to
// back in one queue.
TEST(KeyTable, TypedTextAbIsSixEvents) {
    KeyQueue queue;
    for (char c : std::string("Ab")) ASSERT_EQ(wr::queue_code(queue, c, 0), QueueStatus::ok);
    EXPECT_EQ(std::vector<KeyEvent>(queue.events().begin(), queue.events().end()),
              (std::vector<KeyEvent>{kShiftDown, ev(D, 'A', 30), ev(U, 'A', 30), kShiftUp,
                                     ev(D, 'B', 48), ev(U, 'B', 48)}));
}

TEST(KeyTable, RefusesUnknownCodesAndAFullQueue) {
    // Codes outside the table are refused, and nothing is queued.
    for (int code : {300, 256 + 350, -1, 32767})
        EXPECT_EQ(queued(QueueStatus::unknown_code, [&](KeyQueue& q) { return wr::queue_shifted_code(q, code, 0); }),
                  std::vector<KeyEvent>{})
            << code;
    KeyQueue queue;
    // Each '~' queues four events (Shift down, key down, key up, Shift up), so 125 of them give
    // 500. The test needs kQueueCapacity to be exactly 500.
    for (int i = 0; i < 125; ++i) ASSERT_EQ(wr::queue_code(queue, '~', 0), QueueStatus::ok);
    EXPECT_EQ(queue.size(), wr::kQueueCapacity);
    // A code that does not fit is refused whole: the size stays at capacity, with no partial
    // events.
    EXPECT_EQ(wr::queue_code(queue, 'a', 0), QueueStatus::full);
    EXPECT_EQ(queue.size(), wr::kQueueCapacity);
}

}  // namespace
