// Directory names and the patterns that select them: names are kept upper-case and cut to
// 47 characters; patterns follow the rules of every name look-up (text/wildcard.h): "*" any
// run, "?" one character, the escape character "/" before either (or itself) for the
// character alone, letters ignoring case; a pattern with a tab matches nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tq::directory {

inline constexpr std::size_t kMaxNameLength = 47;

// The name as the directory keys it: up to the first NUL, at most 47 characters, ASCII
// letters upper-cased. nullopt for an empty name or one with control characters.
std::optional<std::string> directory_name(std::string_view raw);

bool name_matches(std::string_view pattern, std::string_view name);

// The beginning every name that `pattern` matches starts with, as the directory keys names
// (upper-case): the pattern's characters up to its first wildcard, escape character or
// anything but printable ASCII. Empty when nothing is known of the names.
std::string literal_beginning(std::string_view pattern);

}  // namespace tq::directory
