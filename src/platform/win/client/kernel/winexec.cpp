// WinExec: starts a program as a separate process on the same desktop. The program finds
// the rest of the command line in W32_CMDLINE and the show command in W32_SHOWCMD; it
// inherits W32_DESKTOP with the rest of the environment.
#include <errno.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_line.h"
#include "detached_spawn.h"

extern char **environ;

namespace {

// What WinExec returns for a program that started.
constexpr UINT kStarted = 33;
constexpr char kDefaultSearchPath[] = "/usr/local/bin:/usr/bin:/bin";

std::vector<std::string> child_environment(const std::string &arguments, UINT show_command) {
    std::vector<std::string> variables;
    for (char **entry = environ; entry && *entry; ++entry) {
        if (std::strncmp(*entry, "W32_CMDLINE=", 12) == 0 ||
            std::strncmp(*entry, "W32_SHOWCMD=", 12) == 0)
            continue;
        variables.emplace_back(*entry);
    }
    variables.push_back("W32_CMDLINE=" + arguments);
    variables.push_back("W32_SHOWCMD=" + std::to_string(show_command));
    return variables;
}

std::vector<char *> pointers_to(std::vector<std::string> &texts) {
    std::vector<char *> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto &text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

UINT exec_error_code(int error) {
    switch (error) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case ENOEXEC:
        case EACCES:
        case EPERM:
        case EISDIR:
        case ELIBBAD:
        case ETXTBSY:
            return ERROR_BAD_FORMAT;
        default:
            return 0;  // out of resources
    }
}

UINT fail(UINT code) {
    SetLastError(code);
    return code;
}

}  // namespace

UINT WinExec(LPCSTR cmd_line, UINT cmd_show) {
    const auto line = w32::kernel::parse_command_line(cmd_line ? cmd_line : "");
    if (!line) return fail(ERROR_FILE_NOT_FOUND);
    const char *search_path = std::getenv("PATH");
    const auto program =
        w32::kernel::locate_program(line->program, search_path ? search_path : kDefaultSearchPath);
    if (program.path.empty()) return fail(program.error);

    std::vector<std::string> arguments{line->program};
    arguments.insert(arguments.end(), line->words.begin(), line->words.end());
    std::vector<std::string> environment = child_environment(line->arguments, cmd_show);
    auto argv = pointers_to(arguments);
    auto envp = pointers_to(environment);
    const int error = w32::kernel::spawn_detached(program.path.c_str(), argv.data(), envp.data());
    if (error != 0) return fail(exec_error_code(error));
    return kStarted;
}
