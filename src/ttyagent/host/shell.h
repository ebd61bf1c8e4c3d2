// The shell process: the user's shell on the pseudo-terminal's slave side, in a session of
// its own with the slave as its controlling terminal.
#pragma once

#include "ttyagent/host/processes.h"

namespace tq::ttyagent {

// In the forked child: opens the slave, makes it standard input, output and error, and
// executes the shell with no argument but its own path. `ready` (close-on-exec) closes when
// the shell runs or the process ends. Never returns.
[[noreturn]] void run_shell(const SessionHost &host, int ready);

}  // namespace tq::ttyagent
