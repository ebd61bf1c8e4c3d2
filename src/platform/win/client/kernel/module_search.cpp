// The module search order.
#include "module_search.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "module_names.h"
#include "process_paths.h"

namespace w32::kernel {

// The order of the result is the search order: LD_LIBRARY_PATH entries come first in their listed
// order, then the executable's directory, then the client library's directory.
std::vector<std::filesystem::path> module_search_directories() {
    std::vector<std::filesystem::path> directories;
    if (const char *list = std::getenv("LD_LIBRARY_PATH")) {
        std::string_view rest(list);
        // Splits on ':'; the empty entries left by "::" or by a leading or trailing colon are
        // skipped.
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const auto entry = rest.substr(0, colon);
            if (!entry.empty()) directories.emplace_back(entry);
            // After the last entry no colon is found, so rest becomes empty and the loop ends.
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // When a path cannot be read it comes back empty, and its directory is left out of the list.
    if (auto exe = executable_path(); !exe.empty()) directories.push_back(exe.parent_path());
    if (auto library = own_library_path(); !library.empty())
        directories.push_back(library.parent_path());
    return directories;
}

// The error_code overloads keep is_regular_file from throwing, so an unreadable entry counts as
// absent. A path is checked only as given and is never searched for.
std::optional<std::filesystem::path> find_module_file(std::string_view name) {
    std::error_code error;
    if (is_module_path(name)) {
        const std::filesystem::path path(name);
        if (std::filesystem::is_regular_file(path, error)) return path;
        return std::nullopt;
    }
    const auto candidates = module_file_names(name);
    // Each directory is tried with every candidate before the next directory, so "libwyndrack.so"
    // in an earlier directory wins over "libWYNDRACK.so" in a later one.
    for (const auto &directory : module_search_directories()) {
        for (const auto &candidate : candidates) {
            auto path = directory / candidate;
            if (std::filesystem::is_regular_file(path, error)) return path;
        }
    }
    return std::nullopt;
}

}  // namespace w32::kernel
