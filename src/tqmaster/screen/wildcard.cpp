// EquivalentWindow: the text layer's wildcard matcher, with the library's failure report for
// a pattern it forbids.
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/screen/wildcard.h"

#include "tqmaster.h"
#include "tqmaster/core/reporting.h"
#include "text/wildcard.h"

namespace tq::text {

short equivalent_window(const char *text, const char *pattern, int line_width, bool line_mode,
                        int *text_count, int *pattern_count) {
    // The counters are written before the result is looked at, so a caller gets the consumed
    // counts on a match, a mismatch and a forbidden pattern alike.
    WildcardMatch found = match_wildcards(text, pattern, line_width, line_mode);
    if (text_count) *text_count = found.text_count;
    if (pattern_count) *pattern_count = found.pattern_count;
    switch (found.result) {
        case WildcardResult::kMatch:
            return 1;
        case WildcardResult::kNoMatch:
            return 0;
        case WildcardResult::kForbidden:
            break;
    }
    // Only a forbidden pattern reaches this line. The offending character goes in as the message
    // argument, and the call's result is returned.
    return fail_with(355, 1032, {found.forbidden});
}

}  // namespace tq::text

// The library call guard is held for the whole match. Any non-zero line_mode counts as line mode.
extern "C" short EquivalentWindow(const char *text, const char *pattern, short line_width,
                                  short line_mode, int *text_count, int *pattern_count) {
    tq::LibraryCall call;
    return tq::text::equivalent_window(text, pattern, line_width, line_mode != 0, text_count,
                                       pattern_count);
}
