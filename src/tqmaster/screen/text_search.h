// The "contains" search of the screen and of the defined window. A text without wildcards
// or line breaks is found as a byte-wise, case-sensitive substring; any other is wrapped
// in "*" and matched with the wildcard matcher in line mode, ignoring case.
#pragma once

#include <cstdarg>
#include <string_view>

namespace tq::screen {

// 1 when `searched` (lines of `line_width` cells, NUL after its end) contains `text`, 0
// when not, -1 for a forbidden pattern (after its failure) or when memory runs out.
short text_contains(std::string_view searched, int line_width, std::string_view text);

// The same on the screen text, and on the defined window (message 31, error 1031 when no
// window is defined).
short screen_contains(std::string_view text);
short window_contains(std::string_view text);

// The text a caller's format and arguments produce, for the searches.
bool format_search_text(std::string &out, const char *format, va_list args);

}  // namespace tq::screen
