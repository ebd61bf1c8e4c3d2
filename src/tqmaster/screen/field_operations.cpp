// Fields of data forms: finding a field by its label, moving the cursor to it, reading and
// setting its value (typed or cycled through its choices), clearing it, edit screens.
#include <cstdarg>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/list_operations.h"
#include "tqmaster/screen/portal_classes.h"
#include "tqmaster/screen/portal_keys.h"
#include "tqmaster/screen/portal_queries.h"
#include "tqmaster/screen/portal_select.h"
#include "text/dbcs.h"
#include "text/text_state.h"

namespace tq::screen::formity {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMaxVisitedFields = 200;
// Erasing a field stops when the cursor stops moving; a slave whose cursor never settles
// gets at most this many erasures (more than any field of a 256-column screen holds).
constexpr int kMaxErasures = 512;

// Case-insensitive equality through text::compare_ignore_case, used for labels and values here, so
// "Name" matches "NAME"; the label checks in FieldSearch::move and the ordering of visited fields
// stay exact.
bool same_text(const std::string &a, const std::string &b) {
    return text::compare_ignore_case(a.c_str(), b.c_str()) == 0;
}

// A null text becomes empty, and trailing spaces go, so a caller's padded label such as "Name   "
// matches "Name"; leading spaces are kept.
std::string trimmed(const char *text) {
    std::string out = text ? text : "";
    strip_trailing_spaces(out);
    return out;
}

// The first character of the text state's down-arrow string; an empty marker string never matches
// any cell, because *marker is tested before the compare.
bool arrow_down(const PortalWindow &window, std::int64_t cell) {
    const char *marker = text::text_state().chars.arrow_down.data();
    return *marker && window.at(cell) == *marker;
}

// The cell where the value of the field labelled `label` begins, 0 when there is none.
std::int64_t field_position(const PortalWindow &window, const std::string &label) {
    // An empty label would be found at offset 0 of any window text, so it is refused before any
    // search.
    if (label.empty()) return 0;
    const char *text = window.text();
    // Walks each case-insensitive occurrence of the label in the window text and judges it by the
    // attribute of its first cell.
    for (const char *found = text::find_string_ignore_case(text, label.c_str()); found;) {
        std::int64_t start = found - text;
        // A match outside label cells ends the search: 0 when the window has any label cell that
        // is not a frame or row end, otherwise the cell just past the match, e.g. "Name" found at
        // cell 160 gives 164.
        if (!window.label(start)) {
            for (std::int64_t cell = 0; cell < window.cells(); ++cell)
                if (window.label(cell) && !window.frame_or_row_end(cell)) return 0;
            return start + static_cast<std::int64_t>(label.size());
        }
        // A match in label cells: stop runs to the end of the label-attribute run, halting at a
        // border or row end, and that cell is where the value begins.
        std::int64_t stop = start;
        while (stop < window.cells() && window.label(stop) && !window.border_or_row_end(stop)) ++stop;
        // Trailing spaces and down arrows are dropped from the run's end, so that label_ending_at
        // reads back the label text ending at its last visible character and compares it with the
        // whole of `label`.
        std::int64_t end = stop - 1;
        while (end > start && (window.at(end) == ' ' || arrow_down(window, end))) --end;
        if (same_text(label_ending_at(window, end, false), label)) return stop;
        // A run that reaches the window's last cell leaves no text to search further.
        if (stop >= window.cells()) break;
        // The next search starts after the run; the max with start + 1 keeps the loop moving when
        // the run is empty because the match's first cell is already a border.
        found = text::find_string_ignore_case(text + std::max(stop, start + 1), label.c_str());
    }
    return 0;
}

// Reads a value straight from the window: blanks, frame cells and arrows are skipped, and the
// skipping stops at the first highlighted cell.
std::string multiple_field_value(const PortalWindow &window, std::int64_t cell) {
    while (cell < window.cells() && !window.highlighted(cell) &&
           (window.at(cell) == ' ' || window.frame_or_row_end(cell) || arrow_down(window, cell)))
        ++cell;
    // Reaching another label before any value means the field is empty.
    if (window.label(cell)) return {};
    std::int64_t end = cell;
    // A highlighted value is its highlighted run; an unhighlighted one runs to the next border,
    // row end or label.
    if (window.highlighted(cell)) {
        while (end < window.cells() && window.highlighted(end)) ++end;
    } else {
        while (end < window.cells() && !window.border_or_row_end(end) && !window.label(end)) ++end;
    }
    return window.copy(cell, std::min(end, cell + static_cast<std::int64_t>(kPortalTextMax)));
}

// A single field scrolls: the hidden part is read a character at a time with Right.
short single_field_value(const std::string &label, std::string &value) {
    // Home is typed first so the read begins at the field's first character; any failed key makes
    // the whole read -1.
    if (type_key(KEY_HOME) != 0) return -1;
    auto window = PortalWindow::current();
    std::int64_t cell = window ? field_position(*window, label) : 0;
    value.clear();
    // A label not on the window yields an empty value with success, not an error.
    if (!cell) return 0;
    while (window->at(cell) == ' ' || arrow_down(*window, cell)) ++cell;
    if (window->border_or_row_end(cell)) return 0;
    // The visible part reaches the border or row end, capped at kPortalTextMax cells.
    std::int64_t end = cell;
    while (end < window->cells() && !window->border_or_row_end(end) &&
           end - cell < static_cast<std::int64_t>(kPortalTextMax))
        ++end;
    value.assign(window->text() + cell, static_cast<std::size_t>(end - cell));
    // Right is typed once per visible cell less one, putting the cursor on the last visible cell.
    // With 10 visible cells that is 9 presses; after that, each further Right brings one new
    // character into cell end - 1.
    for (std::int64_t i = cell; i + 1 < end; ++i)
        if (type_key(KEY_RIGHT) != 0) return -1;
    window = PortalWindow::current();
    // Ends when a Right leaves the window text unchanged (no hidden text left), when the window is
    // gone, or at kPortalTextMax characters.
    while (window && value.size() < kPortalTextMax) {
        std::string before = window->text();
        if (type_key(KEY_RIGHT) != 0) return -1;
        window = PortalWindow::current();
        if (!window || before == window->text()) break;
        value.push_back(window->at(end - 1));
    }
    // Trailing spaces brought in by scrolling are dropped from the value.
    strip_trailing_spaces(value);
    return 0;
}

// A label not on the window fails with message 32 before anything is waited for; only after
// wait_for_text_ui is the form's kind chosen.
short field_value(const char *portal, const std::string &label, std::string &value) {
    auto window = PortalWindow::current();
    if (!window || !field_position(*window, label)) {
        std::string title = report_title(portal);
        return fail_with(32, 1024, {label.c_str(), title.c_str()});
    }
    if (wait_for_text_ui() != 0) return -1;
    window = PortalWindow::current();
    if (window && inverse_video_text_exists(*window)) {
        // The position is found again on the fresh window, since waiting may have changed the
        // screen.
        value = multiple_field_value(*window, field_position(*window, label));
        return 0;
    }
    return single_field_value(label, value);
}

// A field's identity for the search is its label and its first highlighted cell (-1 when none), so
// two fields with one label at different places count as two; the ordering serves std::set.
struct VisitedField {
    std::string label;
    std::int64_t highlight;
    bool operator<(const VisitedField &other) const {
        return std::tie(label, highlight) < std::tie(other.label, other.highlight);
    }
};

// The current field's label and first highlighted cell; false after a typing failure.
bool current_field(VisitedField &field) {
    // Only a negative result of read_current_field_label is a failure; any other result still
    // fills the field with the label that was read.
    std::string label;
    if (read_current_field_label(label) < 0) return false;
    auto window = PortalWindow::current();
    auto highlight = window ? window->first_highlighted() : std::nullopt;
    field = {label, highlight.value_or(-1)};
    return true;
}

// Depth-first walk over the form's fields. From each new field it tries Right, Down, Left and Up;
// a key that reaches an unvisited field recurses, and each branch is undone with the opposite key
// before the next key is tried. visited_ lives for the whole search, so the target is the only way
// out with 1.
class FieldSearch {
  public:
    explicit FieldSearch(std::string label) : label_(std::move(label)) {}

