// Keystrokes, screen fetches and waits for the portal operations.
#include "tqmaster/screen/portal_keys.h"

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

short type_key(unsigned key) { return keys::type_key(key, 0, true) == 0 ? 0 : -1; }

short type_text(std::string_view text) {
    while (!text.empty()) {
        // Cut only between characters, so a double-byte character is never split.
        std::size_t piece = 0, count = 0;
        std::string buffer(text);
        const char *p = buffer.c_str();
        while (piece < buffer.size() && count < keys::kMaxTypedText) {
            std::size_t size = text::char_size(p + piece);
            piece += size ? size : 1;
            ++count;
        }
        piece = std::min(piece, text.size());
        if (keys::type_literal(text.substr(0, piece), true) != 0) return -1;
        text.remove_prefix(piece);
    }
    return 0;
}

short fetch_screen() { return tqGetScreen() == 0 ? 0 : -1; }

void pause(std::chrono::milliseconds duration) { wait_clock().sleep(duration); }

std::string catalogue_text(int number) {
    const char *text = catalogue::message_text(static_cast<std::uint32_t>(number));
    return text ? text : "";
}

short wait_for_text_ui() {
    WaitPlan plan{.limit = WaitLimit::seconds(master().waits.timeout_seconds),
                  .interval = 50ms,
                  .limit_before_test = false,
                  .on_expiry = [] { report_expiry(34, 1026); }};
    return wait_status(wait_until(plan, [] {
        return tqInMenuUtility() == 1 ? Poll::kMet : Poll::kNotYet;
    }));
}

void wait_for_highlight() {
    WaitPlan plan{.limit = WaitLimit::past_seconds(5), .interval = 50ms, .limit_before_test = false};
    wait_until(plan, [] {
        auto window = PortalWindow::current();
        return window && window->first_highlighted() ? Poll::kMet : Poll::kNotYet;
    });
}

}  // namespace tq::screen::formity
