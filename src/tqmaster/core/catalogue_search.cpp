// The catalogue search order. Paths are joined with "/"; the path found is opened as it
// stands (never upper-cased), and a listing of the NLS folder is sorted so the choice is
// the same on every machine.
#include "tqmaster/core/catalogue_search.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tqmaster/core/data_directories.h"

namespace tq::catalogue {
namespace {

// A path longer than kMaxPath fails before stat is called; directories and other non-regular files
// fail as well.
bool is_file(const std::string &path) {
    struct stat st {};
    return path.size() <= kMaxPath && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty directory yields the bare name, resolved against the current directory. Example:
// join("/opt/tq", "NLS") and join("/opt/tq/", "NLS") both give "/opt/tq/NLS".
std::string join(const std::string &directory, const std::string &name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// Empty pieces between separators are kept ("a,,b" gives "a", "", "b"); the callers skip them.
std::vector<std::string> split(const std::string &list, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(list);
    std::string part;
    while (std::getline(stream, part, separator)) parts.push_back(part);
    return parts;
}

std::optional<std::string> in_language_folders(const std::string &file_name,
                                               const std::string &load_directory,
                                               std::string &explanation) {
    const char *languages = std::getenv("LANGUAGE");
    if (!languages) return std::nullopt;
    for (const auto &language : split(languages, ',')) {
        if (language.empty()) continue;
        std::string candidate = join(join(join(load_directory, "NLS"), language), file_name);
        if (is_file(candidate)) return candidate;
    }
    explanation = "The message file " + file_name +
                  " was not found in the directories specified\nby the LANGUAGE environment "
                  "variable.\n";
    return std::nullopt;
}

std::optional<std::string> along_path(const std::string &file_name) {
    const char *path = std::getenv("PATH");
    if (!path) return std::nullopt;
    // PATH entries are tried in order; empty entries are skipped rather than read as the current
    // directory.
    for (const auto &directory : split(path, ':')) {
        if (directory.empty()) continue;
        std::string candidate = join(directory, file_name);
        if (is_file(candidate)) return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> in_first_nls_folder(const std::string &file_name,
                                               const std::string &load_directory) {
    std::error_code error;
    std::filesystem::path nls = join(load_directory, "NLS");
    std::vector<std::string> names;
    // The error_code form means a missing NLS folder just gives no names here instead of throwing.
    for (const auto &entry : std::filesystem::directory_iterator(nls, error))
        names.push_back(entry.path().filename().string());
    if (names.empty()) return std::nullopt;
    // Sorting makes the choice independent of the order the file system lists entries; only the
    // first name is tried, even if a later folder holds the file.
    std::sort(names.begin(), names.end());
    std::string candidate = join(join(nls.string(), names.front()), file_name);
    if (is_file(candidate)) return candidate;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> find_catalogue(const std::string &file_name,
                                          const std::string &load_directory,
                                          std::string &explanation) {
    // The name as given, relative to the current directory, wins over every folder below.
    if (is_file(file_name)) return file_name;
    // The order of these steps decides which copy wins; the explanation may already be set even
    // when a later step then finds the file.
    if (auto found = in_language_folders(file_name, load_directory, explanation)) return found;
    if (auto found = along_path(file_name)) return found;
    if (std::string candidate = join(load_directory, file_name); is_file(candidate))
        return candidate;
    if (auto found = in_first_nls_folder(file_name, load_directory)) return found;
    // Installed programs keep their catalogues in the shared data folder.
    for (const auto &directory : installed_data_directories())
        if (std::string candidate = join(directory, file_name); is_file(candidate))
            return candidate;
    // No candidate anywhere; the explanation holds the LANGUAGE text only when LANGUAGE was set.
    return std::nullopt;
}

}  // namespace tq::catalogue
