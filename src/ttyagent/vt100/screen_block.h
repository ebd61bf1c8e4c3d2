// The screen block: the VT100 image, cursor, scroll region and character-set state that the
// output process writes and the communications process serves, and the shared segment that
// carries it between them. Both processes attach the same System V segment, so everything
// here is plain fixed-size data; the serving side reads it without a lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace tq::ttyagent {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kLastColumn = kColumns - 1;
inline constexpr int kLastRow = kRows - 1;
inline constexpr int kCells = kColumns * kRows;

inline constexpr std::uint8_t kBlank = ' ';

// Character-set designators as the designation sequences name them.
inline constexpr std::uint8_t kSetUs = 'B';
inline constexpr std::uint8_t kSetUk = 'A';
inline constexpr std::uint8_t kSetLineDrawing = '0';

// Rendition flags. They are parsed and saved with the cursor but never stored with the
// characters; wrap-around mode is on after every reset and is never switched off.
namespace rendition {
inline constexpr std::uint32_t kReverse = 0x01;
inline constexpr std::uint32_t kUnderline = 0x02;
inline constexpr std::uint32_t kBold = 0x04;  // bold and blink share one bit
inline constexpr std::uint32_t kForeground = 0x08;
inline constexpr std::uint32_t kBackground = 0x10;
inline constexpr std::uint32_t kWrapAround = 0x20;
inline constexpr std::uint32_t kAttributes = kReverse | kUnderline | kBold;
}  // namespace rendition

struct SavedCursor {
    std::int32_t row;
    std::int32_t column;
    std::uint32_t flags;  // rendition flags at the save
    std::uint8_t gl;
    std::uint8_t gr;
    std::array<std::uint8_t, 4> sets;  // G0..G3 designators
};

struct ScreenBlock {
    std::int32_t cursor_row;
    // Stands at kColumns (one past the last column) after a character was written in the
    // last column; readers must allow for it.
    std::int32_t cursor_column;
    std::int32_t last_column;
    std::int32_t last_row;
    std::int32_t scroll_top;  // scroll region, inclusive rows
    std::int32_t scroll_bottom;
    std::array<std::uint8_t, 4> sets;  // G0..G3 designators
    std::uint8_t gl;                   // set used for printing, 0-3
    std::uint8_t gr;                   // stored by the locking shifts right; never printed with
    std::uint8_t single_shift;         // 0, or 2 / 3 for the next printed character only
    std::uint8_t wrap_pending;         // 0 or 1
    SavedCursor saved;
    std::array<std::uint8_t, kCells> characters;  // row-major, kColumns a row
    std::int32_t connected;                       // owned by the serving side
};

inline constexpr std::size_t kStatusTextSize = 84;
inline constexpr std::size_t kSegmentSize = 2152;

// The whole System V segment: the agent creates it with exactly kSegmentSize bytes.
struct SharedSegment {
    ScreenBlock screen;
    std::array<char, kStatusTextSize> status_text;  // the serving side's status line
    std::array<std::uint8_t, kSegmentSize - sizeof(ScreenBlock) - kStatusTextSize> spare;
};

static_assert(std::is_standard_layout_v<ScreenBlock> && std::is_trivially_copyable_v<ScreenBlock>);
static_assert(std::is_standard_layout_v<SharedSegment> &&
              std::is_trivially_copyable_v<SharedSegment>);
static_assert(sizeof(SharedSegment) == kSegmentSize);
static_assert(offsetof(SharedSegment, screen) == 0);

constexpr int cell_index(int row, int column) {
    return row * kColumns + column;
}

}  // namespace tq::ttyagent
