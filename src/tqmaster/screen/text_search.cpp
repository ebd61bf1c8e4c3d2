// The contains searches and their exported forms.
#include "tqmaster/screen/text_search.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/wildcard.h"
#include "text/dbcs.h"
#include "text/text_state.h"

namespace tq::screen {
namespace {

// The pattern is built in a work buffer of this size: the leading "*", the text, the
// trailing "*" and the NUL. A longer text is cut to fit.
constexpr std::size_t kPatternBuffer = 10000;

// Whether the text holds the character constant. Without lead bytes every character is one
// byte, so a byte search finds exactly the characters.
bool holds(std::string_view text, const text::CharConstant &constant) {
    std::string_view bytes(constant.data());
    if (bytes.empty()) return false;
    if (!text::is_double_byte_language()) return text.find(bytes) != std::string_view::npos;
    std::string copy(text);
    return text::find_string(copy.c_str(), constant.data()) != nullptr;
}

bool plain(std::string_view text) {
    const auto &chars = text::text_state().chars;
    return text.find('\n') == std::string_view::npos && !holds(text, chars.many_char_wildcard) &&
           !holds(text, chars.one_char_wildcard);
}

bool plain_contains(std::string_view searched, std::string_view text) {
    return ::memmem(searched.data(), searched.size(), text.data(), text.size()) != nullptr;
}

short wildcard_contains(std::string_view searched, int line_width, std::string_view text) {
    std::string many = text::text_state().chars.many_char_wildcard.data();
    std::size_t room = kPatternBuffer - 1 - 2 * many.size();
    std::string pattern = many;
    pattern.append(text.substr(0, room));
    pattern.append(many);
    return text::equivalent_window(searched.data(), pattern.c_str(), line_width, true, nullptr,
                                   nullptr);
}

}  // namespace

short text_contains(std::string_view searched, int line_width, std::string_view text) {
    try {
        // A NUL in the text ends it, as it ends the C string a caller formats.
        text = text.substr(0, text.find('\0'));
        if (plain(text)) return plain_contains(searched, text) ? 1 : 0;
        return wildcard_contains(searched, line_width, text);
    } catch (const std::bad_alloc &) {
        return -1;
    }
}

short screen_contains(std::string_view text) {
    const auto &screen = master().screen;
    // The screen text is one string as long as the image: no NUL inside.
    std::string_view searched =
        screen.text.empty() ? std::string_view("") : std::string_view(screen.text.data(), screen.text.size() - 1);
    return text_contains(searched, screen.columns, text);
}

short window_contains(std::string_view text) {
    const auto &screen = master().screen;
    if (!screen.window_defined) return fail_with(31, 1031);
    return text_contains(tqGetWindowText(), static_cast<int>(screen.window_width), text);
}

bool format_search_text(std::string &out, const char *format, va_list args) {
    try {
        // Formatted into the work buffer, less the room of the two "*" around it.
        std::size_t many = std::strlen(text::text_state().chars.many_char_wildcard.data());
        std::string buffer(kPatternBuffer - 2 * many, '\0');
        if (format) std::vsnprintf(buffer.data(), buffer.size(), format, args);
        out.assign(buffer.c_str());
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

}  // namespace tq::screen

namespace {

using Search = short (*)(std::string_view);

short search_formatted(Search search, const char *format, va_list args) {
    std::string text;
    if (!tq::screen::format_search_text(text, format, args)) return -1;
    return search(text);
}

}  // namespace

#define TQ_FORMATTED_SEARCH(name, search)               \
    short name(const char *format, ...) {               \
        tq::LibraryCall call;                           \
        va_list args;                                   \
        va_start(args, format);                         \
        short found = search_formatted(search, format, args); \
        va_end(args);                                   \
        return found;                                   \
    }

extern "C" {

TQ_FORMATTED_SEARCH(tqWindowContainsString, tq::screen::window_contains)
TQ_FORMATTED_SEARCH(tqWindowContainsPhrase, tq::screen::window_contains)
TQ_FORMATTED_SEARCH(tqScreenContainsString, tq::screen::screen_contains)
TQ_FORMATTED_SEARCH(tqScreenContainsPhrase, tq::screen::screen_contains)
TQ_FORMATTED_SEARCH(ScreenContainsString, tq::screen::screen_contains)
TQ_FORMATTED_SEARCH(ScreenContainsPhrase, tq::screen::screen_contains)

}  // extern "C"

#undef TQ_FORMATTED_SEARCH
