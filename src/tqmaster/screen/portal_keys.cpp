// Keystrokes, screen fetches and waits for the portal operations.
#include "tqmaster/screen/portal_keys.h"

#include <algorithm>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/catalogue.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/typing.h"
#include "tqmaster/screen/portal_window.h"
#include "tqmaster/screen/wait_clock.h"
#include "tqmaster/screen/wait_loop.h"
#include "text/dbcs.h"

namespace tq::screen::formity {

using namespace std::chrono_literals;

// The typing call's result is reduced to two values: 0 stays 0, and any other result becomes -1.
short type_key(unsigned key) { return keys::type_key(key, 0, true) == 0 ? 0 : -1; }

// Types the text in pieces of at most keys::kMaxTypedText characters, counted by character and not
// by byte. With a limit of 3, the text "ab", then a two-byte character, then "c" is typed as two
// pieces: "ab" with the double-byte character, then "c".
short type_text(std::string_view text) {
    const std::string whole(text);  // NUL-terminated, for the character-size look-up
    std::size_t start = 0;
    while (start < whole.size()) {
        // Cut only between characters, so a double-byte character is never split.
        std::size_t end = start;
        for (std::size_t count = 0; end < whole.size() && count < keys::kMaxTypedText; ++count) {
            std::size_t size = text::char_size(whole.c_str() + end);
            // A size of 0 from the look-up still moves on by one byte, so the loop always
            // advances.
            end += size ? size : 1;
        }
        // A lead byte near the end can claim more bytes than remain, so the end is held to the
        // text's length.
        end = std::min(end, whole.size());
        // The first piece that fails ends the call, and the pieces typed before it stay typed.
        if (keys::type_literal(std::string_view(whole).substr(start, end - start), true) != 0) return -1;
        start = end;
    }
    return 0;
}

short fetch_screen() { return tqGetScreen() == 0 ? 0 : -1; }

void pause(std::chrono::milliseconds duration) { wait_clock().sleep(duration); }

std::string catalogue_text(int number) {
    // The int number is cast to the catalogue's unsigned type, and a null text from the catalogue
    // becomes an empty string.
    const char *text = catalogue::message_text(static_cast<std::uint32_t>(number));
    return text ? text : "";
}

short wait_for_text_ui() {
    // Polls every 50 ms until tqInMenuUtility reports 1, for at most the configured number of
    // seconds, and reports message 34 with error 1026 when the time runs out.
    WaitPlan plan{.limit = WaitLimit::seconds(master().waits.timeout_seconds),
                  .interval = 50ms,
                  .limit_before_test = false,
                  .on_expiry = [] { report_expiry(34, 1026); }};
    return wait_status(wait_until(plan, [] {
        return tqInMenuUtility() == 1 ? Poll::kMet : Poll::kNotYet;
    }));
}

void wait_for_highlight() {
    // The result is ignored: after 5 seconds the wait simply ends, and callers go on whether a
    // highlight appeared or not.
    WaitPlan plan{.limit = WaitLimit::past_seconds(5), .interval = 50ms, .limit_before_test = false};
    wait_until(plan, [] {
        // A new snapshot is taken on each poll, because an earlier PortalWindow does not follow
        // later changes to the image.
        auto window = PortalWindow::current();
        return window && window->first_highlighted() ? Poll::kMet : Poll::kNotYet;
    });
}

}  // namespace tq::screen::formity
