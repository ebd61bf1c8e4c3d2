// Finding a module's file: the directories of LD_LIBRARY_PATH, then the executable's
// directory, then the directory of the client library.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace w32::kernel {

std::vector<std::filesystem::path> module_search_directories();

// The first existing file for `name` in the search directories; a path is returned as given
// when the file exists.
std::optional<std::filesystem::path> find_module_file(std::string_view name);

}  // namespace w32::kernel
