// Secrets given on the command line, kept out of the process list.
#pragma once

#include <cstddef>
#include <span>

namespace tq::secrets {

// A secret on the command line: argument `index`, from byte `offset` to the argument's end.
struct ArgumentSecret {
    int index;
    std::size_t offset;
};

// Takes the secrets out of what the process list shows (/proc/PID/cmdline, ps). Overwriting a
// secret with NULs would still show its length, so the argument area the process was started
// with is rewritten as one line of the remaining words, the form the kernel shows up to its
// first NUL once the area's last byte is not a NUL. The entries of argv are first pointed at
// copies of the arguments, so the program still reads its arguments, secrets included.
// Arguments that lie outside that area (an argv array the program built) are left alone; so is
// everything when the area cannot be found, and then the result is false.
bool hide_in_process_list(int argc, char **argv, std::span<const ArgumentSecret> secrets);

}  // namespace tq::secrets
