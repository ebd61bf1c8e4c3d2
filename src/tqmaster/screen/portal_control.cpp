// Leaving portals and utilities (Escape, abort, the confirmation answers) and typing into a
// selected portal.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/screen/portal_classes.h"
#include "tqmaster/screen/portal_keys.h"
#include "tqmaster/screen/portal_queries.h"
#include "tqmaster/screen/portal_select.h"
#include "tqmaster/screen/text_search.h"

namespace tq::screen::formity {
namespace {

// Only this many leading characters of catalogue text 128 are looked for in the window.
constexpr std::size_t kAbortWord = 29;
// vsnprintf cuts formatted text at 9,999 characters and keeps the buffer NUL-terminated.
constexpr std::size_t kMenuTypeBuffer = 10000;
constexpr unsigned kLeaveUtilityKey = KEY_ALT_F10;
constexpr unsigned kInterruptKey = 3;  // Ctrl+C

// A copy of the screen text, compared before and after a key to see whether anything changed.
std::string screen_text() {
    const auto &text = master().screen.text;
    return std::string(text.begin(), text.end());
}

// An empty word never counts as shown, and only a result of exactly 1 does.
bool window_shows(const std::string &word) { return !word.empty() && window_contains(word) == 1; }

// The confirmation portal of the text UI: it offers both answer words.
bool shows_answers() {
    const auto &startup = master().startup;
    return window_shows(startup.affirmative_word) && window_shows(startup.negative_word);
}

short answer_yes() { return type_text(master().startup.affirmative_word + "\n"); }

// Escape, and a second one when the first changed nothing on the screen.
short escape_once(bool look_again) {
    // If the first Escape seems to change nothing, look_again fetches a fresh screen before
    // deciding. A second Escape follows only if the screen is still the same.
    std::string before = screen_text();
    if (type_key(KEY_ESC) != 0) return -1;
    if (screen_text() == before && look_again && fetch_screen() != 0) return -1;
    if (screen_text() == before && type_key(KEY_ESC) != 0) return -1;
    return 0;
}

short escape_portal(const char *portal) {
    if (select_portal(portal) != 0 || escape_once(true) != 0) return -1;
    // Only inside the menu utility can a confirmation menu follow, and it is answered yes.
    if (tqInMenuUtility() != 1) return 0;
    auto window = PortalWindow::current();
    if (window && is_menu(*window) && shows_answers()) return answer_yes();
    return 0;
}

short abort_portal(const char *portal) {
    if (select_portal(portal) != 0 || escape_once(false) != 0) return -1;
    if (tqInMenuUtility() != 1) return 0;
    std::string abort_word = catalogue_text(128).substr(0, kAbortWord);
    // The abort question is answered yes. A confirmation still showing inside the utility gets
    // catalogue text 129.
    if (window_shows(abort_word) && shows_answers() && answer_yes() != 0) return -1;
    if (tqInMenuUtility() == 1 && shows_answers())
        return type_text(catalogue_text(129) + "\n");
    return 0;
}

short escape_menu_utility(const char *portal) {
    if (select_portal(portal) != 0) return -1;
    // The loop stops when a pass does not shrink the portal stack, so an Escape that closes
    // nothing cannot loop forever.
    while (tqInMenuUtility() == 1) {
        std::size_t portals = master().formity.stack.entries.size();
        if (escape_portal(nullptr) != 0) return -1;
        if (master().formity.stack.entries.size() >= portals) break;
    }
    return 0;
}

short abort_utility() {
    // Inside the menu utility, Alt+F10 is typed and the affirmative word is answered. Elsewhere,
    // Ctrl+C is typed, catalogue question 126 gets answer 26, and a final Enter follows.
    if (tqInMenuUtility() == 1) {
        if (type_key(kLeaveUtilityKey) != 0) return -1;
        return window_shows(master().startup.affirmative_word) ? answer_yes() : 0;
    }
    if (type_key(kInterruptKey) != 0) return -1;
    std::string question = catalogue_text(126);
    if (!question.empty() && screen_contains(question) == 1 && type_text(catalogue_text(26) + "\n") != 0)
        return -1;
    return type_key(KEY_ENTER);
}

short menu_type(const char *portal, const char *format, va_list args) {
    if (select_portal(portal) != 0) return -1;
    std::vector<char> buffer(kMenuTypeBuffer, '\0');
    // A null format types an empty text.
    if (format) std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return type_text(buffer.data());
}

}  // namespace
}  // namespace tq::screen::formity

using namespace tq::screen::formity;

extern "C" {

short tqEscapePortal(const char *portal) {
    tq::LibraryCall call;
    return escape_portal(portal);
}

short tqAbortPortal(const char *portal) {
    tq::LibraryCall call;
    return abort_portal(portal);
}

short tqEscapeMenuUtility(const char *portal) {
    tq::LibraryCall call;
    return escape_menu_utility(portal);
}

short tqAbortUtility(void) {
    tq::LibraryCall call;
    return abort_utility();
}

short tqMenuTypeInt(const char *portal, unsigned int key) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    return tqTypeInt(key);
}

short tqMenuShiftTypeInt(const char *portal, unsigned short shift, unsigned int key) {
    tq::LibraryCall call;
    if (select_portal(portal) != 0) return -1;
    return tqShiftTypeInt(shift, key);
}

// The argument list starts after `format` and is ended before the result is returned.
#define TQ_MENU_TYPE_CALL(name)                                  \
    short name(const char *portal, const char *format, ...) {    \
        tq::LibraryCall call;                                    \
        va_list args;                                            \
        va_start(args, format);                                  \
        short result = menu_type(portal, format, args);          \
        va_end(args);                                            \
        return result;                                           \
    }

TQ_MENU_TYPE_CALL(tqMenuType)
TQ_MENU_TYPE_CALL(WindowType)
#undef TQ_MENU_TYPE_CALL

}  // extern "C"