    // 1 at the field, 0 when no arrow leads there, -1.
    short from_here() {
        VisitedField here;
        if (!current_field(here)) return -1;
        if (same_text(here.label, label_)) return 1;
        // The limit is checked before the insert: once 200 fields are recorded, the whole search
        // fails with message 250.
        if (visited_.size() >= kMaxVisitedFields) return fail_with(250, 1049);
        visited_.insert(here);
        constexpr std::pair<unsigned, unsigned> kMoves[] = {
            {KEY_RIGHT, KEY_LEFT}, {KEY_DOWN, KEY_UP}, {KEY_LEFT, KEY_RIGHT}, {KEY_UP, KEY_DOWN}};
        for (auto [key, undo] : kMoves) {
            short moved = move(here, key);
            if (moved < 0) return -1;
            // A key that stayed in the same field is not undone; the next key is tried from there.
            if (moved == 0) continue;
            VisitedField there;
            if (!current_field(there)) return -1;
            // A field seen before is left at once with the undo key; this is what keeps the walk
            // from circling.
            if (visited_.count(there)) {
                if (type_key(undo) != 0) return -1;
                continue;
            }
            // A nested 1 leaves the cursor on the target with no undo, and -1 ends the search; on
            // 0 the branch is undone.
            short found = from_here();
            if (found != 0) return found;
            if (type_key(undo) != 0) return -1;
        }
        return 0;
    }

