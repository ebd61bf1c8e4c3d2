// The agent's processes around the user's shell: the shell process on the pseudo-terminal's
// slave side, the output process that shows the shell's output and feeds the emulator, and
// the input process (the one the user started) that types the local keyboard into it.
#pragma once

#include <string>

#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/vt100/emulator.h"
#include "ttyagent/host/children.h"
#include "ttyagent/host/local_terminal.h"

namespace tq::ttyagent {

// What the processes share, set up by the start-up process before the forks.
struct SessionHost {
    std::string shell_path;
    int pty_master = -1;
    const LocalTerminal *terminal = nullptr;
    Emulator *emulator = nullptr;      // on the shared segment's screen block
    SharedSegment *segment = nullptr;  // attached before the forks
    pid_t communications = 0;
};

// Forks the output process, which forks the shell process; a child that is not running when
// the fork failed.
Child start_output_and_shell(const SessionHost &host);

// The input process's loop. Returns when the agent is to shut down: with 0 when the shell
// ended or the agent was asked to end, or with the communications process's status when it
// failed.
int run_input(const SessionHost &host, Child &communications, Child &output);

}  // namespace tq::ttyagent
