// Starting the user's shell on the pseudo-terminal.
#include "ttyagent/host/shell.h"

#include <unistd.h>

#include <cerrno>

#include "ttyagent/host/pty.h"
#include "ttyagent/host/say.h"
#include "platform/signals/signals.h"

namespace tq::ttyagent {

void run_shell(const SessionHost &host, [[maybe_unused]] int ready) {
    // Default dispositions at once, so a hang-up from here on ends this process; one that
    // came before, while the output process's handler was still in place, was recorded.
    signals::reset_for_exec();
    if (signals::stop_requested()) end_process(1);
    // A session of its own: the slave becomes its controlling terminal, and hanging it up
    // reaches the shell and its jobs, never the agent.
    ::setsid();
    std::string label;
    UniqueFd slave =
        open_pty_slave(host.pty_master, host.terminal->saved_modes(), host.terminal->size(), label);
    if (!slave) {
        // The output process sees the shell end and shuts the agent down.
        say_system_error(label, errno);
        end_process(1);
    }
    ::close(host.pty_master);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(slave.get(), fd);
    if (slave.get() > 2)
        slave.reset();
    else
        slave.release();
    ::execl(host.shell_path.c_str(), host.shell_path.c_str(), static_cast<char *>(nullptr));
    say_system_error(host.shell_path, errno);
    end_process(1);
}

}  // namespace tq::ttyagent
