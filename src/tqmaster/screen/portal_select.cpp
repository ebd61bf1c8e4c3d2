// Portal selection by title, on the shared wait loop.
#include "tqmaster/screen/portal_select.h"

#include <chrono>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/screen/portal_keys.h"
#include "tqmaster/screen/portal_stack.h"
#include "tqmaster/screen/wait_loop.h"
#include "tqmaster/screen/wildcard.h"

namespace tq::screen::formity {
namespace {

using namespace std::chrono_literals;

// The wanted title as it is matched: leading and trailing spaces gone, at most 97 bytes, and
// a colon when the portal's title ends in one and the wanted title in none of ":?*".
std::string prepared_title(const char *wanted, const std::string &portal_title) {
    std::string title = wanted;
    // When the wanted text is all spaces, all of it is erased and the title becomes empty.
    title.erase(0, title.find_first_not_of(' ') == std::string::npos
                       ? title.size()
                       : title.find_first_not_of(' '));
    // The text is cut to 97 bytes before trailing spaces are stripped.
    if (title.size() > 97) title.resize(97);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    // Wanting "Options" against a portal titled "Options:" gives the pattern "Options:". A wanted
    // text ending in "?" or "*" gets no colon.
    if (!portal_title.empty() && portal_title.back() == ':' &&
        (title.empty() || std::string(":?*").find(title.back()) == std::string::npos))
        title.push_back(':');
    return title;
}

// The current portal's title, for the report of a title not found.
std::string current_title() {
    auto screen = portal_screen();
    // With no tables loaded or no current portal, the title is empty.
    std::int64_t current = master().formity.stack.current;
    return screen && current >= 0 ? screen->title(current) : std::string();
}

}  // namespace

short select_portal(const char *title) {
    if (wait_for_text_ui() != 0) return -1;
    auto &stack = master().formity.stack;
    if (!title || !*title) {
        auto screen = portal_screen();
        // A null or empty title only copies the current portal into the window image again, with
        // no polling.
        if (screen && stack.current >= 0) show_portal(*screen, stack.current);
        return 0;
    }
    const std::string wanted = title;
    WaitPlan plan{.limit = WaitLimit::seconds(master().waits.timeout_seconds),
                  .interval = 1ms,
                  .limit_before_test = false,
                  .on_expiry = [&wanted] {
                      std::string shown = current_title();
                      report_expiry(177, 1004, {wanted.c_str(), shown.c_str()});
                  }};
    // Polls every 1 ms and scans the stack from the top down, so the most recent matching portal
    // wins. The pattern is rebuilt for each entry, because the added colon depends on that entry's
    // title.
    return wait_status(wait_until(plan, [&]() {
        auto screen = portal_screen();
        if (!screen) return Poll::kNotYet;
        for (auto entry = stack.entries.rbegin(); entry != stack.entries.rend(); ++entry) {
            std::string portal_title = screen->title(entry->corner);
            std::string pattern = prepared_title(wanted.c_str(), portal_title);
            short match = text::equivalent_window(portal_title.c_str(), pattern.c_str(), 0, false,
                                                  nullptr, nullptr);
            // A -1 from the comparison ends the wait as failed at once, without more retries.
            if (match == -1) return Poll::kFailed;
            // A title match alone is not enough: the portal must also still be visible at its
            // corner.
            if (match == 1 && screen->visible_portal(entry->corner, true)) {
                stack.current = entry->corner;
                show_portal(*screen, entry->corner);
                return Poll::kMet;
            }
        }
        return Poll::kNotYet;
    }));
}

}  // namespace tq::screen::formity

extern "C" short tqCheckPortalTitle(const char *title) {
    tq::LibraryCall call;
    // Any failure from the selection becomes -1, and success becomes 0.
    return tq::screen::formity::select_portal(title) == 0 ? 0 : -1;
}
