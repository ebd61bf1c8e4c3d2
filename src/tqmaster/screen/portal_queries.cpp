// The read-only queries of the selected portal.
#include "tqmaster/screen/portal_queries.h"

#include <cstdarg>
#include <cstring>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/screen/portal_classes.h"
#include "tqmaster/screen/portal_keys.h"
#include "tqmaster/screen/portal_select.h"
#include "tqmaster/screen/text_search.h"
#include "text/dbcs.h"
#include "text/text_state.h"

namespace tq::screen::formity {
namespace {

bool arrow_down(const PortalWindow &window, std::int64_t cell) {
    // Only the marker's first byte is compared, and an empty marker string never matches any cell.
    const char *marker = text::text_state().chars.arrow_down.data();
    return *marker && window.at(cell) == *marker;
}

std::string cut_at_arrow_down(std::string text) {
    // The text is cut at the first occurrence of the marker's first byte, so everything from the
    // down arrow on is dropped.
    const char *marker = text::text_state().chars.arrow_down.data();
    if (*marker) {
        std::size_t at = text.find(*marker);
        if (at != std::string::npos) text.resize(at);
    }
    strip_trailing_spaces(text);
    return text;
}

std::string bounded(std::string text) {
    // The text is truncated to kPortalTextMax before trailing spaces are stripped, so a cut that
    // ends in blanks comes out shorter than the maximum.
    if (text.size() > kPortalTextMax) text.resize(kPortalTextMax);
    strip_trailing_spaces(text);
    return text;
}

}  // namespace

// Skips leading frame cells and row ends, then blanks. The title is the run of cells whose
// attribute is equivalent to the first title cell's, ending at a frame character or a row end.
// When no cells are left before the run starts or while it runs, the result is empty.
std::string window_title(const PortalWindow &window) {
    std::int64_t cell = 0;
    while (cell < window.cells() && window.frame_or_row_end(cell)) ++cell;
    while (cell < window.cells() && window.at(cell) == ' ') ++cell;
    if (cell >= window.cells() || window.frame_or_row_end(cell)) return {};
    const std::uint8_t first = window.attribute(cell);
    const auto &roles = master().formity.roles;
    // One byte of the title buffer is kept back, so tqGetPortalTitle can copy the title and its
    // NUL into that buffer.
    const std::size_t limit = master().formity.title_buffer.size() - 1;
    std::string title;
    for (; !window.frame_or_row_end(cell) && roles.equivalent(window.attribute(cell), first); ++cell) {
        if (cell >= window.cells()) return {};
        if (title.size() < limit) title.push_back(window.at(cell));
    }
    if (cell >= window.cells()) return {};
    strip_trailing_spaces(title);
    return title;
}

short read_highlighted_text(std::string &text) {
    auto window = PortalWindow::current();
    if (!window) return 0;
    // In a menu or data list that shows a left arrow, Home is typed first so that reading starts
    // at the item's beginning, and the window is then read again.
    if ((is_menu(*window) || is_data_list(*window)) && window->find(kArrowLeft)) {
        if (type_key(KEY_HOME) != 0) return -1;
        window = PortalWindow::current();
        if (!window) return 0;
    }
    text.clear();
    auto first = window->first_highlighted();
    // With nothing highlighted, the text stays cleared and the call still returns 0.
    if (!first) return 0;
    std::int64_t cell = *first;
    for (; cell < window->cells() && window->highlighted(cell); ++cell)
        if (text.size() < kPortalTextMax) text.push_back(window->at(cell));
    // The item goes on past the right edge: one Right for each character still hidden.
    while (window->is(cell, kArrowRight) && text.size() < kPortalTextMax) {
        // The whole window text is compared before and after the key, so a Right that changes
        // nothing ends the loop instead of repeating.
        std::string before = window->text();
        if (type_key(KEY_RIGHT) != 0) return -1;
        window = PortalWindow::current();
        if (!window || before == window->text()) break;  // the key scrolls nothing
        // After a scroll, the newly shown character sits in the cell just left of the right arrow.
        text.push_back(window->at(cell - 1));
    }
    strip_trailing_spaces(text);
    return 0;
}

std::string label_ending_at(const PortalWindow &window, std::int64_t end, bool beside_field) {
    // Walks back from `end` while cells keep the attribute of `end`, or, beside a field, are
    // blanks. The walk stops at cell 0 or at a border or row end, and leading blanks are then
    // skipped before copying up to `end` inclusive.
    const std::uint8_t attribute = window.attribute(end);
    std::int64_t stop = end;
    while (stop > 0 && !window.border_or_row_end(stop) &&
           (window.attribute(stop) == attribute || (beside_field && window.at(stop) == ' ')))
        --stop;
    std::int64_t from = stop + 1;
    while (from <= end && window.at(from) == ' ') ++from;
    return bounded(cut_at_arrow_down(window.copy(from, end + 1)));
}

short read_current_field_label(std::string &label) {
    auto window = PortalWindow::current();
    if (!window) return 0;
    if (auto field = window->first_highlighted()) {
        // The search for a label cell goes back from the cell before the field and never examines
        // cell 0.
        std::int64_t cell = *field - 1;
        while (cell >= 1 && !window->label(cell)) --cell;
        if (cell < 1) return 0;
        // When the label cell sits directly before the field, label_ending_at also lets blanks
        // join the label, so a label of several words stays whole.
        bool beside_field = cell == *field - 1;
        std::int64_t end = cell;
        // Moves `end` left past blanks, frame cells, row ends and the down-arrow marker, so the
        // label ends on its last visible character.
        while (end > 0 && (window->at(end) == ' ' || window->frame_or_row_end(end) || arrow_down(*window, end)))
            --end;
        label = label_ending_at(*window, end, beside_field);
        return 1;
    }
    // With no highlighted field, the cursor is used instead. Home is typed, and the label becomes
    // the text from the row's start or border up to the cursor.
    if (!window->cursor_cell()) return 0;
    if (type_key(KEY_HOME) != 0) return -1;
    window = PortalWindow::current();
    if (!window || !window->cursor_cell()) return 0;
    std::int64_t cursor = *window->cursor_cell();
    std::int64_t start = cursor;
    while (start > 0 && !window->border_or_row_end(start)) --start;
    // Only a stop on a border is stepped over. When the walk ends at cell 0 without a border, cell
    // 0 is kept.
    if (window->border_or_row_end(start)) ++start;
    while (start < cursor && window->at(start) == ' ') ++start;
    label = bounded(window->copy(start, cursor));
    return 1;
}

short portal_contains(std::string_view text) { return window_contains(text); }

}  // namespace tq::screen::formity

