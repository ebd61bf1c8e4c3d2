// The lines of a multi-line edit's text: where each starts, which line holds a character
// index, and the moves between lines that keep the column. Lines end at "\r\n" or a lone
// "\n"; the break belongs to neither line.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace w32::controls {

class EditLines {
  public:
    explicit EditLines(std::string_view text);

    std::size_t count() const { return starts_.size(); }
    std::size_t start(std::size_t line) const;
    std::size_t length(std::size_t line) const;
    // The line that holds character index `index` (an index inside a line break belongs to
    // the line it ends).
    std::size_t line_of(std::size_t index) const;
    // The index at column `column` of `line`, clipped to its end.
    std::size_t at(std::size_t line, std::size_t column) const;

  private:
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> ends_;  // where each line's text ends (before its break)
};

}  // namespace w32::controls
