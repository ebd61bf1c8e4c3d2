// Positioning on list items and the list queries built on it: select, contains, associated
// data and the list mode.
#include "tqmaster/screen/list_operations.h"

#include <cstdarg>
#include <set>
#include <vector>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/portal_classes.h"
#include "tqmaster/screen/portal_keys.h"
#include "tqmaster/screen/portal_queries.h"
#include "tqmaster/screen/portal_select.h"
#include "tqmaster/screen/wait_loop.h"
#include "text/dbcs.h"

namespace tq::screen::formity {
namespace {

using namespace std::chrono_literals;

// The jump key that search types to reach the top of the list, unless the list mode has
// kStartWhereShown.
constexpr unsigned kFirstItem = 970;  // Ctrl+PgUp

// Read from the shared master state on every call, so a tqSetListMode between calls takes effect
// at the next search.
unsigned list_mode() { return master().formity.list_mode; }

bool same_item(const std::string &a, const std::string &b) {
    // Compared as C strings, so either text ends at its first NUL.
    return text::compare_ignore_case(a.c_str(), b.c_str()) == 0;
}

// The highlighted text after waiting for a highlight; none after a typing failure.
bool shown_item(std::string &text) {
    wait_for_highlight();
    return highlighted_text(text);
}

// Types the whole item and then reads the highlight every 50 ms for up to five seconds until it
// matches. Running out of time counts as not found. A typing failure or an unreadable highlight
// counts as failed.
Found by_type_ahead(const std::string &item) {
    if (type_text(item) != 0) return Found::kFailed;
    wait_for_highlight();
    WaitPlan plan{.limit = WaitLimit::past_seconds(5), .interval = 50ms, .limit_before_test = false};
    WaitEnd end = wait_until(plan, [&] {
        std::string text;
        if (!highlighted_text(text)) return Poll::kFailed;
        return same_item(text, item) ? Poll::kMet : Poll::kNotYet;
    });
    return end == WaitEnd::kMet ? Found::kFound : end == WaitEnd::kExpired ? Found::kNotFound : Found::kFailed;
}

// Steps down the list. The end is where the highlight stops moving, or where a text seen
// before comes back: a list whose Down wraps round is walked once.
Found by_stepping(const std::string &item) {
    // `seen` catches a list whose Down wraps round, and `previous` catches a highlight that Down
    // no longer moves. With items A, B, C and a Down that stays on C, the reads are A, B, C, C,
    // and the repeated C ends the search as not found.
    std::set<std::string> seen;
    std::string previous;
    for (int step = 0; step < kMaxListSteps; ++step) {
        std::string text;
        if (!shown_item(text)) return Found::kFailed;
        if (text == previous || seen.count(text)) return Found::kNotFound;
        if (same_item(text, item)) return Found::kFound;
        seen.insert(text);
        previous = text;
        if (type_key(KEY_DOWN) != 0) return Found::kFailed;
    }
    return Found::kNotFound;
}

// The highlighted item is checked first, so an item that is already shown costs no keys. Next
// comes the jump to the first item, unless kStartWhereShown is set. The list mode then picks
// stepping or type-ahead.
Found search(const std::string &item) {
    std::string text;
    if (!shown_item(text)) return Found::kFailed;
    if (same_item(text, item)) return Found::kFound;
    if (!(list_mode() & kStartWhereShown)) {
        if (type_key(kFirstItem) != 0 || !shown_item(text)) return Found::kFailed;
        if (same_item(text, item)) return Found::kFound;
    }
    // With both mode bits set, stepping starts at the current highlight, so items above it are
    // reached only if Down wraps round.
    return list_mode() & kStepThroughList ? by_stepping(item) : by_type_ahead(item);
}

// Gives the 1 / 0 / -1 results of the exported contains calls.
short contains_status(Found found) {
    return found == Found::kFound ? 1 : found == Found::kNotFound ? 0 : -1;
}

// Whether the list holds the item, the highlight brought back where it was.
short contains_restoring(const std::string &item) {
    std::string remembered;
    // The highlight is remembered before searching. An empty one is never restored.
    if (!highlighted_text(remembered)) return -1;
    Found found = position_on_item(item, -1);
    // The highlight is restored only after a search that did not fail. A failed restore turns even
    // a found item into -1.
    if (!remembered.empty() && found != Found::kFailed &&
        position_on_item(remembered, -1) == Found::kFailed)
        return -1;
    return contains_status(found);
}

// 1 when every item is found (or, with `any`, the first that is), 0 otherwise, -1.
short contains_items(const char *portal, bool any, const std::vector<std::string> &items) {
    // Each item moves the highlight, and it is not brought back, so the last item tried stays
    // highlighted.
    if (select_portal(portal) != 0) return -1;
    for (const auto &item : items) {
        short found = contains_status(position_on_item(item, -1));
        if (found < 0) return -1;
        if (any && found == 1) return 1;
        if (!any && found == 0) return 0;
    }
    // With an empty item list, `any` gives 0 and `all` gives 1.
    return any ? 0 : 1;
}

short contains_all(const char *portal, const std::vector<std::string> &items) {
    return contains_items(portal, false, items);
}

short contains_any(const char *portal, const std::vector<std::string> &items) {
    return contains_items(portal, true, items);
}

// The second highlighted run of the window: the item's associated text.
std::string associated_text() {
    // Skips to the first highlighted run, past it and past the gap that follows. It then copies
    // the second run, capped at kPortalTextMax cells. For the row "..XX..YYY..", the result is
    // "YYY". With no second run, start and end are equal.
    auto window = PortalWindow::current();
    if (!window) return {};
    std::int64_t cell = 0, cells = window->cells();
    while (cell < cells && !window->highlighted(cell)) ++cell;
    while (cell < cells && window->highlighted(cell)) ++cell;
    while (cell < cells && !window->highlighted(cell)) ++cell;
    std::int64_t end = cell;
    while (end < cells && window->highlighted(end) && end - cell < static_cast<std::int64_t>(kPortalTextMax)) ++end;
    return window->copy(cell, end);
}

}  // namespace

std::vector<std::string> item_list(va_list args) {
    std::vector<std::string> items;
    // The caller's list must end with a null pointer. Each text is copied into a string before
    // va_end.
    for (const char *item = va_arg(args, const char *); item; item = va_arg(args, const char *))
        items.emplace_back(item);
    return items;
}

bool highlighted_text(std::string &text) { return read_highlighted_text(text) == 0; }

// A non-empty caller title wins. Otherwise the current window's title is used, or empty when there
// is no window.
std::string report_title(const char *portal) {
    if (portal && *portal) return portal;
    auto window = PortalWindow::current();
    return window ? window_title(*window) : std::string();
}

Found position_on_item(const std::string &item, int key) {
    // An empty item is reported through fail_with and fails before any waiting or typing.
    if (item.empty()) {
        fail_with(35, 1027);
        return Found::kFailed;
    }
    if (wait_for_text_ui() != 0) return Found::kFailed;
    auto window = PortalWindow::current();
    // An empty menu or list gives not found without typing any key.
    if (window && is_empty_menu_or_list(*window)) return Found::kNotFound;
    Found found = search(item);
    // The key is typed only after a match. tqSelectList passes Enter, while tqPositionList passes
    // -1 and types nothing.
    if (found == Found::kFound && key >= 0 && type_key(static_cast<unsigned>(key)) != 0) return Found::kFailed;
    return found;
}

short position_or_fail(const char *portal, const std::string &item, int key) {
    Found found = position_on_item(item, key);
    if (found == Found::kFailed) return -1;
    // Not found is reported with the item and the portal title as arguments, and the result of
    // fail_with is returned.
    if (found == Found::kNotFound) {
        std::string title = report_title(portal);
        return fail_with(36, 1021, {item.c_str(), title.c_str()});
    }
    return 0;
}

}  // namespace tq::screen::formity

