// The wildcard matcher of every name look-up and text search: "*" (any run), "?" (one
// character), the escape character before either (or itself) for the literal character,
// and, in line mode, "\n" for "the rest of this line is blank, go on at the next line". The
// characters are the localisable constants; text and pattern are walked character by
// character (double-byte aware) and letters compare ignoring case. A tab in the pattern is
// forbidden: the caller says so.
#pragma once

namespace tq::text {

enum class WildcardResult { kNoMatch, kMatch, kForbidden };

struct WildcardMatch {
    WildcardResult result = WildcardResult::kNoMatch;
    const char *forbidden = nullptr;  // the rest of the pattern from the tab, for kForbidden
    int text_count = 0;               // characters consumed on each side
    int pattern_count = 0;
};

// Matches the pattern against the whole text. line_width is the width of the text's lines
// (0: one line); line_mode makes "\n" in the pattern a line break.
WildcardMatch match_wildcards(const char *text, const char *pattern, int line_width = 0,
                              bool line_mode = false);

}  // namespace tq::text
