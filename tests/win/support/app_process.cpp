// Starting, watching and killing one application process of a test.
#include "support/app_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "support/child_process.h"

// Reads the process's environment block directly, so that merged_environment sees whatever setenv
// has changed so far, such as W32_DESKTOP set by a PrivateDesktop.
extern char** environ;

namespace w32test {
namespace {

// Keeps each current entry whose name (the text before its first '=', or the whole text when there
// is none) is not a key of `changes`, then appends every change in map order. For example, with
// W32_DESKTOP=/a in the environment and {W32_DESKTOP: /b} as changes, only W32_DESKTOP=/b remains.
std::vector<std::string> merged_environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        auto name = text.substr(0, text.find('='));
        if (!changes.contains(name)) entries.push_back(std::move(text));
    }
    for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
    return entries;
}

// The pointers point into the strings' own buffers, so `texts` must outlive the result and must
// not be resized. The trailing null is the terminator that execve requires.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts) out.push_back(text.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

AppProcess::AppProcess(const std::vector<std::string>& argv,
                       const std::map<std::string, std::string>& environment,
                       const std::filesystem::path& output)
    : output_(output) {
    if (argv.empty()) throw std::invalid_argument("AppProcess: no program");
    // Everything the child needs is prepared before fork: the test process has threads, so
    // the child may only make system calls until exec.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = merged_environment(environment);
    auto arg_pointers = pointers(args);
    auto env_pointers = pointers(env);
    // O_CLOEXEC keeps this descriptor out of every program exec'd later, while the dup2 copies
    // made onto 1 and 2 in the child do not carry the flag. O_APPEND makes each write land at the
    // end of the file.
    int out_fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out_fd < 0)
        throw std::runtime_error("cannot open " + output.string() + ": " + std::strerror(errno));
    // Taken before fork so the child can tell whether this process already ended before
    // PR_SET_PDEATHSIG was armed.
    pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(out_fd);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal only fires if the parent ends after prctl; a parent that is already
        // gone shows up as a different parent id, and the child quits with 126.
        if (::getppid() != parent) ::_exit(126);
        // A blocked signal mask and ignored signals survive execve, so the mask and SIGINT and
        // SIGTERM inherited from the forking thread are reset here.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        // When /dev/null cannot be opened, standard input stays inherited.
        int null_fd = ::open("/dev/null", O_RDONLY);
        if (null_fd >= 0) ::dup2(null_fd, 0);
        ::dup2(out_fd, 1);
        ::dup2(out_fd, 2);
        ::execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
        ::_exit(127);
    }
    ::close(out_fd);
}

AppProcess::~AppProcess() {
    if (!reaped_) kill_hard();
}

// Retries after EINTR. Only a WNOHANG call that finds the child still running returns 0. Any other
// result, including an error, marks the child reaped, with exit_code_ and end_signal_ left unset
// unless the pid's status was actually collected.
bool AppProcess::reap(bool block) {
    if (reaped_) return true;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    reaped_ = true;
    if (r == pid_ && WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
    if (r == pid_ && WIFSIGNALED(status)) end_signal_ = WTERMSIG(status);
    return true;
}

bool AppProcess::running() { return !reap(false); }

bool AppProcess::wait_exit(std::chrono::milliseconds limit) {
    return tqtest::wait_until([this] { return reap(false); }, limit);
}

// reaped_ guards against signalling a pid that was already collected and might since have been
// reused.
void AppProcess::kill_hard() {
    if (reaped_) return;
    ::kill(pid_, SIGKILL);
    reap(true);
}

}  // namespace w32test
