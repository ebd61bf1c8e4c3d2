// The three option passes of a test program's command line.
#pragma once

namespace tq {

// Fixed keywords (/i, /m, /d), before any catalogue is read. Returns 0 or MyMasterQuit's result.
short first_option_pass(int argc, char **argv);
// Error file, log file and work directory keywords of the master catalogue.
short second_option_pass(int argc, char **argv);
// Help, node file, slave, lock-by-name and password keywords, in command-line order.
// `registered` tells whether a slave was registered.
short third_option_pass(int argc, char **argv, bool &registered);

// The value after a keyword: leading blanks and "=" skipped (the given separator characters).
const char *option_value(const char *argument, const char *keyword, const char *blank,
                         const char *equals);

// The help text (messages 433, 432 and 356) on standard output.
void print_help(const char *program_path);

}  // namespace tq