  private:
    // 1 when the key took the cursor to another field, 0 when it did not, -1.
    short move(const VisitedField &here, unsigned key) {
        // Only labels are compared, so a move between two fields with the same label counts as no
        // move.
        if (type_key(key) != 0) return -1;
        VisitedField now;
        if (!current_field(now)) return -1;
        if (now.label != here.label) return 1;
        // The new field may not show yet, so after 50 ms a fresh screen is fetched and compared
        // once more.
        pause(50ms);
        if (fetch_screen() != 0 || !current_field(now)) return -1;
        return now.label != here.label ? 1 : 0;
    }

    std::string label_;
    std::set<VisitedField> visited_;
};

short try_put_cursor_at_field(const char *portal, const std::string &label) {
    auto window = PortalWindow::current();
    // A window that does not take input fails with message 181 before any key is typed.
    if (!window || !form_allows_input(*window)) {
        std::string title = report_title(portal);
        return fail_with(181, 1048, {title.c_str()});
    }
    std::string current;
    short read = read_current_field_label(current);
    if (read < 0) return -1;
    // Already on the field: 1 with no key typed.
    if (read == 1 && same_text(current, label)) return 1;
    // PgUp is typed before the walk, so the walk starts from wherever that key leaves the cursor.
    if (type_key(KEY_PGUP) != 0) return -1;
    return FieldSearch(label).from_here();
}

short put_cursor_at_field(const char *portal, const std::string &label) {
    short found = try_put_cursor_at_field(portal, label);
    if (found < 0) return -1;
    // Turns "not found" into message 180; the result is 0 only when the cursor reached the field.
    if (found == 0) {
        std::string title = report_title(portal);
        return fail_with(180, 1047, {label.c_str(), title.c_str()});
    }
    return 0;
}

short clear_field() {
    // After End, the catalogue's erase text (entry 259) is typed until one typing leaves the
    // cursor column unchanged; reaching kMaxErasures still counts as success.
    if (type_key(KEY_END) != 0) return -1;
    const std::string erase = catalogue_text(259);
    for (int i = 0; i < kMaxErasures; ++i) {
        auto column = master().screen.cursor_column;
        if (type_text(erase) != 0) return -1;
        if (master().screen.cursor_column == column) break;
    }
    return 0;
}

// Row 0 or column 0 is taken as the cursor being outside any field.
bool cursor_off_field() { return master().screen.cursor_row == 0 || master().screen.cursor_column == 0; }

// A choice field shows its values one after another on Enter. The wanted one may never
// come: once a value shows a second time, every value has been seen.
short cycle_to(const char *portal, const std::string &label, const std::string &wanted, std::string value) {
    // `seen` holds each value shown. A repeat, or more than kMaxListSteps values, fails with
    // message 179 naming the last value: wanting "D" among A, B, C gives A, B, C, then A again,
    // which fails.
    std::set<std::string> seen;
    // An empty value ends the loop with success.
    while (!value.empty() && !same_text(value, wanted)) {
        if (!seen.insert(value).second || seen.size() > static_cast<std::size_t>(kMaxListSteps))
            return fail_with(179, 1046, {label.c_str(), wanted.c_str(), value.c_str()});
        // A newline brings the next value, which is read again through field_value.
        if (type_text("\n") != 0 || field_value(portal, label, value) != 0) return -1;
    }
    return 0;
}

short set_field_value(const char *portal, const std::string &label, const std::string &value,
                      const char *expected) {
    // Without inverse video the field under the cursor is cleared and typed into; the label is not
    // looked up and `expected` is not checked.
    auto window = PortalWindow::current();
    if (!window || !inverse_video_text_exists(*window)) {
        if (clear_field() != 0) return -1;
        return type_text(value);
    }
    std::string current;
    if (put_cursor_at_field(portal, label) != 0 || field_value(portal, label, current) != 0) return -1;
    // The current value is typed back. If the cursor is then off any field, the field is treated
    // as a choice field; otherwise the field is cleared.
    if (!current.empty()) {
        if (type_text(current) != 0) return -1;
        if (!cursor_off_field() && clear_field() != 0) return -1;
    }
    // Choice fields are cycled with Enter; empty or cleared fields get the value typed and then
    // Enter.
    if (cursor_off_field() && !current.empty()) {
        if (cycle_to(portal, label, value, current) != 0) return -1;
    } else if (type_text(value) != 0 || type_key(KEY_ENTER) != 0) {
        return -1;
    }
    // With a non-empty `expected`, the field is read again and compared ignoring case; a mismatch
    // fails with message 179 naming the expected and actual values.
    if (expected && *expected) {
        std::string actual;
        if (field_value(portal, label, actual) != 0) return -1;
        if (!same_text(actual, expected))
            return fail_with(179, 1046, {label.c_str(), expected, actual.c_str()});
    }
    return 0;
}

short set_edit_screen_text(const char *portal, const std::vector<std::string> &lines) {
    if (select_portal(portal) != 0) return -1;
    // These four keys are typed in this order before clearing; any failure stops the call with -1.
    for (unsigned key : {970u, static_cast<unsigned>(KEY_F5), 973u, static_cast<unsigned>(KEY_END)})
        if (type_key(key) != 0) return -1;
    auto window = PortalWindow::current();
    bool block = window && inverse_video_text_exists(*window);
    // Delete is typed when the window shows inverse video, F5 otherwise, then the field is
    // cleared.
    if (type_key(block ? KEY_DELETE : KEY_F5) != 0 || clear_field() != 0) return -1;
    // Lines are joined by newlines, with none after the last; an empty vector leaves the screen
    // cleared.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if ((i > 0 && type_text("\n") != 0) || type_text(lines[i]) != 0) return -1;
    return 0;
}

}  // namespace
}  // namespace tq::screen::formity

