// Directory name keys and wildcard matching.
#include "platform/directory/name_pattern.h"

#include <algorithm>

namespace tq::directory {
namespace {

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_control(char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::optional<std::string> directory_name(std::string_view raw) {
    raw = raw.substr(0, std::min(raw.find('\0'), kMaxNameLength));
    if (raw.empty() || std::any_of(raw.begin(), raw.end(), is_control)) return std::nullopt;
    std::string name(raw);
    std::transform(name.begin(), name.end(), name.begin(), upper);
    return name;
}

bool name_matches(std::string_view pattern, std::string_view name) {
    // Greedy walk with one back-track point at the last "*": linear in practice, never
    // exponential whatever the pattern.
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, star_name = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            star_name = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace tq::directory
