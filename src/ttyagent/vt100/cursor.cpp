// Cursor movement and scrolling through the region (see cursor.h). Each result is computed
// first and stored once, so the serving process never reads a cursor outside the image.
#include "ttyagent/vt100/cursor.h"

#include <algorithm>

#include "ttyagent/vt100/image_edit.h"

namespace tq::ttyagent {

void move_to(ScreenBlock &block, int row, int column) {
    block.cursor_row = std::clamp(row, 0, kLastRow);
    block.cursor_column = std::clamp(column, 0, kLastColumn);
    block.wrap_pending = 0;
}

void cursor_up(ScreenBlock &block, int n) {
    // The cursor stops at scroll_top when it starts at or below it, and at row 0 when it starts
    // above: with top 5, a cursor on row 7 moved up 4 stops on row 5.
    int limit = block.cursor_row >= block.scroll_top ? block.scroll_top : 0;
    block.cursor_row = std::max(block.cursor_row - n, limit);
    block.wrap_pending = 0;
}

void cursor_down(ScreenBlock &block, int n) {
    // This mirrors cursor_up: with bottom 20, row 18 moved down 5 stops on 20, while a cursor
    // already below the region goes as far as kLastRow.
    int limit = block.cursor_row <= block.scroll_bottom ? block.scroll_bottom : kLastRow;
    block.cursor_row = std::min(block.cursor_row + n, limit);
    block.wrap_pending = 0;
}

void cursor_forward(ScreenBlock &block, int n) {
    block.cursor_column = std::min(block.cursor_column + n, kLastColumn);
    block.wrap_pending = 0;
}

void cursor_back(ScreenBlock &block, int n) {
    // With a wrap pending the count is one smaller, so a single step back leaves the column where
    // it is and only clears the wrap.
    if (block.wrap_pending) --n;
    block.cursor_column = std::max(block.cursor_column - n, 0);
    block.wrap_pending = 0;
}

void carriage_return(ScreenBlock &block) {
    block.cursor_column = 0;
    block.wrap_pending = 0;
}

void index(ScreenBlock &block, int n) {
    int row = block.cursor_row;
    // Below the region, or when row + n still fits in it, this is a plain move; otherwise the
    // cursor lands on scroll_bottom and the region scrolls by the overflow: bottom 23, row 22, n 3
    // scrolls by 2.
    if (row > block.scroll_bottom || row + n <= block.scroll_bottom) {
        cursor_down(block, n);
        return;
    }
    block.cursor_row = block.scroll_bottom;
    block.wrap_pending = 0;
    scroll_up(block, row + n - block.scroll_bottom);
}

void reverse_index(ScreenBlock &block, int n) {
    int row = block.cursor_row;
    if (row < block.scroll_top || row - n >= block.scroll_top) {
        cursor_up(block, n);
        return;
    }
    // The overflow above the top is what scrolls: top 2, row 3, n 4 scrolls the region down by 2 -
    // (3 - 4) = 3.
    scroll_down(block, block.scroll_top - (row - n));
    block.cursor_row = block.scroll_top;
    block.wrap_pending = 0;
}

}  // namespace tq::ttyagent
