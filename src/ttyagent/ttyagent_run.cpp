// ttyagent-run: the terminal agent on a pseudo-terminal of its own (80 x 25), so it runs
// without a user's terminal, in CI and demonstrations. Standard input is typed into the
// agent, everything it shows is copied to standard output, and SIGTERM, SIGINT or SIGHUP
// stop it with SIGTERM. Exits with the agent's status; with 125 when any of its processes
// or its shared memory segment outlived it (they are then ended and removed), and with 126
// when it could not be started.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secrets/environment.h"
#include "ttyagent/agent_options.h"
#include "ttyagent/host/pty.h"
#include "ttyagent/host/pty_host.h"
#include "platform/signals/signals.h"
#include "ttyagent/host/local_terminal.h"

namespace tq::ttyagent {
namespace {

constexpr int kLeftBehind = 125;
constexpr int kNotStarted = 126;

void usage(const char *program) {
    std::string text = "usage: ";
    text += program;
    text +=
        " [--agent PATH] [--] [ttyagent arguments...]\n"
        "Runs the terminal agent on a pseudo-terminal of its own (80 x 25): standard input\n"
        "is typed into it, what it shows goes to standard output, SIGTERM stops it.\n"
        "Exit status: the agent's; 125 when something of it outlived it; 126 when it could\n"
        "not be started.\n";
    write_all(2, text);
}

// The agent beside this program, where the build and the installation both put it.
std::string default_agent_path() {
    char path[4096];
    ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "ttyagent";
    std::string self(path, static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1) + "ttyagent";
}

bool copy_output(int master, bool &output_open) {
    std::array<char, 4096> buffer;
    ssize_t count = ::read(master, buffer.data(), buffer.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (count <= 0) return false;  // EIO: every process of the agent has let go of the pty
    // Output nobody takes is still drained, or the agent would block writing it.
    if (output_open && !write_all(1, std::span(buffer.data(), static_cast<std::size_t>(count))))
        output_open = false;
    return true;
}

int run(int argc, char **argv) {
    std::vector<std::string> agent_argv = {default_agent_path()};
    int first = 1;
    for (; first < argc; ++first) {
        std::string_view argument = argv[first];
        if (argument == "--") {
            ++first;
            break;
        }
        if (argument == "--help") {
            usage(argv[0]);
            return 0;
        }
        if (argument == "--agent" && first + 1 < argc) {
            agent_argv[0] = argv[++first];
            continue;
        }
        break;
    }
    // The agent's arguments as its own parser reads them (argv[first - 1] stands in for the
    // program), so that a "/R" password leaves this process's command line too.
    CommandLine agent_line = parse_command_line(argc - first + 1, argv + first - 1);
    for (secrets::ArgumentSecret &place : agent_line.password_places) place.index += first - 1;
    for (int i = first; i < argc; ++i) agent_argv.emplace_back(argv[i]);
    hide_passwords(argc, argv, agent_line);

    host::become_subreaper();
    signals::install({SIGTERM, SIGINT, SIGHUP, SIGCHLD}, {SIGPIPE});
    host::AgentOnPty agent;
    bool started = agent.start(agent_argv);
    int start_error = errno;
    // The agent has its copy of the environment; this process keeps no password in its own.
    secrets::secret_from_environment(kPasswordVariable, kPasswordFileVariable,
                                     secrets::AfterReading::kRemove);
    if (!started) {
        std::string text =
            "ttyagent-run: " + agent_argv[0] + ": " + std::strerror(start_error) + "\n";
        write_all(2, text);
        return kNotStarted;
    }

    const LocalTerminal terminal = LocalTerminal::capture(0);
    terminal.make_raw();
    bool reading = true;
    bool output_open = true;
    bool pty_open = true;
    bool stop_sent = false;
    std::array<char, 4096> buffer;
    while (!agent.poll_exit() || pty_open) {
        if (signals::stop_requested() && !stop_sent) {
            agent.signal(SIGTERM);
            stop_sent = true;
        }
        signals::take(SIGCHLD);
        std::vector<pollfd> fds;
        if (pty_open) fds.push_back({agent.master(), POLLIN, 0});
        if (reading && !agent.exit_status()) fds.push_back({0, POLLIN, 0});
        // Once the agent has gone, its pty only has to be read to its end.
        int timeout = agent.exit_status() ? 0 : -1;
        if (signals::wait(fds.data(), static_cast<int>(fds.size()), timeout) == 0) {
            if (agent.exit_status()) break;
            continue;
        }
        for (const pollfd &fd : fds) {
            if (fd.revents == 0) continue;
            if (fd.fd == agent.master()) {
                pty_open = copy_output(agent.master(), output_open);
                continue;
            }
            ssize_t count = ::read(0, buffer.data(), buffer.size());
            if (count > 0)
                write_all(agent.master(),
                          std::span(buffer.data(), static_cast<std::size_t>(count)));
            else if (count == 0 || (errno != EINTR && errno != EAGAIN))
                reading = false;
        }
    }
    terminal.restore();

    host::Leftovers leftovers = host::find_leftovers(agent.pid());
    if (!leftovers.empty()) {
        std::string text = "ttyagent-run: " + std::to_string(leftovers.processes.size()) +
                           " process(es) and " + std::to_string(leftovers.segments.size()) +
                           " shared memory segment(s) of the agent outlived it\n";
        write_all(2, text);
        host::clean_up(leftovers);
        return kLeftBehind;
    }
    return *agent.exit_status();
}

}  // namespace
}  // namespace tq::ttyagent

int main(int argc, char **argv) {
    return tq::ttyagent::run(argc, argv);
}
