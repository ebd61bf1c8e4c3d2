// The test's command line as the library keeps it: argv[0] is the program's path, the
// words point into a 256-byte copy of the command line.
#pragma once

#include "wyndrack/library_state.h"

namespace wr {

// Copies at most 255 characters of `command_line` into `args` and splits the copy at
// spaces (quotes mean nothing); keeps at most 19 words after argv[0], which must already
// hold the program path. Returns the length of the copy.
int split_command_line(Arguments& args, const char* command_line);

}  // namespace wr
