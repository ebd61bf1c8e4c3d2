// EquivalentWindow inside the library: the wildcard matcher of every name look-up and screen
// search (text/wildcard.h), with the failure report for a forbidden pattern.
#pragma once

namespace tq::text {

// 1 when the pattern matches the whole text, 0 when not, -1 for a pattern with a tab (after
// its message). The counters, when given, receive the characters consumed on each side.
short equivalent_window(const char *text, const char *pattern, int line_width, bool line_mode,
                        int *text_count, int *pattern_count);

}  // namespace tq::text
