// Finding and reading keyboard files.
#include "tqmaster/core/keyboard_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "tqmaster/core/data_directories.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"

namespace tq::keys {
namespace {

// Uses stat, so a link to a regular file counts, while a directory or device with the wanted name
// does not; the search then moves on to the next directory.
bool is_file(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An empty directory gives the bare name, which is opened relative to the current directory; a
// trailing slash is not doubled, so "/opt/" and "/opt" both give "/opt/name".
std::string join(const std::string &directory, const std::string &name) {
    if (directory.empty()) return name;
    return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The order sets precedence: "" (the current directory) first, then each PATH entry, then the load
// directory, then the installed folders; empty PATH entries such as the middle of "a::b" are
// dropped.
std::vector<std::string> search_directories() {
    std::vector<std::string> directories{""};
    if (const char *path = std::getenv("PATH")) {
        std::stringstream list(path);
        for (std::string directory; std::getline(list, directory, ':');)
            if (!directory.empty()) directories.push_back(directory);
    }
    // The load directory is added only once MyLoadDirectory has run and left it non-empty.
    const auto &startup = master().startup;
    if (startup.load_directory_set && !startup.load_directory.empty())
        directories.push_back(startup.load_directory);
    for (auto &directory : installed_data_directories()) directories.push_back(directory);
    return directories;
}

}  // namespace

bool is_bare_file_name(std::string_view name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

// The first regular file in search order wins; a name that is not bare returns nothing before any
// directory is probed.
std::optional<std::string> find_keyboard_file(const std::string &name) {
    if (!is_bare_file_name(name)) return std::nullopt;
    for (const auto &directory : search_directories())
        if (std::string candidate = join(directory, name); is_file(candidate)) return candidate;
    return std::nullopt;
}

// Exactly 2800 bytes are read: a longer file loads with its extra bytes ignored, and a file that
// is found but cannot be opened counts as not found.
KeyboardLoad load_keyboard_file(const std::string &name, std::vector<std::uint8_t> &table) {
    auto path = find_keyboard_file(name);
    if (!path) return KeyboardLoad::kNotFound;
    UniqueFile file(std::fopen(path->c_str(), "rb"));
    if (!file) return KeyboardLoad::kNotFound;
    std::vector<std::uint8_t> bytes(kKeyboardTableSize);
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return KeyboardLoad::kTooShort;
    // The table is replaced only here, after a full read, so a failed load leaves the previous
    // table in use.
    table = std::move(bytes);
    return KeyboardLoad::kLoaded;
}

short report_keyboard_failure(KeyboardLoad failure, const std::string &name) {
    // Every failure other than a short file, including a file that would not open, is reported as
    // not found.
    if (failure == KeyboardLoad::kTooShort) return fail_with(117, 1014, {name.c_str()});
    return fail_with(6, 1013, {name.c_str()});
}

}  // namespace tq::keys
