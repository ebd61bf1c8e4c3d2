// Line arithmetic of the multi-line edit.
#include "platform/win/controls/edit_lines.h"

#include <algorithm>

namespace w32::controls {

EditLines::EditLines(std::string_view text) {
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        std::size_t end = i > line_start && text[i - 1] == '\r' ? i - 1 : i;
        starts_.push_back(line_start);
        ends_.push_back(end);
        line_start = i + 1;
    }
    starts_.push_back(line_start);
    ends_.push_back(text.size());
}

std::size_t EditLines::start(std::size_t line) const { return starts_[std::min(line, count() - 1)]; }

std::size_t EditLines::length(std::size_t line) const {
    line = std::min(line, count() - 1);
    return ends_[line] - starts_[line];
}

std::size_t EditLines::line_of(std::size_t index) const {
    auto it = std::upper_bound(starts_.begin(), starts_.end(), index);
    return static_cast<std::size_t>(it - starts_.begin()) - 1;
}

std::size_t EditLines::at(std::size_t line, std::size_t column) const {
    line = std::min(line, count() - 1);
    return starts_[line] + std::min(column, length(line));
}

}  // namespace w32::controls
