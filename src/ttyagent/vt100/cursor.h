// Cursor movement within the image and the scroll region, including the index and reverse
// index that scroll the region when the cursor would leave it. Every primitive clears the
// pending wrap.
#pragma once

#include "ttyagent/vt100/screen_block.h"

namespace tq::ttyagent {

// Limited to the image.
void move_to(ScreenBlock &block, int row, int column);

// Limited by the scroll region when the cursor is inside it (or beyond it on the far side),
// else by the image.
void cursor_up(ScreenBlock &block, int n);
void cursor_down(ScreenBlock &block, int n);

void cursor_forward(ScreenBlock &block, int n);
// With a wrap pending the first step only cancels it.
void cursor_back(ScreenBlock &block, int n);

void carriage_return(ScreenBlock &block);

// Down (up) by n, scrolling the region by what does not fit in it.
void index(ScreenBlock &block, int n);
void reverse_index(ScreenBlock &block, int n);

}  // namespace tq::ttyagent
