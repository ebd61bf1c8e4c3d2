// The wildcard matcher. Text and pattern are walked character by character (double-byte
// aware); the text's column on its line is tracked so that "\n" in line mode can demand
// blanks up to the line's end and jump to the next line. A "*" tries the rest of the pattern
// at every later text position; once a try has run out of text, no later start can match
// either, so every "*" gives up (this keeps hostile patterns from taking exponential time).
#include "text/wildcard.h"

#include <ctype.h>

#include <cstdint>
#include <cstring>

#include "text/dbcs.h"
#include "text/text_state.h"

namespace tq::text {
namespace {

// One character constant as the matcher compares it: its bytes and their number.
struct Constant {
    const char *bytes;
    std::size_t size;
};

Constant constant(const CharConstant &c) {
    return {c.data(), std::strlen(c.data())};
}

// The constants and the lead-byte question are read once per match: a directory scan runs
// the matcher over every entry, so the per-character steps stay small.
struct Matcher {
    int line_width;
    bool line_mode;
    int &text_count;
    int &pattern_count;
    const char *forbidden = nullptr;
    bool still_possible = true;
    bool double_byte = is_double_byte_language();
    // The C library's upper-case table for the current locale: what toupper reads, taken
    // once, so that single-byte letters compare without a call per character.
    const std::int32_t *upper = *__ctype_toupper_loc();
    Constant tab = constant(text_state().chars.tab);
    Constant escape = constant(text_state().chars.slash);
    Constant many = constant(text_state().chars.many_char_wildcard);
    Constant one = constant(text_state().chars.one_char_wildcard);
    Constant space = constant(text_state().chars.space);

    std::size_t size(const char *p) const { return double_byte ? char_size(p) : 1; }
    const char *next(const char *p) const { return p + size(p); }

    bool is(const char *p, const Constant &c) const {
        if (c.size == 1) return p[0] == c.bytes[0] && size(p) == 1;
        return size(p) == c.size && std::memcmp(p, c.bytes, c.size) == 0;
    }

    int upper_of(char c) const { return upper[static_cast<unsigned char>(c)]; }

    // The same character, single-byte letters compared upper-cased.
    bool same_ignoring_case(const char *a, const char *b) const {
        if (!double_byte) return a[0] == b[0] || upper_of(a[0]) == upper_of(b[0]);
        std::size_t n = size(b);
        if (size(a) != n) return false;
        if (n == 2) return a[0] == b[0] && a[1] == b[1];
        return a[0] == b[0] || char_compare_ignore_case(a, b) == 0;
    }

    void wrap(int &column) const {
        if (line_mode && line_width > 0 && column > line_width) column -= line_width;
    }

    short match(const char *text, const char *pattern, int column) {
        while (*pattern && *text) {
            if (is(pattern, tab)) {
                forbidden = pattern;
                return -1;
            }
            const char *after_escape = next(pattern);
            if (is(pattern, escape) && *after_escape &&
                (is(after_escape, many) || is(after_escape, one) || is(after_escape, escape))) {
                std::size_t n = size(after_escape);
                if (size(text) != n || std::memcmp(text, after_escape, n) != 0) return 0;
                pattern = next(after_escape);
                text = next(text);
                ++column;
                pattern_count += 2;
                text_count += 1;
            } else if (is(pattern, many)) {
                return star(text, next(pattern), column);
            } else if (same_ignoring_case(text, pattern) || is(pattern, one)) {
                text = next(text);
                pattern = next(pattern);
                ++column;
                pattern_count += 1;
                text_count += 1;
            } else if (line_mode && *pattern == '\n') {
                if (!rest_of_line_blank(text, column)) return 0;
                for (int skip = line_width - column; skip > 0 && *text; --skip) text = next(text);
                column = 0;
                ++pattern;
            } else {
                return 0;
            }
            wrap(column);
        }
        if (*text) return 0;
        if (*pattern == '\n') ++pattern;
        while (is(pattern, many)) pattern = next(pattern);
        return *pattern ? 0 : 1;
    }

    short star(const char *text, const char *rest, int column) {
        pattern_count += 1;
        if (!*rest) return 1;
        const bool skip = starts_with_plain_byte(rest);
        const int wanted = upper_of(rest[0]);
        while (*text) {
            // A position whose character cannot be the rest's first one fails at once,
            // without touching the counters: step over it here.
            if (!skip || text[0] == rest[0] || upper_of(text[0]) == wanted) {
                short result = match(text, rest, column);
                if (result != 0) return result;
                if (!still_possible) return 0;
            }
            text = next(text);
            if (++column >= line_width && line_width > 0) column -= line_width;
        }
        still_possible = false;
        return 0;
    }

    // Whether the pattern starts with a single-byte character that matches only itself
    // ignoring case: not a wildcard, the escape character, a tab or a line break (which
    // line mode reads otherwise).
    bool starts_with_plain_byte(const char *p) const {
        if (double_byte || *p == '\n') return false;
        return !is(p, tab) && !is(p, escape) && !is(p, many) && !is(p, one);
    }

    bool rest_of_line_blank(const char *text, int column) const {
        for (int c = column; c < line_width && *text; ++c, text = next(text)) {
            if (!is(text, space)) return false;
        }
        return true;
    }
};

}  // namespace

WildcardMatch match_wildcards(const char *text, const char *pattern, int line_width,
                              bool line_mode) {
    WildcardMatch found;
    if (!text || !pattern) return found;
    Matcher matcher{line_width, line_mode, found.text_count, found.pattern_count};
    short result = matcher.match(text, pattern, 0);
    found.result = result == 1    ? WildcardResult::kMatch
                   : result == -1 ? WildcardResult::kForbidden
                                  : WildcardResult::kNoMatch;
    found.forbidden = matcher.forbidden;
    return found;
}

}  // namespace tq::text
