// Reading a config file into logical lines.
//
// A physical line longer than the room left in the logical line is cut at a character
// boundary; the logical line ends there and the rest is read as the next logical line. The
// rest is still part of the same physical line: it keeps its line number and is never taken
// for a comment. A comment line is dropped whole, however long. A NUL byte ends the text
// of its physical line (what follows up to the line end is dropped), so every logical line
// is a plain C string for the character helpers.
#include "config/config_lines.h"

#include <cstring>
#include <new>

#include "config/config_chars.h"
#include "config/config_report.h"
#include "config/config_state.h"
#include "text/dbcs.h"
#include "text/text_state.h"

namespace tq::config {
namespace {

// One physical line without its line end; false at the end of the stream. A carriage
// return before the line feed is dropped, as reading in text mode would.
bool read_physical_line(std::FILE *file, std::string &text) {
    text.clear();
    bool any = false;
    bool after_nul = false;
    for (int c; (c = std::getc(file)) != EOF;) {
        any = true;
        if (c == '\n') {
            if (!after_nul && !text.empty() && text.back() == '\r') text.pop_back();
            return true;
        }
        if (c == '\0') after_nul = true;
        if (!after_nul) text.push_back(static_cast<char>(c));
    }
    return any;
}

bool is_comment(const std::string &line) {
    return is_char(line.c_str(), text::text_state().chars.comment.data());
}

// How many leading bytes of `piece` fit into `room` bytes without cutting a character.
std::size_t fitting_length(const std::string &piece, std::size_t room) {
    if (piece.size() <= room) return piece.size();
    const char *start = piece.c_str();
    const char *p = start;
    while (static_cast<std::size_t>(text::next_char(p) - start) <= room) p = text::next_char(p);
    return static_cast<std::size_t>(p - start);
}

void strip_trailing_spaces(std::string &text) {
    text::strip_trailing_spaces(text.data());
    text.resize(std::strlen(text.c_str()));
}

// Removes a final continuation backslash; true when there was one.
bool remove_continuation(std::string &text) {
    if (text.empty()) return false;
    const char *last = text::last_char(text.c_str());
    if (!is_char(last, text::text_state().chars.backslash.data())) return false;
    text.resize(static_cast<std::size_t>(last - text.c_str()));
    return true;
}

class LogicalLineReader {
  public:
    explicit LogicalLineReader(std::FILE *file) : file_(file) {}

    // The next non-empty logical line; false at the end of the file.
    bool next(LogicalLine &line) {
        line.text.clear();
        for (;;) {
            if (has_rest_) {
                piece_.swap(rest_);
                has_rest_ = false;
            } else {
                if (!read_physical_line(file_, piece_)) break;
                ++line_number_;
                if (is_comment(piece_)) continue;  // also inside a continuation
            }
            line.line_number = line_number_;
            std::size_t fit = fitting_length(piece_, kLineLimit - line.text.size());
            line.text.append(piece_, 0, fit);
            if (fit < piece_.size()) {
                rest_.assign(piece_, fit);
                has_rest_ = true;
                return true;
            }
            strip_trailing_spaces(line.text);
            // The removed backslash always leaves room for at least one more byte.
            if (remove_continuation(line.text)) continue;
            if (!line.text.empty()) return true;
        }
        return !line.text.empty();
    }

  private:
    std::FILE *file_;
    std::string piece_;
    std::string rest_;  // the unread part of a physical line cut at the limit
    bool has_rest_ = false;
    int line_number_ = 0;
};

}  // namespace

bool read_logical_lines(std::FILE *file, std::vector<LogicalLine> &lines) {
    LogicalLineReader reader(file);
    LogicalLine line;
    try {
        while (reader.next(line)) lines.push_back(line);
    } catch (const std::bad_alloc &) {
        throw OutOfMemory{line.text.size() + 1};
    }
    return !std::ferror(file);
}

}  // namespace tq::config
