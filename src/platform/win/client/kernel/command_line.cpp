// Splitting a command line and finding its program.
#include "command_line.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace w32::kernel {
namespace {

// Only space and tab separate words.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

// Reads one word from `text` at `pos`, leaving `pos` after it.
std::string read_word(std::string_view text, std::size_t &pos) {
    // Quotes toggle quoting and are dropped, and blanks inside them are kept. For `"a b"c d` the
    // word is `a bc`, and pos stops at the blank before d. An unclosed quote runs to the end of
    // the text.
    std::string word;
    bool quoted = false;
    for (; pos < text.size() && (quoted || !is_blank(text[pos])); ++pos) {
        if (text[pos] == '"')
            quoted = !quoted;
        else
            word += text[pos];
    }
    return word;
}

void skip_blanks(std::string_view text, std::size_t &pos) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
}

// The name as given, then, for a name longer than 4 characters ending in ".exe", ".EXE" or ".Exe",
// the name without it. Other casings such as ".eXe" are not stripped. A bare ".exe" is never
// stripped to nothing.
std::vector<std::string> program_names(std::string_view program) {
    std::vector<std::string> names{std::string(program)};
    if (program.size() > 4) {
        const auto extension = program.substr(program.size() - 4);
        if (extension == ".exe" || extension == ".EXE" || extension == ".Exe")
            names.emplace_back(program.substr(0, program.size() - 4));
    }
    return names;
}

// The error_code overload makes a missing file give false instead of throwing. The file must also
// be executable by this process.
bool is_executable_file(const std::filesystem::path &path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

// Leading blanks are skipped. A program that reads as empty, such as all blanks or `""`, gives
// nullopt. For `prog  "a b" c`, `arguments` is `"a b" c` with its quotes, and `words` is {`a b`,
// `c`}.
std::optional<CommandLine> parse_command_line(std::string_view text) {
    std::size_t pos = 0;
    skip_blanks(text, pos);
    CommandLine line;
    line.program = read_word(text, pos);
    if (line.program.empty()) return std::nullopt;
    skip_blanks(text, pos);
    line.arguments = std::string(text.substr(pos));
    // Blanks are skipped after every word, so trailing blanks add no empty word.
    while (pos < text.size()) {
        line.words.push_back(read_word(text, pos));
        skip_blanks(text, pos);
    }
    return line;
}

ProgramLocation locate_program(std::string_view program, std::string_view search_path) {
    std::error_code error;
    // With a '/', each name only has to exist; it need not be executable. The name is returned as
    // given. A directory part that is not an existing directory gives ERROR_PATH_NOT_FOUND.
    if (program.find('/') != std::string_view::npos) {
        for (const auto &name : program_names(program))
            if (std::filesystem::exists(name, error)) return {name, ERROR_SUCCESS};
        const auto directory = std::filesystem::path(program).parent_path();
        if (!directory.empty() && !std::filesystem::is_directory(directory, error))
            return {{}, ERROR_PATH_NOT_FOUND};
        return {{}, ERROR_FILE_NOT_FOUND};
    }
    const auto names = program_names(program);
    // Entries are split at ':', and an empty entry means the current directory. "/bin::/usr/bin"
    // searches /bin, then ., then /usr/bin, trying every name in each directory.
    while (true) {
        const auto colon = search_path.find(':');
        const auto entry = search_path.substr(0, colon);
        const std::filesystem::path directory(entry.empty() ? std::string_view(".") : entry);
        for (const auto &name : names) {
            auto path = directory / name;
            if (is_executable_file(path)) return {path.string(), ERROR_SUCCESS};
        }
        // No colon left means this was the last entry.
        if (colon == std::string_view::npos) break;
        search_path.remove_prefix(colon + 1);
    }
    return {{}, ERROR_FILE_NOT_FOUND};
}

}  // namespace w32::kernel
