// Classification of the portal in the window image, and the form properties.
#include "tqmaster/screen/portal_classes.h"

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/screen/portal_keys.h"
#include "text/dbcs.h"

namespace tq::screen::formity {
namespace {

// kEnd covers both the end of the window text and a stop cell reached before any lower-case
// letter.
enum class Scan { kEnd, kLower };

// From `from` on: the end of the text or a border ends the scan before a lower-case letter.
Scan scan_item(const PortalWindow &window, std::int64_t from,
               bool (*stops)(const PortalWindow &, std::int64_t)) {
    const char *text = window.text();
    for (std::int64_t cell = from; cell < window.cells();) {
        if (stops(window, cell)) return Scan::kEnd;
        if (text::is_lower(text + cell)) return Scan::kLower;
        std::size_t size = text::char_size(text + cell);
        // Double-byte characters advance by their size. A zero size still advances one cell, so
        // the loop always ends.
        cell += size ? static_cast<std::int64_t>(size) : 1;
    }
    return Scan::kEnd;
}

// Menus and data lists stop at any border or row end. Display-only lists stop at the next single
// vertical.
bool border(const PortalWindow &window, std::int64_t cell) { return window.border_or_row_end(cell); }
bool single_vertical(const PortalWindow &window, std::int64_t cell) { return window.is(cell, kVertical); }

// The window image as the hook last copied it; none before the tables are loaded.
std::optional<PortalWindow> window_now() { return PortalWindow::current(); }

// Holds the library call lock and gives only 1 or 0. No window counts as 0.
template <typename Test>
short predicate(Test test) {
    LibraryCall call;
    auto window = window_now();
    return window && test(*window) ? 1 : 0;
}

}  // namespace

// Lower-case text after the first item cell and before a border means a menu. is_data_list takes
// the other outcome, so with a first item cell exactly one of the two holds.
bool is_menu(const PortalWindow &window) {
    auto first = window.first_item_cell();
    return first && scan_item(window, *first + 1, border) == Scan::kLower;
}

bool is_data_list(const PortalWindow &window) {
    auto first = window.first_item_cell();
    return first && scan_item(window, *first + 1, border) == Scan::kEnd;
}

bool is_display_only_list(const PortalWindow &window) {
    auto start = window.find(kSeparatorLeft);
    // The separator must be followed, three cells on, by a single vertical. The scan starts just
    // past it.
    if (!start || !window.is(*start + 3, kVertical)) return false;
    return scan_item(window, *start + 4, single_vertical) == Scan::kEnd;
}

bool is_empty_menu_or_list(const PortalWindow &window) {
    auto start = window.separator_start();
    if (!start || !window.is(*start + 3, kVertical)) return false;
    std::int64_t cell = *start + 4;
    while (cell < window.cells() && window.at(cell) == ' ') ++cell;
    return window.frame_or_row_end(cell);
}

// Input is allowed only when the window's first cell is the double top-left corner.
bool form_allows_input(const PortalWindow &window) { return window.is(0, kTopLeftDouble); }

bool inverse_video_text_exists(const PortalWindow &window) {
    // A highlighted first cell rules the window out, even if other cells are highlighted too.
    if (window.highlighted(0)) return false;
    for (std::int64_t cell = 1; cell < window.cells(); ++cell)
        if (window.highlighted(cell)) return true;
    return false;
}

// Only windows up to six rows tall are tested. Home is typed to put the cursor at the field start,
// and the window is read again because the key changes the image.
short form_has_single_field() {
    auto window = window_now();
    if (!window || window->height() > 6) return 0;
    if (type_key(KEY_HOME) != 0) return -1;
    window = window_now();
    if (!window) return 0;
    std::int64_t start = 0;
    // The scan starts at the double right separator. Without one, only windows up to three rows
    // tall are tested, from cell 0.
    if (auto end = window->find(kSeparatorRightDouble)) start = *end;
    else if (window->height() > 3) return 0;
    auto cursor = window->cursor_cell();
    bool text_before_cursor = false;
    if (cursor) {
        const char *text = window->text();
        for (std::int64_t cell = start; cell < *cursor && cell < window->cells(); ++cell) {
            // Any cell before the cursor that is neither frame, row end nor separator counts as
            // field text.
            if (window->frame_or_row_end(cell) || text::is_separator(text + cell)) continue;
            text_before_cursor = true;
            break;
        }
    }
    // End is typed whatever the answer, and its failure overrides the answer with -1.
    if (type_key(KEY_END) != 0) return -1;
    return text_before_cursor ? 1 : 0;
}

short form_has_fields() {
    short single = form_has_single_field();
    // A 1 or -1 from the single-field test is final. Only 0 falls through to the highlight test.
    if (single != 0) return single;
    auto window = window_now();
    return window && inverse_video_text_exists(*window) ? 1 : 0;
}

}  // namespace tq::screen::formity

using namespace tq::screen::formity;

extern "C" {

short IsMenu(void) { return predicate(is_menu); }
short IsDataList(void) { return predicate(is_data_list); }
short IsDisplayOnlyList(void) { return predicate(is_display_only_list); }
short IsEmptyMenuOrList(void) { return predicate(is_empty_menu_or_list); }
short FormAllowsInput(void) { return predicate(form_allows_input); }
// Uses the same test as InverseVideoTextExists.
short FormHasMultipleFields(void) { return predicate(inverse_video_text_exists); }
short InverseVideoTextExists(void) { return predicate(inverse_video_text_exists); }

short IsDisplayOnlyDataForm(void) {
    return predicate([](const PortalWindow &w) { return !form_allows_input(w) && !is_display_only_list(w); });
}

short IsDataForm(void) {
    return predicate([](const PortalWindow &w) { return form_allows_input(w) && !is_data_list(w) && !is_menu(w); });
}

// Gives 1 when the first cell's attribute matches none of the label, normal and secondary roles.
// An empty window gives 0.
short IsInfoScreen(void) {
    tq::LibraryCall call;
    auto window = window_now();
    if (!window || window->cells() == 0) return 0;
    const auto &roles = tq::master().formity.roles;
    std::uint8_t corner = window->attribute(0);
    return roles.equivalent(corner, roles.label) || roles.equivalent(corner, roles.normal) ||
                   roles.equivalent(corner, roles.secondary)
               ? 0
               : 1;
}

short InverseVideoAttrib(int cell) {
    tq::LibraryCall call;
    auto window = window_now();
    return window && window->highlighted(cell) ? 1 : 0;
}

// Read from the stored rectangle height, not from the window image.
short FormHeight(void) {
    tq::LibraryCall call;
    return static_cast<short>(tq::master().formity.rect_height);
}

short FormHasSingleField(void) {
    tq::LibraryCall call;
    return form_has_single_field();
}

short FormHasFields(void) {
    tq::LibraryCall call;
    return form_has_fields();
}

// Needs a cursor both before and after Home. End is typed back only for windows under six rows,
// and the answer is whether a double vertical stands left of the cursor.
short IsEditScreenForm(void) {
    tq::LibraryCall call;
    auto window = window_now();
    if (!window || !window->cursor_cell()) return 0;
    if (type_key(KEY_HOME) != 0) return -1;
    window = window_now();
    if (!window) return 0;
    auto cursor = window->cursor_cell();
    if (!cursor) return 0;
    if (window->height() < 6 && type_key(KEY_END) != 0) return -1;
    // The cell left of the cursor: none when the cursor stands in the window's first cell.
    return *cursor > 0 && window->is(*cursor - 1, kVerticalDouble) ? 1 : 0;
}

}  // extern "C"
