/*
 * Turns the expected text into a regular expression: each regex special character is escaped, and
 * each "<TIME>" becomes one or more non-newline characters. The whole actual text must then match.
 */
#include "support/log_match.h"

#include <regex>

namespace tqtest {

bool log_matches(const std::string &actual, const std::string &expected) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string pattern;
    const std::string marker = "<TIME>";
    for (std::size_t i = 0; i < expected.size();) {
        if (expected.compare(i, marker.size(), marker) == 0) {
            pattern += "[^\n]+";
            i += marker.size();
            continue;
        }
        if (special.find(expected[i]) != std::string::npos) pattern += '\\';
        pattern += expected[i++];
    }
    return std::regex_match(actual, std::regex(pattern));
}

}  // namespace tqtest
