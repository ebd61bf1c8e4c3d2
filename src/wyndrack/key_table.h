// The key table that turns a character or key code into keyboard events, and the event
// queue a typing call fills before it is played.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace wr {

struct KeyEvent {
    uint16_t code = 0;  // the code the row belongs to (key table only)
    uint16_t message = 0;
    uint16_t vk = 0;
    uint16_t scan = 0;
    uint16_t extended = 0;  // 128 for the cursor block
    bool operator==(const KeyEvent&) const = default;
};

inline constexpr uint16_t kKeyDown = 0x100;
inline constexpr uint16_t kKeyUp = 0x101;
inline constexpr uint16_t kSysKeyDown = 0x104;
inline constexpr uint16_t kSysKeyUp = 0x105;
inline constexpr std::size_t kKeyTableRows = 362;
inline constexpr std::size_t kQueueCapacity = 500;

// All rows, the rows of one code standing together in playing order.
std::span<const KeyEvent> key_table();
// The rows of `code`; empty when the table lacks it.
std::span<const KeyEvent> rows_for_code(int code);

enum class QueueStatus { ok, unknown_code, full };

class KeyQueue {
  public:
    QueueStatus add(uint16_t message, uint16_t vk, uint16_t scan, uint16_t extended = 0);
    void clear() { count_ = 0; }
    std::size_t size() const { return count_; }
    const KeyEvent& operator[](std::size_t i) const { return events_[i]; }
    std::span<const KeyEvent> events() const { return {events_.data(), count_}; }

  private:
    std::array<KeyEvent, kQueueCapacity> events_{};
    std::size_t count_ = 0;
};

// Queues one code with the shift state's Alt turning key messages into system-key ones;
// a code 0-255 that the table lacks is typed as Alt + its three keypad digits.
QueueStatus queue_code(KeyQueue& queue, int code, int shift_state);
// The same with the shift state's modifiers pressed around it (each unless the code's own
// rows press that key).
QueueStatus queue_shifted_code(KeyQueue& queue, int code, int shift_state);

}  // namespace wr
