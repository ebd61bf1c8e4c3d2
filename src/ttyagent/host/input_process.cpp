// The input process: the one the user started. It types the local keyboard into the
// pseudo-terminal, passes window-size changes on, and watches its children.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <span>

#include "ttyagent/host/processes.h"
#include "ttyagent/host/pty.h"
#include "platform/signals/signals.h"

namespace tq::ttyagent {

int run_input(const SessionHost &host, Child &communications, Child &output) {
    signals::install({SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGWINCH}, {SIGPIPE});
    std::array<char, 1024> buffer;
    bool reading = true;
    for (;;) {
        if (signals::stop_requested()) return 0;
        if (signals::take(SIGWINCH)) set_window_size(host.pty_master, host.terminal->size());
        if (signals::take(SIGCHLD)) {
            if (output.poll_exit()) return 0;  // the shell has ended
            if (communications.running() && communications.poll_exit() &&
                communications.exit_status() != 0)
                return communications.exit_status();
        }
        pollfd readable{0, POLLIN, 0};
        if (signals::wait(&readable, reading ? 1 : 0, -1) == 0) continue;
        // Signals before input: a size change made before keys were typed reaches the shell
        // before those keys do.
        if (signals::pending(SIGWINCH) || signals::pending(SIGCHLD) || signals::stop_requested())
            continue;
        ssize_t count = ::read(0, buffer.data(), buffer.size());
        if (count > 0) {
            write_all(host.pty_master, std::span(buffer.data(), static_cast<std::size_t>(count)),
                      signals::stop_requested);
            continue;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // A terminal that reads nothing more has hung up. Without one, the end of the input
        // only ends the local typing: the master still drives the shell.
        if (host.terminal->is_terminal()) return 0;
        reading = false;
    }
}

}  // namespace tq::ttyagent
