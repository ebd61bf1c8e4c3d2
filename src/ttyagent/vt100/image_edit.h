// Editing of the character image: blanking, scrolling the region, inserting and deleting
// lines and characters at the cursor, and the erase sequences. Every range is clipped to the
// image, whatever the cursor or the count.
#pragma once

#include "ttyagent/vt100/screen_block.h"

namespace tq::ttyagent {

// Cells first..last (inclusive, row-major); nothing when the range is empty.
void blank_cells(ScreenBlock &block, int first, int last);
void blank_screen(ScreenBlock &block);

// The rows of the scroll region move up (down) by k; the rows that come free are blank.
// A scroll by the region's height or more blanks the whole image.
void scroll_up(ScreenBlock &block, int k);
void scroll_down(ScreenBlock &block, int k);

// Only with the cursor inside the scroll region; n is limited to the rows from the cursor
// row to the scroll bottom.
void insert_lines(ScreenBlock &block, int n);
void delete_lines(ScreenBlock &block, int n);

// n is limited to the cells from the cursor to the end of its row.
void insert_characters(ScreenBlock &block, int n);
void delete_characters(ScreenBlock &block, int n);

// Mode 0 (or not given): from the cursor on; 1: up to and including the cursor; 2: all; any
// other mode: nothing.
void erase_in_display(ScreenBlock &block, int mode);
void erase_in_line(ScreenBlock &block, int mode);

}  // namespace tq::ttyagent
