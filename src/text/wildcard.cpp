// The wildcard matcher. Text and pattern are walked character by character (double-byte
// aware); the text's column on its line is tracked so that "\n" in line mode can demand
// blanks up to the line's end and jump to the next line. A "*" tries the rest of the pattern
// at every later text position; once a try has run out of text, no later start can match
// either, so every "*" gives up (this keeps hostile patterns from taking exponential time).
#include "text/wildcard.h"

#include <cstring>

#include "text/dbcs.h"
#include "text/text_state.h"

namespace tq::text {
namespace {

struct Matcher {
    int line_width;
    bool line_mode;
    bool still_possible = true;
    int &text_count;
    int &pattern_count;
    const char *forbidden = nullptr;

    const CharConstants &chars() const { return text_state().chars; }

    bool is(const char *p, const CharConstant &c) const {
        return char_size(p) == std::strlen(c.data()) && char_compare(p, c.data()) == 0;
    }

    void wrap(int &column) const {
        if (line_mode && line_width > 0 && column > line_width) column -= line_width;
    }

    static void count(int &counter, int n) { counter += n; }

    short match(const char *text, const char *pattern, int column) {
        while (*pattern && *text) {
            if (is(pattern, chars().tab)) {
                forbidden = pattern;
                return -1;
            }
            const char *after_escape = next_char(pattern);
            if (is(pattern, chars().slash) && *after_escape &&
                (is(after_escape, chars().many_char_wildcard) ||
                 is(after_escape, chars().one_char_wildcard) || is(after_escape, chars().slash))) {
                std::size_t n = char_size(after_escape);
                if (char_size(text) != n || std::memcmp(text, after_escape, n) != 0) return 0;
                pattern = next_char(after_escape);
                text = next_char(text);
                ++column;
                count(pattern_count, 2);
                count(text_count, 1);
            } else if (is(pattern, chars().many_char_wildcard)) {
                return star(text, next_char(pattern), column);
            } else if (char_size(text) == char_size(pattern) &&
                       char_compare_ignore_case(text, pattern) == 0) {
                text = next_char(text);
                pattern = next_char(pattern);
                ++column;
                count(pattern_count, 1);
                count(text_count, 1);
            } else if (is(pattern, chars().one_char_wildcard)) {
                text = next_char(text);
                pattern = next_char(pattern);
                ++column;
                count(pattern_count, 1);
                count(text_count, 1);
            } else if (line_mode && *pattern == '\n') {
                if (!rest_of_line_blank(text, column)) return 0;
                for (int skip = line_width - column; skip > 0 && *text; --skip)
                    text = next_char(text);
                column = 0;
                ++pattern;
            } else {
                return 0;
            }
            wrap(column);
        }
        if (*text) return 0;
        if (*pattern == '\n') ++pattern;
        while (is(pattern, chars().many_char_wildcard)) pattern = next_char(pattern);
        return *pattern ? 0 : 1;
    }

    short star(const char *text, const char *rest, int column) {
        count(pattern_count, 1);
        if (!*rest) return 1;
        while (*text) {
            short result = match(text, rest, column);
            if (result != 0) return result;
            if (!still_possible) return 0;
            text = next_char(text);
            if (++column >= line_width && line_width > 0) column -= line_width;
        }
        still_possible = false;
        return 0;
    }

    bool rest_of_line_blank(const char *text, int column) const {
        for (int c = column; c < line_width && *text; ++c, text = next_char(text)) {
            if (!is(text, chars().space)) return false;
        }
        return true;
    }
};

}  // namespace

WildcardMatch match_wildcards(const char *text, const char *pattern, int line_width,
                              bool line_mode) {
    WildcardMatch found;
    if (!text || !pattern) return found;
    Matcher matcher{line_width, line_mode, true, found.text_count, found.pattern_count};
    short result = matcher.match(text, pattern, 0);
    found.result = result == 1    ? WildcardResult::kMatch
                   : result == -1 ? WildcardResult::kForbidden
                                  : WildcardResult::kNoMatch;
    found.forbidden = matcher.forbidden;
    return found;
}

}  // namespace tq::text
