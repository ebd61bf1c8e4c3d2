// Character image editing (see image_edit.h).
#include "ttyagent/vt100/image_edit.h"

#include <algorithm>
#include <cstring>

namespace tq::ttyagent {
namespace {

struct Region {
    int top;
    int bottom;
    int height() const { return bottom - top + 1; }
};

// The scroll region as stored, but never outside the image.
Region region(const ScreenBlock &block) {
    int top = std::clamp(block.scroll_top, 0, kLastRow);
    return {top, std::clamp(block.scroll_bottom, top, kLastRow)};
}

std::uint8_t *row_start(ScreenBlock &block, int row) {
    return block.characters.data() + cell_index(row, 0);
}

// Rows from..from+count-1 copied to to..to+count-1; the ranges may overlap.
void move_rows(ScreenBlock &block, int from, int to, int count) {
    if (count > 0)
        std::memmove(row_start(block, to), row_start(block, from),
                     static_cast<std::size_t>(count) * kColumns);
}

void blank_rows(ScreenBlock &block, int first, int count) {
    blank_cells(block, cell_index(first, 0), cell_index(first + count, 0) - 1);
}

// The column the cursor stands on for the erase sequences: with the cursor one past the last
// column (a wrap pending or cancelled), its row's last column, never the next row's first cell.
int cursor_cell_column(const ScreenBlock &block) {
    return std::min(block.cursor_column, kLastColumn);
}

}  // namespace

void blank_cells(ScreenBlock &block, int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, kCells - 1);
    if (first <= last)
        std::fill(block.characters.begin() + first, block.characters.begin() + last + 1, kBlank);
}

void blank_screen(ScreenBlock &block) {
    block.characters.fill(kBlank);
}

void scroll_up(ScreenBlock &block, int k) {
    if (k <= 0) return;
    Region r = region(block);
    if (k >= r.height()) {
        blank_screen(block);
        return;
    }
    move_rows(block, r.top + k, r.top, r.height() - k);
    blank_rows(block, r.bottom - k + 1, k);
}

void scroll_down(ScreenBlock &block, int k) {
    if (k <= 0) return;
    Region r = region(block);
    if (k >= r.height()) {
        blank_screen(block);
        return;
    }
    move_rows(block, r.top, r.top + k, r.height() - k);
    blank_rows(block, r.top, k);
}

void insert_lines(ScreenBlock &block, int n) {
    block.wrap_pending = 0;
    Region r = region(block);
    int row = block.cursor_row;
    if (row < r.top || row > r.bottom) return;
    n = std::min(n, r.bottom - row + 1);
    move_rows(block, row, row + n, r.bottom - row + 1 - n);
    blank_rows(block, row, n);
}

void delete_lines(ScreenBlock &block, int n) {
    block.wrap_pending = 0;
    Region r = region(block);
    int row = block.cursor_row;
    if (row < r.top || row > r.bottom) return;
    n = std::min(n, r.bottom - row + 1);
    move_rows(block, row + n, row, r.bottom - row + 1 - n);
    blank_rows(block, r.bottom - n + 1, n);
}

void insert_characters(ScreenBlock &block, int n) {
    block.wrap_pending = 0;
    int column = block.cursor_column;
    n = std::min(n, kColumns - column);
    if (n <= 0) return;
    std::uint8_t *row = row_start(block, block.cursor_row);
    std::memmove(row + column + n, row + column, static_cast<std::size_t>(kColumns - column - n));
    std::fill(row + column, row + column + n, kBlank);
}

void delete_characters(ScreenBlock &block, int n) {
    block.wrap_pending = 0;
    int column = block.cursor_column;
    n = std::min(n, kColumns - column);
    if (n <= 0) return;
    std::uint8_t *row = row_start(block, block.cursor_row);
    std::memmove(row + column, row + column + n, static_cast<std::size_t>(kColumns - column - n));
    std::fill(row + kColumns - n, row + kColumns, kBlank);
}

void erase_in_display(ScreenBlock &block, int mode) {
    int row = block.cursor_row;
    switch (mode) {
        case -1:
        case 0:
            // The one erase that is also a cursor primitive: it clears the pending wrap.
            blank_cells(block, cell_index(row, block.cursor_column), kCells - 1);
            block.wrap_pending = 0;
            break;
        case 1:
            blank_cells(block, 0, cell_index(row, cursor_cell_column(block)));
            break;
        case 2:
            blank_screen(block);
            break;
        default:
            break;
    }
}

void erase_in_line(ScreenBlock &block, int mode) {
    int row = block.cursor_row;
    switch (mode) {
        case -1:
        case 0:
            blank_cells(block, cell_index(row, block.cursor_column), cell_index(row, kLastColumn));
            break;
        case 1:
            blank_cells(block, cell_index(row, 0), cell_index(row, cursor_cell_column(block)));
            break;
        case 2:
            blank_cells(block, cell_index(row, 0), cell_index(row, kLastColumn));
            break;
        default:
            break;
    }
}

}  // namespace tq::ttyagent
