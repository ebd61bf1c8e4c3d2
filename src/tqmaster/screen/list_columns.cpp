// Columns of multi-column lists: where a heading's column lies in the highlighted text, and
// searching, positioning and reading by column.
#include <algorithm>
#include <set>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/list_operations.h"
#include "tqmaster/screen/portal_keys.h"
#include "tqmaster/screen/portal_select.h"
#include "tqmaster/screen/portal_window.h"

namespace tq::screen::formity {
namespace {

// The heading line is read to at most this many characters.
constexpr std::size_t kHeadingLine = 132;
// At most this many characters of a row's column are compared with the item.
constexpr std::size_t kColumnItem = 79;
// tqGetColumnText writes at most this many bytes, terminator included.
constexpr std::size_t kColumnText = 100;
constexpr unsigned kFirstItem = 970;  // Ctrl+PgUp

// The same offsets index the heading line, counted from four cells past the separator start, so
// rows are read as lined up under their headings.
struct Column {
    std::size_t start = 0, end = 0;  // offsets in the highlighted text, end excluded
};

// The heading line's column of `heading`: 0, or -1 after message 71 or 73.
short column_of(const char *portal, const std::string &heading, Column &column) {
    auto window = PortalWindow::current();
    std::string title = report_title(portal);
    auto start = window ? window->separator_start() : std::nullopt;
    // No separator, or a vertical line or left arrow at start + 3, means there is no heading line
    // to read: message 71.
    if (!start || window->is(*start + 3, kVertical) || window->is(*start + 3, kArrowLeft))
        return fail_with(71, 1045, {title.c_str()});
    std::string line;
    // Reads up to 132 characters and stops at the first single or double vertical frame character.
    for (std::int64_t cell = *start + 4; cell < window->cells() && line.size() < kHeadingLine; ++cell) {
        if (window->is(cell, kVertical) || window->is(cell, kVerticalDouble)) break;
        line.push_back(window->at(cell));
    }
    // An empty heading is never searched for and fails with message 73.
    for (std::size_t at = heading.empty() ? std::string::npos : line.find(heading);
         at != std::string::npos; at = line.find(heading, at + 1)) {
        // A match must begin the line or follow two spaces (one space suffices at offset 1). In
        // "File Size", "Size" at offset 5 follows one space after "File" and is skipped.
        bool separated = at == 0 || (line[at - 1] == ' ' && (at == 1 || line[at - 2] == ' '));
        if (!separated) continue;
        std::size_t end = at + heading.size();
        std::size_t spaces = 0;
        while (end + spaces < line.size() && line[end + spaces] == ' ') ++spaces;
        // A match must also be followed by at least two spaces or end the line. The column covers
        // the heading and its spaces: in "Name  Size", "Name" gives {0, 6}.
        if (end + spaces < line.size() && spaces < 2) continue;
        column = {at, end + spaces};
        return 0;
    }
    return fail_with(73, 1021, {title.c_str(), heading.c_str()});
}

// The column's part of a highlighted text, however short the text is.
std::string column_part(const std::string &text, const Column &column, std::size_t limit) {
    // A row shorter than the column's start gives an empty part; substr cuts a row that ends
    // inside the column.
    if (column.start >= text.size()) return {};
    std::string part = text.substr(column.start, std::min(column.end - column.start, limit));
    strip_trailing_spaces(part);
    return part;
}

// 1 with the highlight on the row whose column holds the item, 0 at the list's end (the
// highlight stops, or a row seen before comes back), -1.
short column_contains(const char *portal, const std::string &heading, const std::string &item) {
    Column column;
    if (column_of(portal, heading, column) != 0) return -1;
    // Unless list_mode has kStartWhereShown, Ctrl+PgUp first moves to the first item.
    if (!(master().formity.list_mode & kStartWhereShown) && type_key(kFirstItem) != 0) return -1;
    std::set<std::string> seen;
    std::string previous;
    for (int step = 0; step < kMaxListSteps; ++step) {
        std::string text;
        if (!highlighted_text(text)) return -1;
        // An unchanged highlight or a row seen before marks the list's end, so a list that wraps
        // round is searched once.
        if (text == previous || seen.count(text)) return 0;
        // The item is compared exactly, case included, after trailing spaces are removed.
        if (column_part(text, column, kColumnItem) == item) return 1;
        seen.insert(text);
        previous = text;
        if (type_key(KEY_DOWN) != 0) return -1;
    }
    return 0;
}

// A negative key leaves the highlight on the item; any other key is typed once it is found. Not
// found fails with message 72.
short position_column(const char *portal, const char *heading, const char *item, int key) {
    if (select_portal(portal) != 0) return -1;
    std::string wanted_heading = heading ? heading : "", wanted = item ? item : "";
    short found = column_contains(portal, wanted_heading, wanted);
    if (found < 0) return -1;
    if (found == 0) {
        std::string title = report_title(portal);
        return fail_with(72, 1021, {title.c_str(), wanted_heading.c_str(), wanted.c_str()});
    }
    return key >= 0 ? type_key(static_cast<unsigned>(key)) : 0;
}

}  // namespace
}  // namespace tq::screen::formity

using namespace tq::screen::formity;

extern "C" {

short tqGetColumnOffsets(const char *portal, const char *heading, short *start, short *end) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    Column column;
    if (column_of(portal, heading ? heading : "", column) != 0) return -1;
    // Either output pointer may be null; offsets are narrowed to short.
    if (start) *start = static_cast<short>(column.start);
    if (end) *end = static_cast<short>(column.end);
    return 0;
}

short tqColumnContainsItem(const char *portal, const char *heading, const char *item) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    return column_contains(portal, heading ? heading : "", item ? item : "");
}

short tqPositionListColumn(const char *portal, const char *heading, const char *item) {
    tq::LibraryCall call;
    return position_column(portal, heading, item, -1);
}

short tqSelectListColumn(const char *portal, const char *heading, const char *item) {
    tq::LibraryCall call;
    return position_column(portal, heading, item, KEY_ENTER);
}

short tqGetColumnText(const char *portal, const char *heading, char *buffer, short size) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    Column column;
    if (column_of(portal, heading ? heading : "", column) != 0) return -1;
    // n counts the terminator: the column width plus one, the caller's size (negative counts as 0)
    // and 100. Column {0, 6} with size 50 gives n = 7, so at most 6 characters are copied.
    std::size_t n = std::min<std::size_t>({column.end - column.start + 1,
                                           static_cast<std::size_t>(std::max<short>(size, 0)), kColumnText});
    std::string text;
    if (!highlighted_text(text)) return -1;
    // The highlighted text is read even when nothing will be written, so a failed read is still
    // -1.
    if (!buffer || n == 0) return 0;
    std::fill_n(buffer, n, '\0');
    // Only what the highlighted text holds: a short row gives a short (or empty) column.
    if (column.start < text.size()) text.copy(buffer, std::min(n - 1, text.size() - column.start), column.start);
    return 0;
}

}  // extern "C"
