// Where a catalogue file is looked for: the current directory, the language folders named
// by LANGUAGE below the load directory, PATH, the load directory, its first NLS folder, and
// last the installed data folder.
#pragma once

#include <optional>
#include <string>

namespace tq::catalogue {

// Longest path the reader opens; a longer candidate counts as not found.
inline constexpr std::size_t kMaxPath = 255;

// The path of the first candidate that exists. `explanation` receives the LANGUAGE text when
// none of the language folders held the file (the search still goes on).
std::optional<std::string> find_catalogue(const std::string &file_name,
                                          const std::string &load_directory,
                                          std::string &explanation);

}  // namespace tq::catalogue