using namespace tq::screen::formity;

extern "C" {

const char *tqGetPortalTitle(void) {
    tq::LibraryCall call;
    // The pointer refers to the shared title buffer, so the next call overwrites it. When the text
    // UI never appears, the result is null.
    if (wait_for_text_ui() != 0) return nullptr;
    auto &buffer = tq::master().formity.title_buffer;
    auto window = PortalWindow::current();
    std::string title = window ? window_title(*window) : std::string();
    std::memcpy(buffer.data(), title.c_str(), title.size() + 1);
    return buffer.data();
}

short tqGetPortalText(const char *portal, char *buffer) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    // Once the portal is selected, the buffer is first set to "", so every later early return
    // leaves an empty string. A failed selection leaves the buffer untouched.
    copy_out(buffer, "");
    auto window = PortalWindow::current();
    if (!window) return 0;
    auto separator = window->find(kSeparatorRightDouble);
    if (!separator) separator = window->find(kSeparatorRight);
    if (!separator) return 0;
    // The portal's text: the first row below the title separator that holds any, from its
    // first character inside the left border up to the right border.
    const std::int64_t width = window->width();
    // The scan starts at the row below the separator's row. With a width of 40 and the separator
    // in cell 85, it begins at row 3, cell 120.
    for (std::int64_t row = *separator / width + 1; row < window->height(); ++row) {
        std::int64_t cell = row * width, row_end = cell + width - 1;
        while (cell < row_end && (window->at(cell) == ' ' || window->frame_character(cell))) ++cell;
        std::int64_t end = cell;
        while (end < row_end && !window->border_or_row_end(end)) ++end;
        std::string text = window->copy(cell, end);
        if (!text.empty()) {
            copy_out(buffer, text);
            return 0;
        }
    }
    return 0;
}

short tqDisplayPortal(const char *portal) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    tqDisplayWindow();
    return 0;
}

short tqPortalContainsString(const char *portal, const char *format, ...) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    std::string text;
    va_list args;
    va_start(args, format);
    // The search text is built from the printf-style format and its arguments, and a formatting
    // failure returns -1 without searching.
    bool formatted = tq::screen::format_search_text(text, format, args);
    va_end(args);
    if (!formatted) return -1;
    // Passes on the search's own 1, 0 or -1.
    return portal_contains(text);
}

short tqGetReverseVideoText(const char *portal, char *buffer) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    std::string text;
    if (read_highlighted_text(text) != 0) return -1;
    copy_out(buffer, text);
    return 0;
}

short tqGetCurrentFieldLabel(const char *portal, char *buffer) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    std::string label;
    // When no label is found, the buffer is not cleared, unlike in tqGetPortalText.
    short found = read_current_field_label(label);
    if (found == 1) copy_out(buffer, label);
    // Both "read" (1) and "none" (0) map to 0 for the caller, so only a typing failure gives -1.
    return found < 0 ? -1 : 0;
}

}  // extern "C"
