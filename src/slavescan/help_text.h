// The slave scan utility's help: the options and defaults, a pause, then the notes.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tq::slavescan {

inline constexpr char kEscape = 0x1B;

// The part before the pause, the pause prompt, and the notes after it.
std::string help_before_pause(const std::string &program);
std::string help_pause_prompt();
std::string help_notes();

// Prints the help on standard output. `read_key` gives one key press, or nothing when there
// is no terminal to wait on. Returns false when the reader cancelled with Esc (the notes are
// then not printed).
bool print_help(const std::string &program, const std::function<std::optional<char>()> &read_key);

// One key from the terminal, without echo, when standard input and output are both a
// terminal; nothing otherwise (no pause in a pipe, a CI job or a test).
std::optional<char> read_terminal_key();

}  // namespace tq::slavescan
