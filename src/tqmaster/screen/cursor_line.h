// The cursor line and command prompts. These helpers think in 80-cell lines whatever the
// slave's column count; a line that would reach past the image is cut at its end.
#pragma once

#include <cstddef>
#include <string>

namespace tq::screen {

inline constexpr std::size_t kLineWidth = 80;

// Cursor row x 80 + cursor column.
std::size_t cursor_offset();
// Start of the 80-cell line that holds the cursor offset.
std::size_t cursor_line_start();
// The (at most) 80 cells of the screen text from `start`; empty past the image.
std::string line_at(std::size_t start);
// Whether the line from `start` is a command-prompt line for the current slave type.
bool is_prompt_line(std::size_t start);
// The offset just past the prompt on the cursor line, 0 when there is no prompt.
std::size_t prompt_end();

}  // namespace tq::screen
