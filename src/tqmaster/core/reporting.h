// The library's own output: numbered messages formatted from the catalogue, the error line
// and the start and end lines, on the log and error outputs.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "text/message_arg.h"

namespace tq {

std::FILE *log_output();    // the log file, or standard output
std::FILE *error_output();  // the error file, or standard error

// Message `number` of the master catalogue (or the utility catalogue for 0x8000 + n)
// formatted with `args`.
std::string message(int number, MessageArgs args = {});

// Writes a line of the library's own to the log: a newline first when the log is standard
// output, then the text, then a flush.
void log_library_text(const std::string &text);

// The error line of a numbered message (nothing in error mode 3); a `detail` follows the
// message's text in parentheses.
void log_error_message(bool screen_flag, int number, MessageArgs args,
                       std::string_view detail = {});

// The screen step of an error line: when connected, message 219 and a key wait (error output
// on the terminal) or message 153 (a file), then the slave's screen.
void show_screen_after_error();

// Logs message `number` and returns MyMasterQuit(error_number): the usual failure path.
short fail_with(int number, short error_number, MessageArgs args = {});

}  // namespace tq
