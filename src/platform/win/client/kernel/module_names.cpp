// Module names to shared-library file names.
#include "module_names.h"

#include <algorithm>

#include "latin1_case.h"

namespace w32::kernel {
namespace {

// Compares only the last suffix.size() characters, folding both sides with latin1_lower, so
// "X.DLL" and "x.dll" both match ".dll"; a text shorter than the suffix never matches.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const auto tail = text.substr(text.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        return latin1_lower(static_cast<unsigned char>(a)) ==
               latin1_lower(static_cast<unsigned char>(b));
    });
}

// A plain, case-sensitive substring test: "libz.so" and "libz.so.1" count as library file names
// already, while "libz.SO" does not.
bool is_shared_library_name(std::string_view name) {
    return name.ends_with(".so") || name.find(".so.") != std::string_view::npos;
}

}  // namespace

bool is_module_path(std::string_view name) {
    return name.find('/') != std::string_view::npos;
}

std::string_view file_name_part(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Example: "WYNDRACK.DLL" loses ".DLL" to leave the stem "WYNDRACK", giving "libWYNDRACK.so" and
// then "libwyndrack.so"; "x." drops its dot and gives only "libx.so".
std::vector<std::string> module_file_names(std::string_view name) {
    if (name.empty()) return {};
    if (is_module_path(name) || is_shared_library_name(name)) return {std::string(name)};
    std::string_view stem = name;
    if (ends_with_ignoring_case(stem, ".dll")) stem.remove_suffix(4);
    if (stem.ends_with('.')) stem.remove_suffix(1);  // "x." names a file without extension
    // "." and ".dll" leave an empty stem and so give no candidates at all.
    if (stem.empty()) return {};
    std::vector<std::string> names{"lib" + std::string(stem) + ".so"};
    std::string lower(stem);
    for (char &c : lower) c = static_cast<char>(latin1_lower(static_cast<unsigned char>(c)));
    // The lower-case form is added only when it differs, so an all-lower-case stem yields a single
    // candidate rather than a duplicate.
    if (lower != stem) names.push_back("lib" + lower + ".so");
    return names;
}

}  // namespace w32::kernel
