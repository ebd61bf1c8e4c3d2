// Marking list items (one by one or by a pattern) and asking which items are marked.
#include <cstdarg>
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
#include "tqmaster/screen/portal_select.h"
#include "text/text_state.h"

namespace tq::screen::formity {
namespace {

// F5 marks the highlighted item; F6 starts marking by a pattern.
constexpr unsigned kMarkKey = KEY_F5;
constexpr unsigned kMarkPatternKey = KEY_F6;
constexpr unsigned kFirstItem = 970;  // Ctrl+PgUp

// Marks and the questions about them need a menu or a data list: 0, or -1 after message 37.
short menu_or_list() {
    // Checked before every mark and every question about marks here; anything else fails with
    // message 37.
    auto window = PortalWindow::current();
    if (window && (is_menu(*window) || is_data_list(*window))) return 0;
    return fail_with(37, 1044);
}

// An empty vector when no window is shown; marking is judged by comparing these before and after.
std::vector<std::uint8_t> window_attributes() {
    auto window = PortalWindow::current();
    return window ? window->attributes() : std::vector<std::uint8_t>{};
}

// What a page of the list shows: its text and attributes.
std::pair<std::string, std::vector<std::uint8_t>> shown_page() {
    // Text and attributes are compared together, so a page whose only change is a mark counts as a
    // different page.
    auto window = PortalWindow::current();
    return {window ? window->text() : "", window_attributes()};
}

// After positioning on the item, F5 must change some attribute. One second later the screen is
// fetched and checked once more; still unchanged fails with message 172.
short mark_one(const char *portal, const std::string &item) {
    if (position_or_fail(portal, item, -1) != 0) return -1;
    auto before = window_attributes();
    if (type_key(kMarkKey) != 0) return -1;
    if (window_attributes() == before) {
        pause(std::chrono::milliseconds(1000));
        if (fetch_screen() != 0) return -1;
        if (window_attributes() == before) {
            std::string title = report_title(portal);
            return fail_with(172, 1041, {title.c_str()});
        }
    }
    return 0;
}

// An item holding the first character of either wildcard string is treated as a pattern.
bool is_pattern(const std::string &item) {
    const auto &chars = text::text_state().chars;
    return item.find(chars.one_char_wildcard[0]) != std::string::npos ||
           item.find(chars.many_char_wildcard[0]) != std::string::npos;
}

short mark_list_item(const char *portal, const std::string &item) {
    if (menu_or_list() != 0) return -1;
    if (!is_pattern(item)) return mark_one(portal, item);
    std::size_t portals = master().formity.stack.entries.size();
    if (type_key(kMarkPatternKey) != 0) return -1;
    // F6 must open a new portal, seen as the stack growing; the pattern is then entered there. No
    // new portal fails with message 173.
    if (master().formity.stack.entries.size() > portals) return tqEnter(item.c_str());
    std::string title = report_title(portal);
    return fail_with(173, 1042, {title.c_str()});
}

// A marked or label cell with text from the title separator on: some item shown is marked.
short items_shown_marked() {
    if (menu_or_list() != 0) return -1;
    auto window = PortalWindow::current();
    // Only cells from the title separator to the window's end are searched; no separator means no
    // marks.
    auto start = window->separator_start();
    if (!start) return 0;
    for (std::int64_t cell = *start; cell < window->cells(); ++cell)
        if ((window->marked(cell) || window->label(cell)) && !window->frame_or_row_end(cell) &&
            window->at(cell) != ' ')
            return 1;
    return 0;
}

// Goes back to the remembered item; `result` when that works, else -1.
short back_to(const char *portal, const std::string &remembered, short result) {
    // An empty remembered text means there is nowhere to go back to, so the result is returned as
    // it is.
    if (remembered.empty()) return result;
    return position_or_fail(portal, remembered, -1) == 0 ? result : -1;
}

// Pages through the whole list. Its end is a page that does not change, or one seen
// before: a list whose Page Down wraps round is paged once.
short list_has_marked_items(const char *portal) {
    if (menu_or_list() != 0) return -1;
    std::string remembered;
    if (!highlighted_text(remembered)) return -1;
    // An empty highlight means an empty list: 0 with no key typed.
    if (remembered.empty()) return 0;
    if (!(master().formity.list_mode & kStartWhereShown) && type_key(kFirstItem) != 0) return -1;
    std::set<std::pair<std::string, std::vector<std::uint8_t>>> seen;
    for (int step = 0; step < kMaxListSteps; ++step) {
        short marked = items_shown_marked();
        if (marked < 0) return -1;
        // The first page showing a mark ends the search, and the highlight goes back to the
        // remembered item.
        if (marked == 1) return back_to(portal, remembered, 1);
        auto page = shown_page();
        seen.insert(page);
        if (type_key(KEY_PGDN) != 0) return -1;
        auto next = shown_page();
        // A Page Down that changes nothing, or that shows a page seen before, ends the paging.
        if (next == page || seen.count(next)) break;
    }
    return back_to(portal, remembered, 0);
}

short mark_items(const char *portal, const std::vector<std::string> &items) {
    if (select_portal(portal) != 0 || menu_or_list() != 0) return -1;
    // Stops at the first item that fails; items marked before it stay marked.
    for (const auto &item : items)
        if (mark_one(portal, item) != 0) return -1;
    return 0;
}

short multiple_select(const char *portal, const std::vector<std::string> &items) {
    if (select_portal(portal) != 0) return -1;
    // No items: 0 with nothing typed.
    if (items.empty()) return 0;
    for (const auto &item : items)
        if (mark_list_item(portal, item) != 0) return -1;
    // The list must hold at least one mark before the newline confirms it; otherwise message 152.
    short marked = list_has_marked_items(nullptr);
    if (marked < 0) return -1;
    if (marked == 0) return fail_with(152, 1043);
    return type_text("\n");
}

}  // namespace
}  // namespace tq::screen::formity

using namespace tq::screen::formity;

extern "C" {

short MarkListItem(const char *item) {
    tq::LibraryCall call;
    // Works on the portal already current; no portal is selected.
    return mark_list_item(nullptr, item ? item : "");
}

TQ_PORTAL_TEXTS_CALL(tqMark, mark_items)
TQ_PORTAL_TEXTS_CALL(Mark, mark_items)
TQ_PORTAL_TEXTS_CALL(tqMultipleSelect, multiple_select)
TQ_PORTAL_TEXTS_CALL(MultipleSelect, multiple_select)

short tqListItemIsMarked(const char *portal, const char *item) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0 || menu_or_list() != 0) return -1;
    std::string remembered;
    if (!highlighted_text(remembered)) return -1;
    // The highlight is remembered first so it can be restored after positioning on the item.
    if (position_or_fail(portal, item ? item : "", -1) != 0) return -1;
    auto window = PortalWindow::current();
    short marked = 0;
    // marked becomes 1 when any cell of the window shown after positioning carries the marked
    // attribute.
    for (std::int64_t cell = 0; window && cell < window->cells(); ++cell)
        if (window->marked(cell)) {
            marked = 1;
            break;
        }
    return back_to(portal, remembered, marked);
}

short ListItemsAreMarked(void) {
    tq::LibraryCall call;
    // Looks only at the page shown, with no portal selection and no paging.
    return items_shown_marked();
}

short tqListHasMarkedItems(const char *portal) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    // Pages the whole list and returns the highlight to where it stood.
    return list_has_marked_items(portal);
}

}  // extern "C"
