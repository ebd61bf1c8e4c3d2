// Directory name keys, and name patterns through the text layer's wildcard matcher.
#include "platform/directory/name_pattern.h"

#include <algorithm>

#include "text/dbcs.h"
#include "text/text_state.h"
#include "text/wildcard.h"

namespace tq::directory {
namespace {

constexpr std::size_t kMaxPatternLength = 127;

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
    // The matcher of every name look-up, so the directory selects exactly the slaves a test
    // program's own list would. Both sides end at their first NUL, as C texts; names and
    // patterns fit the buffers, which keeps a scan over every entry free of allocations.
    name = name.substr(0, name.find('\0'));
    pattern = pattern.substr(0, pattern.find('\0'));
    char text[kMaxNameLength + 1];
    char wanted[kMaxPatternLength + 1];
    if (name.size() > kMaxNameLength || pattern.size() > kMaxPatternLength) {
        return text::match_wildcards(std::string(name).c_str(), std::string(pattern).c_str())
                   .result == text::WildcardResult::kMatch;
    }
    *std::copy(name.begin(), name.end(), text) = '\0';
    *std::copy(pattern.begin(), pattern.end(), wanted) = '\0';
    return text::match_wildcards(text, wanted).result == text::WildcardResult::kMatch;
}

std::string literal_beginning(std::string_view pattern) {
    // Single-byte characters only; the constants are the matcher's own (localisable) ones,
    // and letters fold as the matcher folds them in the C library's "C" character type,
    // which every program here keeps.
    if (text::is_double_byte_language()) return {};
    const auto &chars = text::text_state().chars;
    auto special = [&](char c) {
        for (const auto *constant : {&chars.tab, &chars.slash, &chars.many_char_wildcard,
                                     &chars.one_char_wildcard})
            if (c == (*constant)[0]) return true;
        return false;
    };
    pattern = pattern.substr(0, pattern.find('\0'));
    std::string beginning;
    for (char c : pattern) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || special(c)) break;
        beginning += upper(c);
    }
    return beginning;
}

}  // namespace tq::directory
