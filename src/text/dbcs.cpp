// Double-byte aware string helpers over the current lead-byte table. A character is two
// bytes when it starts with a lead byte and the next byte is not the terminator: a lead
// byte right before the NUL counts as one byte, so no scan ever steps over the end.
#include "text/dbcs.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "text/text_state.h"

namespace tq::text {

void clear_lead_bytes() { text_state().lead_bytes = {}; }

void set_lead_bytes_for_slave(int slave_type, std::string_view machine_type) {
    clear_lead_bytes();
    if (slave_type == 2 && machine_type != "IBM") {
        text_state().lead_bytes[0] = {0x81, 0x9F};
        text_state().lead_bytes[1] = {0xE0, 0xFC};
    }
}

bool is_lead_byte(unsigned char b) {
    for (const auto &range : text_state().lead_bytes) {
        if (range.low == 0) break;
        if (b >= range.low && b <= range.high) return true;
    }
    return false;
}

bool is_double_byte_language() { return text_state().lead_bytes[0].low != 0; }

std::size_t char_size(const char *p) {
    if (!p) return 1;
    return is_lead_byte(static_cast<unsigned char>(p[0])) && p[1] != '\0' ? 2 : 1;
}

const char *next_char(const char *p) { return p + char_size(p); }

const char *prev_char(const char *start, const char *p) {
    if (!start || !p || p < start) return nullptr;
    if (p == start) return p;
    if (!is_double_byte_language()) return p - 1;
    // Step back over lead bytes to a byte that can only end a character, then walk forward.
    const char *q = p - 1;
    while (q > start && is_lead_byte(static_cast<unsigned char>(q[-1]))) --q;
    // The byte before q is not a lead byte, so it ends a character and one starts at q.
    const char *c = q;
    const char *previous = c;
    while (c < p) {
        previous = c;
        c = next_char(c);
    }
    return previous;
}

const char *last_char(const char *s) {
    if (!s || !*s) return s;
    const char *c = s;
    const char *last = s;
    while (*c) {
        last = c;
        c = next_char(c);
    }
    return last;
}

unsigned int char_value(const char *p) {
    auto b0 = static_cast<unsigned char>(p[0]);
    if (char_size(p) == 1) return b0;
    return b0 | (static_cast<unsigned char>(p[1]) << 8);
}

unsigned int char_upper(const char *p) {
    if (char_size(p) == 2) return char_value(p);
    return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(p[0])));
}

int char_compare(const char *a, const char *b) {
    return std::memcmp(a, b, char_size(b)) == 0 ? 0 : 1;
}

int char_compare_ignore_case(const char *a, const char *b) {
    if (char_size(b) == 2) return char_compare(a, b);
    if (char_size(a) == 2) return 1;
    return char_upper(a) == char_upper(b) ? 0 : 1;
}

std::size_t assign_char(char *destination, const char *source) {
    std::size_t n = char_size(source);
    std::memcpy(destination, source, n);
    destination[n] = '\0';
    return n;
}

namespace {

// Matches pattern at text character by character; both sides walk by their own sizes.
bool matches_at(const char *text, const char *pattern, bool ignore_case) {
    while (*pattern) {
        if (!*text) return false;
        int differs = ignore_case ? char_compare_ignore_case(text, pattern)
                                  : char_compare(text, pattern);
        if (differs || char_size(text) != char_size(pattern)) return false;
        text = next_char(text);
        pattern = next_char(pattern);
    }
    return true;
}

const char *search(const char *text, const char *pattern, bool ignore_case) {
    if (!text || !pattern) return nullptr;
    for (const char *t = text; *t; t = next_char(t)) {
        if (matches_at(t, pattern, ignore_case)) return t;
    }
    return *pattern ? nullptr : text;
}

}  // namespace

const char *find_string(const char *text, const char *pattern) {
    return search(text, pattern, false);
}

const char *find_string_ignore_case(const char *text, const char *pattern) {
    return search(text, pattern, true);
}

const char *find_byte(const char *text, char byte) {
    if (!text) return nullptr;
    for (const char *t = text; *t; t = next_char(t)) {
        if (*t == byte) return t;
    }
    return nullptr;
}

int compare_ignore_case(const char *a, const char *b) {
    std::vector<char> ua(a, a + std::strlen(a) + 1);
    std::vector<char> ub(b, b + std::strlen(b) + 1);
    upper_in_place(ua.data());
    upper_in_place(ub.data());
    return std::strcmp(ua.data(), ub.data());
}

bool starts_with_keyword(const char *s, const char *keyword) {
    if (!s || !keyword || !*keyword) return false;
    while (*keyword) {
        if (!*s || char_size(s) != char_size(keyword) || char_compare_ignore_case(s, keyword))
            return false;
        s = next_char(s);
        keyword = next_char(keyword);
    }
    return true;
}

void upper_in_place(char *s) {
    for (char *c = s; *c; c += char_size(c)) {
        if (char_size(c) == 1) *c = static_cast<char>(char_upper(c));
    }
}

bool is_lower(const char *p) { return char_upper(p) != char_value(p); }

bool is_separator(const char *p) {
    const char *set = text_state().chars.separators.data();
    for (const char *s = set; *s; s = next_char(s)) {
        if (char_size(s) == char_size(p) && char_compare(p, s) == 0) return true;
    }
    return false;
}

void copy_bounded(char *destination, const char *source, std::size_t size) {
    if (!destination || size == 0) return;
    std::memset(destination, 0, size);
    if (source) std::strncpy(destination, source, size - 1);
}

char *strip_trailing_spaces(char *s) {
    if (!s) return s;
    const char *space = text_state().chars.space.data();
    char *end = s;  // one past the last non-space character
    for (char *c = s; *c; c += char_size(c)) {
        if (char_size(c) != std::strlen(space) || char_compare(c, space) != 0)
            end = c + char_size(c);
    }
    *end = '\0';
    return s;
}

}  // namespace tq::text