using namespace tq::screen::formity;

extern "C" {

// 1 only when a label was read (result 1) and it equals the trimmed label ignoring case; no key is
// typed.
short tqIsCurrentFieldLabel(const char *portal, const char *label) {
    // Each entry point holds a LibraryCall for the whole call and selects the portal before
    // anything else.
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    std::string current;
    short read = read_current_field_label(current);
    if (read < 0) return -1;
    return read == 1 && same_text(current, trimmed(label)) ? 1 : 0;
}

short tqTryToPutCursorAtField(const char *portal, const char *label) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    return try_put_cursor_at_field(portal, trimmed(label));
}

short tqPutCursorAtField(const char *portal, const char *label) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    return put_cursor_at_field(portal, trimmed(label));
}

short tqFormContainsField(const char *portal, const char *label) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    auto window = PortalWindow::current();
    // Looks only at the window shown; the cursor is not moved.
    return window && field_position(*window, trimmed(label)) ? 1 : 0;
}

short tqGetFieldValue(const char *portal, const char *label, char *buffer) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    std::string value;
    if (field_value(portal, trimmed(label), value) != 0) return -1;
    // The value is written through copy_out only after a successful read.
    copy_out(buffer, value);
    return 0;
}

short tqFieldContainsValue(const char *portal, const char *label, const char *value) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    std::string shown;
    if (field_value(portal, trimmed(label), shown) != 0) return -1;
    // A null value is compared as the empty string.
    return same_text(shown, value ? value : "") ? 1 : 0;
}

short tqSetFieldValue(const char *portal, const char *label, const char *value, const char *expected) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    // A null value is set as empty; `expected` passes through unchanged, and null or empty skips
    // the check.
    return set_field_value(portal, trimmed(label), value ? value : "", expected);
}

short tqClearField(const char *portal) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    // Clears whatever field the cursor is in; no label is looked up.
    return clear_field();
}

// Two exported names for the same operation.
TQ_PORTAL_TEXTS_CALL(tqSetEditScreenText, set_edit_screen_text)
TQ_PORTAL_TEXTS_CALL(SetEditScreenText, set_edit_screen_text)

}  // extern "C"
