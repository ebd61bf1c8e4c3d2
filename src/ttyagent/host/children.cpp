// Forking, collecting and stopping the agent's child processes.
#include "ttyagent/host/children.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "ttyagent/host/say.h"
#include "platform/signals/signals.h"

namespace tq::ttyagent {
namespace {

int status_from_wait(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return 1;
}

}  // namespace

Child::Child(Child &&other) noexcept : pid_(std::exchange(other.pid_, 0)), status_(other.status_) {}

Child &Child::operator=(Child &&other) noexcept {
    if (this != &other) {
        stop(SIGTERM, kStopLimit);
        pid_ = std::exchange(other.pid_, 0);
        status_ = other.status_;
    }
    return *this;
}

Child::~Child() {
    stop(SIGTERM, kStopLimit);
}

bool Child::poll_exit() {
    if (pid_ <= 0) return true;
    int raw = 0;
    pid_t done = ::waitpid(pid_, &raw, WNOHANG);
    if (done == 0) return false;
    // ECHILD: someone else collected it; either way it is gone.
    status_ = done == pid_ ? status_from_wait(raw) : 1;
    pid_ = 0;
    return true;
}

bool Child::wait_exit(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!poll_exit()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // SIGCHLD wakes the wait; the short cap covers a parent that does not catch it.
        signals::wait_for_signal(static_cast<int>(std::min<long>(left.count(), 50)));
    }
    return true;
}

void Child::stop(int signal, std::chrono::milliseconds limit) {
    if (poll_exit()) return;
    send(signal);
    if (wait_exit(limit)) return;
    // Never expected: say so, so that a process that ignores its stop signal is noticed.
    say_error("ttyagent: process " + std::to_string(pid_) + " did not end; killed\n");
    send(SIGKILL);
    int raw = 0;
    while (::waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = status_from_wait(raw);
    pid_ = 0;
}

void Child::send(int signal) const {
    if (pid_ > 0) ::kill(pid_, signal);
}

pid_t fork_process(const char *name) {
    std::fflush(nullptr);  // buffered output must not be written twice
    pid_t pid = ::fork();
    if (pid == 0) {
        signals::reopen_after_fork();
        ::prctl(PR_SET_NAME, name, 0, 0, 0);
    }
    return pid;
}

void end_process(int status) {
    std::fflush(nullptr);
    ::_exit(status);
}

}  // namespace tq::ttyagent
