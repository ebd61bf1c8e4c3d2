// Running the agent on a pseudo-terminal of its own, as a user's terminal would carry it:
// the agent leads a new session with the pty's slave side as its controlling terminal and
// its standard input, output and error. The host types into the master side, drains what the
// agent shows, stops it, and afterwards finds anything of the agent that outlived it: a
// process (the host makes itself a subreaper, so the agent's orphans come to it) or a System
// V shared memory segment the agent created. The launcher and the tests use it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/unique_fd.h"

namespace tq::ttyagent::host {

struct EnvironmentChange {
    std::string name;
    std::optional<std::string> value;  // nullopt: removed
};

class AgentOnPty {
  public:
    AgentOnPty() = default;
    // An agent still running is killed and collected.
    ~AgentOnPty();
    AgentOnPty(const AgentOnPty &) = delete;
    AgentOnPty &operator=(const AgentOnPty &) = delete;

    // Starts argv (argv[0] is the program's path) on a new pty of columns x rows, with the
    // environment of this process changed by `environment`. False, with errno set, when the
    // pty or the process could not be made.
    bool start(const std::vector<std::string> &argv,
               const std::vector<EnvironmentChange> &environment = {}, unsigned short columns = 80,
               unsigned short rows = 25);

    pid_t pid() const { return pid_; }
    int master() const { return master_.get(); }

    // Whether the agent has ended (collects it without waiting).
    bool poll_exit();
    // Waits up to `limit`; the exit status (code, or 128 + signal), nullopt on time-out.
    std::optional<int> wait(std::chrono::milliseconds limit);
    std::optional<int> exit_status() const { return status_; }
    void signal(int signal_number) const;

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    net::UniqueFd master_;
};

// From now on orphaned descendants are reparented to this process.
bool become_subreaper();

// What outlived an agent: living processes reparented to this process (other than `keep`)
// and segments the agent's first process created.
struct Leftovers {
    std::vector<pid_t> processes;
    std::vector<int> segments;
    bool empty() const { return processes.empty() && segments.empty(); }
};

// Collects exited orphans on the way.
Leftovers find_leftovers(pid_t agent, const std::vector<pid_t> &keep = {});
// Kills and collects the processes, removes the segments.
void clean_up(const Leftovers &leftovers);

// Segment ids whose creator is `creator`.
std::vector<int> segments_created_by(pid_t creator);
// Processes as /proc shows them: state letter ('Z' for zombies), parent, session, name.
struct ProcessEntry {
    pid_t pid;
    char state;
    pid_t parent;
    pid_t session;
    std::string name;
};
std::vector<ProcessEntry> all_processes();
std::vector<ProcessEntry> children_of(pid_t parent);
// Living (not zombie) processes of session `session`.
std::vector<ProcessEntry> living_in_session(pid_t session);

}  // namespace tq::ttyagent::host
