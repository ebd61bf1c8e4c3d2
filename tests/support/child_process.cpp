/*
 * Starts a program with fork and execv, with pipes on its standard input, output and error. It
 * then collects both output streams and the exit status within a time limit. The constructor
 * writes all of standard input and closes it, so the child sees end of input. wait_for_error_text
 * may read standard error early into err_read_, and wait() puts that text ahead of what it drains
 * afterwards. wait() kills the child on time-out and reaps it. The destructor kills and reaps a
 * child that wait() did not reap, and run_child is the constructor followed by wait().
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tqtest {
namespace {

// Marks the parent's read ends so that programs started later with exec do not inherit them.
void set_close_on_exec(int fd) { fcntl(fd, F_SETFD, FD_CLOEXEC); }

// Reads both pipes until they close or the deadline passes; returns false on time-out.
bool drain(int out_fd, int err_fd, std::string &out, std::string &err,
           std::chrono::steady_clock::time_point deadline) {
    // Both streams are read in one loop so a child that fills one pipe is not stalled while the
    // other is waited on. A stream that reaches end of file gets fd -1, which poll ignores.
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string *sinks[2] = {&out, &err};
    int open_count = 2;
    while (open_count > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The remaining time is recomputed on each pass and truncated to whole milliseconds. For
        // example, 0.6 ms left becomes 0 and counts as expired.
        if (left.count() <= 0) return false;
        int ready = poll(fds, 2, static_cast<int>(left.count()));
        // A signal that interrupts poll causes a retry with the recomputed wait. Zero ready
        // descriptors means the deadline passed.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        for (int i = 0; i < 2; ++i) {
            // A hang-up with no data left makes read return 0, which closes that stream here.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else {
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    return true;
}

}  // namespace

RunningChild::RunningChild(const std::vector<std::string> &argv, const ChildOptions &options)
    : time_limit_(options.time_limit) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    if (pipe(in_pipe) || pipe(out_pipe) || pipe(err_pipe)) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    // Only the child runs this branch. A bad working directory ends it with 126, and a failed
    // execv ends it with 127.
    if (pid_ == 0) {
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(err_pipe[1], 2);
        // All six original pipe ends are closed after dup2, so only descriptors 0 to 2 keep the
        // pipes. Otherwise a stray write end would keep the parent from seeing end of file.
        for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        // A test process may have signals blocked (the library's interrupt thread does);
        // the child starts clean.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGINT, SIG_DFL);
        // A test that dies (an abort, a sanitizer report) takes its daemons and agents with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0)
            _exit(126);
        // An entry with a value sets the variable, and an entry with std::nullopt removes it from
        // the inherited environment.
        for (const auto &[name, value] : options.environment) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::vector<char *> args;
        for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        // execv does not search PATH, so argv[0] must be a path to the program.
        execv(args[0], args.data());
        _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (!options.standard_input.empty()) {
        ssize_t ignored = write(in_pipe[1], options.standard_input.data(), options.standard_input.size());
        (void)ignored;
    }
    // Closing the write end gives the child end of file on standard input, even when no input was
    // given.
    close(in_pipe[1]);
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    set_close_on_exec(out_fd_);
    set_close_on_exec(err_fd_);
}

RunningChild::~RunningChild() {
    // Kills and reaps a child that wait() never collected, so no running process or zombie
    // outlives the object.
    if (!reaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0) close(out_fd_);
    if (err_fd_ >= 0) close(err_fd_);
}

void RunningChild::send_signal(int signal_number) { kill(pid_, signal_number); }

bool RunningChild::wait_for_error_text(const std::string &text, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    // The whole text read so far is searched, so a match split across two reads is still found.
    while (err_read_.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{err_fd_, POLLIN, 0};
        int ready = poll(&fd, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        ssize_t n = read(err_fd_, buffer, sizeof buffer);
        if (n <= 0) return false;  // closed: the child has ended
        err_read_.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

ChildResult RunningChild::wait() {
    ChildResult result;
    // Text already read by wait_for_error_text comes first, so standard error stays in order.
    result.err = err_read_;
    auto deadline = std::chrono::steady_clock::now() + time_limit_;
    if (!drain(out_fd_, err_fd_, result.out, result.err, deadline)) {
        result.timed_out = true;
        // Killing lets the waitpid below return. The result then normally reports SIGKILL as its
        // signal, with exit_status left at -1.
        kill(pid_, SIGKILL);
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    reaped_ = true;
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

ChildResult run_child(const std::vector<std::string> &argv, const ChildOptions &options) {
    RunningChild child(argv, options);
    return child.wait();
}

}  // namespace tqtest
