// Starting the agent on its own pty, and looking for what outlived it.
#include "ttyagent/host/pty_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// The whole inherited environment, read by changed_environment.
extern char **environ;

namespace tq::ttyagent::host {
namespace {

// Exit code, or 128 + signal (SIGKILL, 9, gives 137); any other wait status counts as 1.
int status_from_wait(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return 1;
}

// This process's environment with `changes` applied; a later change of a name wins.
std::vector<std::string> changed_environment(const std::vector<EnvironmentChange> &changes) {
    // Any name that appears among the changes drops the inherited entry, even when the change has
    // no value, so a change without a value unsets the variable.
    auto changed = [&](const std::string &name) {
        return std::any_of(changes.begin(), changes.end(),
                           [&](const EnvironmentChange &c) { return c.name == name; });
    };
    std::vector<std::string> entries;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string text(*entry);
        // The name is the text before the first '='; an entry without '=' is matched as a whole.
        if (!changed(text.substr(0, text.find('=')))) entries.push_back(text);
    }
    for (auto change = changes.begin(); change != changes.end(); ++change) {
        // Only the last change of a name is applied: A=1 then A=2 gives A=2, and A=1 then A
        // without a value gives no A.
        bool overridden = std::any_of(change + 1, changes.end(), [&](const EnvironmentChange &c) {
            return c.name == change->name;
        });
        if (change->value && !overridden) entries.push_back(change->name + "=" + *change->value);
    }
    return entries;
}

// The pointers point into `texts`, which must stay unchanged while they are used; the trailing
// null ends the array as execve needs.
std::vector<char *> pointers(std::vector<std::string> &texts) {
    std::vector<char *> result;
    for (std::string &text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

AgentOnPty::~AgentOnPty() {
    // A child still running (or never collected) is killed and collected, so no agent outlives its
    // owner.
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int raw;
        ::waitpid(pid_, &raw, 0);
    }
}

bool AgentOnPty::start(const std::vector<std::string> &argv,
                       const std::vector<EnvironmentChange> &environment, unsigned short columns,
                       unsigned short rows) {
    net::UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0) return false;
    char name[128];
    if (::ptsname_r(master.get(), name, sizeof name) != 0) return false;
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ::ioctl(master.get(), TIOCSWINSZ, &size);
    // Held open until the agent has its own, so the master never reads as hung up before.
    net::UniqueFd slave(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!slave) return false;
    // Both ends are close-on-exec: a successful execve closes the child's write end, and the
    // parent then reads end-of-file; a failed one writes its errno there.
    int started[2];
    if (::pipe2(started, O_CLOEXEC) != 0) return false;

    // Everything the child needs is made before the fork: the test process has threads.
    std::vector<std::string> arguments = argv;
    std::vector<char *> argument_pointers = pointers(arguments);
    std::vector<std::string> entries = changed_environment(environment);
    std::vector<char *> entry_pointers = pointers(entries);

    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(started[0]);
        ::close(started[1]);
        return false;
    }
    if (pid == 0) {
        // The child starts with the parent's signal mask and dispositions; clearing them gives the
        // agent a plain start. setsid lets the slave become the new session's controlling
        // terminal.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGWINCH})
            ::signal(signal_number, SIG_DFL);
        ::setsid();
        // Whoever started the agent here (a test, the launcher) may die without stopping it:
        // the agent then stops itself, and ends its own processes as it does.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::ioctl(slave.get(), TIOCSCTTY, 0);
        // The slave descriptor itself is close-on-exec, so after execve only standard input,
        // output and error hold it.
        for (int fd = 0; fd <= 2; ++fd) ::dup2(slave.get(), fd);
        ::execve(argument_pointers[0], argument_pointers.data(), entry_pointers.data());
        int error = errno;
        [[maybe_unused]] ssize_t ignored = ::write(started[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(started[1]);
    int error = 0;
    ssize_t count;
    // Count 0 means the exec succeeded; a positive count carries the child's errno.
    while ((count = ::read(started[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(started[0]);
    // Kept even on failure, so that wait can collect the child that exited with 127.
    pid_ = pid;
    master_ = std::move(master);
    if (count > 0) {
        wait(std::chrono::seconds(5));
        // Set after wait, which may change errno itself.
        errno = error;
        return false;
    }
    return true;
}

bool AgentOnPty::poll_exit() {
    if (status_) return true;
    // Unlike Child::poll_exit, an agent never started reads as not ended.
    if (pid_ <= 0) return false;
    int raw = 0;
    if (::waitpid(pid_, &raw, WNOHANG) != pid_) return false;
    status_ = status_from_wait(raw);
    return true;
}

std::optional<int> AgentOnPty::wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Polls every 5 ms; nullopt once the deadline passes with the agent still running.
    while (!poll_exit()) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status_;
}

void AgentOnPty::signal(int signal_number) const {
    // Nothing is sent once the agent is collected, so a pid reused after that is never signalled.
    if (pid_ > 0 && !status_) ::kill(pid_, signal_number);
}

bool become_subreaper() {
    // Orphaned descendants of the agent are then reparented here, which is how find_leftovers sees
    // them among this process's children.
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
}

std::vector<ProcessEntry> all_processes() {
    std::vector<ProcessEntry> processes;
    DIR *proc = ::opendir("/proc");
    if (proc == nullptr) return processes;
    while (dirent *entry = ::readdir(proc)) {
        // Only numeric /proc entries are processes; one that ends before its stat is read is
        // skipped.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // "pid (name) state ppid pgrp session ...": the name may hold spaces and parentheses.
        auto open = line.find('(');
        // The last ')' ends the name: "12 (a) b) S 1 12 12" gives the name "a) b".
        auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        ProcessEntry process{static_cast<pid_t>(std::atoi(entry->d_name)), '?', 0, 0,
                             line.substr(open + 1, close - open - 1)};
        pid_t group = 0;
        // After the name come state, parent, process group and session; the group is read only to
        // reach the session.
        rest >> process.state >> process.parent >> group >> process.session;
        processes.push_back(process);
    }
    ::closedir(proc);
    return processes;
}

std::vector<ProcessEntry> children_of(pid_t parent) {
    std::vector<ProcessEntry> children;
    for (const ProcessEntry &process : all_processes())
        if (process.parent == parent) children.push_back(process);
    return children;
}

std::vector<ProcessEntry> living_in_session(pid_t session) {
    std::vector<ProcessEntry> members;
    for (const ProcessEntry &process : all_processes())
        if (process.session == session && process.state != 'Z') members.push_back(process);
    return members;
}

std::vector<int> segments_created_by(pid_t creator) {
    std::vector<int> segments;
    shm_info info{};
    // SHM_INFO returns the highest index in use (-1 on failure, and then nothing is scanned);
    // SHM_STAT takes an index and returns the segment's id, or -1 for an unused slot.
    int highest = ::shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds *>(&info));
    for (int index = 0; index <= highest; ++index) {
        shmid_ds description{};
        int id = ::shmctl(index, SHM_STAT, &description);
        if (id >= 0 && description.shm_cpid == creator) segments.push_back(id);
    }
    return segments;
}

Leftovers find_leftovers(pid_t agent, const std::vector<pid_t> &keep) {
    Leftovers leftovers;
    // Kept pids and the agent itself are skipped; a zombie child is collected here rather than
    // reported.
    for (const ProcessEntry &child : children_of(::getpid())) {
        if (std::find(keep.begin(), keep.end(), child.pid) != keep.end()) continue;
        if (child.pid == agent) continue;
        if (child.state == 'Z') {
            int raw;
            ::waitpid(child.pid, &raw, WNOHANG);
            continue;
        }
        leftovers.processes.push_back(child.pid);
    }
    leftovers.segments = segments_created_by(agent);
    return leftovers;
}

void clean_up(const Leftovers &leftovers) {
    for (pid_t pid : leftovers.processes) {
        ::kill(pid, SIGKILL);
        int raw;
        ::waitpid(pid, &raw, 0);
    }
    // Each process is killed and collected before the segments are removed; a segment still
    // attached goes only once its last user detaches.
    for (int id : leftovers.segments) ::shmctl(id, IPC_RMID, nullptr);
}

}  // namespace tq::ttyagent::host
