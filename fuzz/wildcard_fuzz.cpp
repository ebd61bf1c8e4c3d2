// The wildcard matcher, fed any text and pattern, with or without line mode and lead bytes.
// Input: a flag byte (bit 0 line mode, bit 1 double-byte lead bytes 0x81-0x9F), a line
// width byte, then the text and the pattern split at the first NUL. Without line mode and
// lead bytes, the result is checked against a plain table-driven matcher of the same rules
// (any run for "*" without backtracking limits), so the matcher's early give-up never
// changes an answer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "text/dbcs.h"
#include "text/text_state.h"
#include "text/wildcard.h"

namespace {

using tq::text::WildcardResult;

constexpr std::size_t kCheckedText = 256;
constexpr std::size_t kCheckedPattern = 64;

bool same_char(char text, char pattern) {
    const char t[2] = {text, '\0'};
    const char p[2] = {pattern, '\0'};
    return tq::text::char_compare_ignore_case(t, p) == 0;
}

bool special(char c) { return c == '*' || c == '?' || c == '/'; }

// Single-byte reference: memo[i][j] = does pattern[j..] match text[i..].
class Reference {
  public:
    Reference(const std::string &text, const std::string &pattern)
        : t_(text), p_(pattern), memo_((t_.size() + 1) * (p_.size() + 1), -1) {}

    bool match(std::size_t i, std::size_t j) {
        signed char &m = memo_[i * (p_.size() + 1) + j];
        if (m < 0) m = compute(i, j) ? 1 : 0;
        return m == 1;
    }

  private:
    bool compute(std::size_t i, std::size_t j) {
        if (j == p_.size() || i == t_.size()) {
            if (i < t_.size()) return false;
            if (j < p_.size() && p_[j] == '\n') ++j;
            while (j < p_.size() && p_[j] == '*') ++j;
            return j == p_.size();
        }
        char c = p_[j];
        if (c == '/' && j + 1 < p_.size() && special(p_[j + 1]))
            return t_[i] == p_[j + 1] && match(i + 1, j + 2);
        if (c == '*') {
            if (j + 1 == p_.size()) return true;
            for (std::size_t k = i; k < t_.size(); ++k)
                if (match(k, j + 1)) return true;
            return false;
        }
        if (same_char(t_[i], c) || c == '?') return match(i + 1, j + 1);
        return false;
    }

    const std::string &t_;
    const std::string &p_;
    std::vector<signed char> memo_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) return 0;
    const bool line_mode = data[0] & 1;
    const bool double_byte = data[0] & 2;
    const int line_width = data[1];
    std::string rest(reinterpret_cast<const char *>(data + 2), size - 2);
    std::size_t split = rest.find('\0');
    std::string text = rest.substr(0, split);
    std::string pattern = split == std::string::npos ? std::string() : rest.substr(split + 1);
    pattern = pattern.substr(0, pattern.find('\0'));

    auto &lead_bytes = tq::text::text_state().lead_bytes;
    lead_bytes = {};
    if (double_byte) lead_bytes[0] = {0x81, 0x9F};

    auto found = tq::text::match_wildcards(text.c_str(), pattern.c_str(), line_width, line_mode);
    bool has_tab = pattern.find('\t') != std::string::npos;
    if (found.result == WildcardResult::kForbidden) {
        if (!found.forbidden || !has_tab || *found.forbidden != '\t' ||
            found.forbidden < pattern.c_str() ||
            found.forbidden >= pattern.c_str() + pattern.size()) {
            std::fprintf(stderr, "forbidden without pointing at a tab of the pattern\n");
            std::abort();
        }
    }
    if (found.text_count < 0 || found.pattern_count < 0) {
        std::fprintf(stderr, "negative counter\n");
        std::abort();
    }
    if (line_mode || double_byte || has_tab || text.size() > kCheckedText ||
        pattern.size() > kCheckedPattern)
        return 0;
    Reference reference(text, pattern);
    bool expected = reference.match(0, 0);
    if (expected != (found.result == WildcardResult::kMatch)) {
        std::fprintf(stderr, "text \"%s\" pattern \"%s\": matcher %d, reference %d\n",
                     text.c_str(), pattern.c_str(), static_cast<int>(found.result), expected);
        std::abort();
    }
    return 0;
}