using namespace tq::screen::formity;

extern "C" {

void tqSetListMode(unsigned short mode) {
    tq::LibraryCall call;
    // Bit kStepThroughList (1) and bit kStartWhereShown (2) are the ones search reads.
    tq::master().formity.list_mode = mode;
}

unsigned short tqGetListMode(void) {
    tq::LibraryCall call;
    return static_cast<unsigned short>(tq::master().formity.list_mode);
}

short tqSelectList(const char *portal, const char *item) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    // A null item becomes empty, which position_on_item reports as a failure.
    return position_or_fail(portal, item ? item : "", KEY_ENTER);
}

short tqPositionList(const char *portal, const char *item) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    return position_or_fail(portal, item ? item : "", -1);
}

short tqListContainsItem(const char *portal, const char *item) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    return contains_restoring(item ? item : "");
}

short tqListContainsItemNoRestore(const char *portal, const char *item) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    // The highlight is left on the item, or wherever the search stopped.
    return contains_status(position_on_item(item ? item : "", -1));
}

// The Items and Phrases variants share one worker. Each takes texts ending with a null pointer.
TQ_PORTAL_TEXTS_CALL(tqListContainsAllItems, contains_all)
TQ_PORTAL_TEXTS_CALL(tqListContainsAllPhrases, contains_all)
TQ_PORTAL_TEXTS_CALL(tqListContainsAnyItem, contains_any)
TQ_PORTAL_TEXTS_CALL(tqListContainsAnyPhrase, contains_any)

short tqGetAssocReverseVideoText(const char *portal, char *buffer) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    // The highlight is not moved. The second highlighted run of the current window is copied as it
    // stands.
    copy_out(buffer, associated_text());
    return 0;
}

short tqGetAssocListData(const char *portal, const char *item, char *buffer) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    std::string wanted = item ? item : "";
    std::string remembered;
    if (!highlighted_text(remembered)) return -1;
    // The highlight moves only when the item is not already highlighted. A failure here returns -1
    // before anything is copied.
    if (!same_item(remembered, wanted) && position_or_fail(portal, wanted, -1) != 0) return -1;
    copy_out(buffer, associated_text());
    // No highlight before: nothing to go back to.
    return remembered.empty() ? 0 : position_or_fail(portal, remembered, -1);
}

}  // extern "C"
