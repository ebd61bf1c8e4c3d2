// A WinExec command line: the program word, the rest as typed, and where the program is.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace w32::kernel {

struct CommandLine {
    std::string program;             // the first word; "..." may hold blanks
    std::string arguments;           // the text after the blanks that follow the program
    std::vector<std::string> words;  // the arguments split at blanks, "..." kept together
};

// Nothing when the line holds no program.
std::optional<CommandLine> parse_command_line(std::string_view text);

struct ProgramLocation {
    std::string path;             // empty when not found
    DWORD error = ERROR_SUCCESS;  // ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND
};

// A program with a '/' is taken as is; otherwise it is searched in `search_path` (a PATH
// value). "x.exe" also finds "x".
ProgramLocation locate_program(std::string_view program, std::string_view search_path);

}  // namespace w32::kernel
