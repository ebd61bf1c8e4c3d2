// Line arithmetic of the multi-line edit.
#include "platform/win/controls/edit_lines.h"

#include <algorithm>

namespace w32::controls {

// Splits at each '\n' and drops a '\r' just before it from the line's end. The final push always
// runs, so an empty text still has one empty line at 0. For example, "ab\r\ncd" gives lines [0,2)
// and [4,6).
EditLines::EditLines(std::string_view text, int wrap_width, const Measure& measure) {
    bool wrap = wrap_width > 0 && measure;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        std::size_t end = i > line_start && text[i - 1] == '\r' ? i - 1 : i;
        if (wrap) add_wrapped(text, line_start, end, wrap_width, measure);
        else starts_.push_back(line_start), ends_.push_back(end);
        line_start = i + 1;
    }
    if (wrap) add_wrapped(text, line_start, text.size(), wrap_width, measure);
    else starts_.push_back(line_start), ends_.push_back(text.size());
}

void EditLines::add_wrapped(std::string_view text, std::size_t start, std::size_t end, int width, const Measure& measure) {
    auto blank = [&](std::size_t i) { return text[i] == ' ' || text[i] == '\t'; };
    // Lines are split off while the rest of the line is wider than `width`.
    while (end - start > 0 && measure(text.substr(start, end - start)) > width) {
        // The longest run from `start` that fits, by halving.
        std::size_t low = 1, high = end - start;
        while (low < high) {
            std::size_t mid = (low + high + 1) / 2;
            if (measure(text.substr(start, mid)) <= width) low = mid;
            else high = mid - 1;
        }
        std::size_t cut = start + low;
        // A cut inside a word goes back to just after the last blank before it; the blanks
        // at the cut stay on this line.
        if (!blank(cut)) {
            std::size_t after_blank = cut;
            while (after_blank > start && !blank(after_blank - 1)) --after_blank;
            // A word with no blank before it on the line stays cut in the middle.
            if (after_blank > start) cut = after_blank;
        }
        while (cut < end && blank(cut)) ++cut;
        starts_.push_back(start);
        ends_.push_back(cut);
        start = cut;
    }
    starts_.push_back(start);
    ends_.push_back(end);
}

// start(), length() and at() clamp the line to the last one; count() is never 0.
std::size_t EditLines::start(std::size_t line) const { return starts_[std::min(line, count() - 1)]; }

std::size_t EditLines::length(std::size_t line) const {
    line = std::min(line, count() - 1);
    return ends_[line] - starts_[line];
}

std::size_t EditLines::line_of(std::size_t index) const {
    // Finds the last line starting at or before the index, so a wrap boundary belongs to the later
    // line. starts_[0] is 0, so the subtraction never underflows.
    auto it = std::upper_bound(starts_.begin(), starts_.end(), index);
    return static_cast<std::size_t>(it - starts_.begin()) - 1;
}

std::size_t EditLines::at(std::size_t line, std::size_t column) const {
    line = std::min(line, count() - 1);
    return starts_[line] + std::min(column, length(line));
}

}  // namespace w32::controls
