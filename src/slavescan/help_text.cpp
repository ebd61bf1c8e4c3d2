// The help text and its pause.
#include "slavescan/help_text.h"


#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "slavescan/scan_options.h"

namespace tq::slavescan {
namespace {

// Both arguments always go to snprintf. The default "" for b covers patterns with a single %s,
// where b is ignored. Text past 255 characters is cut.
std::string format(const char *pattern, const char *a, const char *b = "") {
    char line[256];
    std::snprintf(line, sizeof line, pattern, a, b);
    return line;
}

// Works the same way as format, but with two integer arguments for %d patterns.
std::string format_numbers(const char *pattern, int a, int b) {
    char line[256];
    std::snprintf(line, sizeof line, pattern, a, b);
    return line;
}

}  // namespace

std::string help_before_pause(const std::string &program) {
    std::string text = format("\nUsage: %s [Options] \n", program.c_str());
    text += "Options:\n";
    text += format("\t[%s=]Advertised Slave Name\n", "/S");
    text += format("\t[%s=Path[\\Filename]] Path and File name for %s\n", "/P", kDefaultNodeFile);
    text += format("\t[%s=]Slave Type\n", "/T");
    text += format("\t[%s=#] Lock slaves, # = number of slaves\n", "/L");
    text += format("\t[%s] Force lock - lock available slaves\n", "/F");
    text += format("\t[%s[timeout in seconds]] Wait until slaves specified can be locked or\n", "/W");
    text += "\t                         timeout occurs. Default timeout is 60 seconds.\n";
    text += format("\t[%s] Unlock slaves\n", "/U");
    text += format("\t[%s] Display help\n", "/?");
    text += "Defaults:\n";
    text += format("\tSlave Name = %s (Wildcard = %s)\n", kDefaultPattern, "*");
    text += format("\tFilename = %s\n", kDefaultNodeFile);
    // This line shows the default type and the wildcard type side by side.
    text += format_numbers("\tSlave Type = %d (Wildcard = %d)\n", kDefaultType, kWildcardType);
    // The pattern has a single %d, so only the 1 is printed and the 0 goes unused.
    text += format_numbers("\tLock Number = %d\n", 1, 0);
    return text;
}

std::string help_pause_prompt() { return "\n>>> Enter = More  C = Continuous  Esc = Cancel\n"; }

std::string help_notes() {
    std::string text = "Notes:\n";
    text += "\t1. \"[]\" Square brackets mean item is optional.\n";
    text += "\t2. \"=\" The equal sign can be replaced by a dash (\"-\") or a space.\n";
    text += "\t3. The TQWORK environment variable may be used in combination with the\n";
    text += "\t   Path option to specify a path and filename.\n";
    text += "\t4. If no explicit options are given, then arguments must be in order.\n";
    text += "\t   Advertised Slave Name, Filename, Slave Type, etc. \n";
    text += "\t5. When locking and unlocking slaves, information about the slaves is\n";
    text += format("\t   found in the %s file.  Locking slaves creates or appends to\n", kDefaultNodeFile);
    text += "\t   this file, and unlocking slaves removes the file.\n";
    return text;
}

// Stdout is flushed before waiting so that the prompt is visible. Only Esc cancels the notes.
// Enter, C, any other key, or no key at all (no terminal) all lead to the notes being printed.
bool print_help(const std::string &program, const std::function<std::optional<char>()> &read_key) {
    std::fputs(help_before_pause(program).c_str(), stdout);
    std::fputs(help_pause_prompt().c_str(), stdout);
    std::fflush(stdout);
    if (std::optional<char> key = read_key(); key && *key == kEscape) return false;
    std::fputs(help_notes().c_str(), stdout);
    std::fflush(stdout);
    return true;
}

std::optional<char> read_terminal_key() {
    // When either stream is not a terminal, the function returns at once and the help prints
    // without a pause.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return std::nullopt;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
    termios raw = saved;
    // Clearing ICANON and ECHO, with VMIN 1 and VTIME 0, makes read block until a single key
    // arrives, without waiting for Enter and without showing the key.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    char key = 0;
    ssize_t count = read(STDIN_FILENO, &key, 1);
    // The saved settings are restored before the count is checked, so the terminal returns to its
    // earlier mode even when read fails.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (count != 1) return std::nullopt;
    return key;
}

}  // namespace tq::slavescan
