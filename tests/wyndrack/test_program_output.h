// Reading what a GUI test program left behind (its log and error files) and handing it paths,
// shared by the tests that run such programs on a private desktop.
#pragma once

#include <filesystem>
#include <string>

#include "support/file_text.h"

namespace wrtest {

inline std::string text_of(const std::filesystem::path& file) {
    return tqtest::read_file(file.string());
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The last line of a log (its CR LF end removed).
inline std::string last_line(const std::string& log) {
    std::string text = log;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

// A path handed to a test as a plain word. The library reads any word that begins with "/"
// and one of its option letters as that option ("/check/..." is /c), so absolute paths go
// relative to the working directory the test program inherits.
inline std::string plain_word(const std::filesystem::path& path) {
    return std::filesystem::relative(path, std::filesystem::current_path()).string();
}

}  // namespace wrtest
