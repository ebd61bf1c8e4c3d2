// The lines of a multi-line edit's text: where each starts, which line holds a character
// index, and the moves between lines that keep the column. Lines end at "\r\n" or a lone
// "\n"; the break belongs to neither line. Given a width, a line that does not fit wraps
// after the last blank that lets it fit (or, in a word longer than the width, after the
// last character that fits); the blanks stay at the end of the line they close.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace w32::controls {

class EditLines {
  public:
    // Pixels a run of text takes.
    using Measure = std::function<int(std::string_view)>;

    explicit EditLines(std::string_view text, int wrap_width = 0, const Measure& measure = {});

    std::size_t count() const { return starts_.size(); }
    std::size_t start(std::size_t line) const;
    std::size_t length(std::size_t line) const;
    // The line that holds character index `index` (an index inside a line break belongs to
    // the line it ends).
    std::size_t line_of(std::size_t index) const;
    // The index at column `column` of `line`, clipped to its end.
    std::size_t at(std::size_t line, std::size_t column) const;

  private:
    void add_wrapped(std::string_view text, std::size_t start, std::size_t end, int width, const Measure& measure);
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> ends_;  // where each line's text ends (before its break)
};

}  // namespace w32::controls
