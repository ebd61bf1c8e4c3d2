// Cursor line, prompt line test and prompt end, by slave type: console slaves (3, 7) end a
// prompt with a colon, Unix hosts (10) start a line with "$ ", other slaves show a drive
// prompt ("C:") with the prompt marker.
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/screen/cursor_line.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "tqmaster.h"
#include "tqmaster/core/master_state.h"
#include "text/dbcs.h"

namespace tq::screen {
namespace {

// The scan for a console colon covers only the first 48 bytes of the line.
constexpr std::size_t kConsolePromptScan = 48;

const auto &image() {
    return master().screen;
}
const auto &chars() {
    return text::text_state().chars;
}

bool console_type(int type) {
    return type == 3 || type == 7;
}
bool unix_host(int type) {
    return type == 10;
}

// The comparison is made against the catalogue's colon character, which may be double-byte.
bool is_colon(const char *p) {
    return text::char_compare(p, chars().colon.data()) == 0;
}

// The line cut at the cursor column.
std::string left_of_cursor(std::string line) {
    // A cursor column at or past the line's end leaves the whole line.
    std::size_t column = image().cursor_column;
    if (column < line.size()) line.resize(column);
    return line;
}

bool console_prompt_line(const std::string &line) {
    const char *start = line.c_str();
    for (const char *p = start; *p && static_cast<std::size_t>(p - start) < kConsolePromptScan;
         p = text::next_char(p)) {
        // The scan stops at the first single-byte "*", "?", space, "/" or "\". So "Name:" is a
        // prompt, but "Enter name:" is not, because its space comes before the colon.
        if (text::char_size(p) == 1 && std::strchr("*? /\\", *p)) return false;
        if (is_colon(p)) return true;
    }
    return false;
}

// The second character of the line, or null when it has none.
const char *second_char(const std::string &line) {
    if (line.empty()) return nullptr;
    const char *second = text::next_char(line.c_str());
    return *second ? second : nullptr;
}

bool drive_prompt_line(const std::string &line) {
    const char *second = second_char(line);
    const char *marker = chars().prompt_marker.data();
    // A line is a drive prompt when its second character is a colon and the marker appears
    // anywhere in it. An empty marker never matches.
    return second && is_colon(second) && *marker && text::find_string(line.c_str(), marker);
}

}  // namespace

std::size_t cursor_offset() {
    // Row 2, column 5 gives 2 × 80 + 5 = 165, and its line starts at 160.
    return image().cursor_row * kLineWidth + image().cursor_column;
}

std::size_t cursor_line_start() {
    return cursor_offset() / kLineWidth * kLineWidth;
}

std::string line_at(std::size_t start) {
    const auto &text = image().text;
    // The last byte of the text is left out of every line. A start on or past it gives an empty
    // line.
    if (text.empty() || start >= text.size() - 1) return {};
    std::size_t cells = std::min(kLineWidth, text.size() - 1 - start);
    return std::string(text.data() + start, cells);
}

bool is_prompt_line(std::size_t start) {
    std::string line = line_at(start);
    int type = master().slaves.slave_type;
    if (console_type(type)) return console_prompt_line(line);
    if (unix_host(type)) return line.rfind("$ ", 0) == 0;
    return drive_prompt_line(line);
}

std::size_t prompt_end() {
    std::size_t start = cursor_line_start();
    if (!is_prompt_line(start)) return 0;
    std::string left = left_of_cursor(line_at(start));
    int type = master().slaves.slave_type;
    if (console_type(type)) {
        // On console slaves, a "/" or "\" left of the cursor means no prompt. Otherwise the end is
        // just past the first colon: "Name: ab" ends at start + 5.
        if (left.find_first_of("\\/") != std::string::npos) return 0;
        for (const char *p = left.c_str(); *p; p = text::next_char(p))
            if (is_colon(p))
                return start + static_cast<std::size_t>(p - left.c_str()) + text::char_size(p);
        return 0;
    }
    if (unix_host(type)) return left.rfind("$ ", 0) == 0 ? start + 2 : 0;
    const char *second = second_char(left);
    if (!second || !is_colon(second)) return 0;
    // The marker is searched for only left of the cursor, so a prompt whose marker lies at or past
    // the cursor gives 0.
    const char *marker = text::find_string(left.c_str(), chars().prompt_marker.data());
    if (!marker || !*chars().prompt_marker.data()) return 0;
    return start + static_cast<std::size_t>(marker - left.c_str()) + text::char_size(marker);
}

}  // namespace tq::screen

namespace {

// The line buffer tqGetTextBeforeCursor hands out.
char line_buffer[tq::screen::kLineWidth + 1];

}  // namespace

extern "C" {

// The same static buffer is refilled and returned on every call, holding at most 80 characters and
// trailing spaces removed.
char *tqGetTextBeforeCursor(void) {
    tq::LibraryCall call;
    std::string left =
        tq::screen::left_of_cursor(tq::screen::line_at(tq::screen::cursor_line_start()));
    tq::text::copy_bounded(line_buffer, left.c_str(), sizeof line_buffer);
    tq::text::strip_trailing_spaces(line_buffer);
    return line_buffer;
}

short tqIsTextBeforeCursor(const char *text) {
    tq::LibraryCall call;
    try {
        std::string wanted = text ? text : "";
        // The caller's trailing spaces are stripped too, so "dir  " matches "dir". A failed copy
        // gives -1.
        tq::text::strip_trailing_spaces(wanted.data());
        return std::strcmp(wanted.c_str(), tqGetTextBeforeCursor()) == 0 ? 1 : 0;
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

short tqCursorIsAtPrompt(void) {
    tq::LibraryCall call;
    std::size_t end = tq::screen::prompt_end();
    // The result is 1 only when the cursor sits exactly at the prompt's end. "$ " on row 3 with
    // the cursor in column 2 gives 242 = 240 + 2.
    return end != 0 && end == tq::screen::cursor_offset() ? 1 : 0;
}

}  // extern "C"
