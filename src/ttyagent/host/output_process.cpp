// The output process: forks the shell, then copies everything the shell writes to the
// local terminal and through the emulator into the screen block, until the shell ends.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <span>

#include "ttyagent/host/processes.h"
#include "ttyagent/host/pty.h"
#include "ttyagent/host/say.h"
#include "ttyagent/host/segment.h"
#include "ttyagent/host/shell.h"
#include "platform/signals/signals.h"

namespace tq::ttyagent {
namespace {

// Until the shell has opened its side, a read on the master fails as if it had closed it.
constexpr std::chrono::seconds kShellStartLimit{30};

void wait_for_shell_side(int ready) {
    const auto deadline = std::chrono::steady_clock::now() + kShellStartLimit;
    for (;;) {
        if (signals::stop_requested()) return;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd readable{ready, POLLIN, 0};
        if (signals::wait(&readable, 1, static_cast<int>(left.count())) > 0) {
            char byte;
            if (::read(ready, &byte, 1) <= 0) return;  // closed: the shell runs (or failed)
        }
    }
}

class OutputProcess {
  public:
    explicit OutputProcess(const SessionHost &host) : host_(host) {}
    int run();

  private:
    void show(std::span<const char> bytes);
    void drain_what_is_left();
    int shut_down();
    void hang_up_shell();

    const SessionHost &host_;
    Child shell_;
    std::array<char, 1024> buffer_;
};

void OutputProcess::show(std::span<const char> bytes) {
    host_.emulator->feed(std::string_view(bytes.data(), bytes.size()));
    // The local terminal may be gone (a headless start): the image is kept up all the same.
    write_all(1, bytes, signals::stop_requested);
}

void OutputProcess::drain_what_is_left() {
    for (;;) {
        pollfd readable{host_.pty_master, POLLIN, 0};
        if (::poll(&readable, 1, 0) <= 0 || !(readable.revents & POLLIN)) return;
        ssize_t count = ::read(host_.pty_master, buffer_.data(), buffer_.size());
        if (count <= 0) return;
        show(std::span(buffer_.data(), static_cast<std::size_t>(count)));
    }
}

// A terminal hang-up, as closing a real line would give: the shell and the job in the
// foreground both get SIGHUP.
void OutputProcess::hang_up_shell() {
    if (shell_.poll_exit()) return;
    pid_t foreground = ::tcgetpgrp(host_.pty_master);
    if (foreground > 0) ::kill(-foreground, SIGHUP);
    ::kill(-shell_.pid(), SIGHUP);
    shell_.stop(SIGHUP, kStopLimit);
}

int OutputProcess::shut_down() {
    int status = 0;
    if (int error = Segment::detach(host_.segment)) {
        say(with_number("Unable to detach shared memory. Error is ", error));
        status = 1;
    }
    if (host_.communications > 0) ::kill(host_.communications, SIGTERM);
    hang_up_shell();
    ::close(host_.pty_master);
    return status;
}

int OutputProcess::run() {
    // A hang-up of the local terminal ends the agent through this process's shutdown. It is
    // caught, not ignored: the shell process starts with this disposition, and an ignored
    // hang-up sent to it before it executes the shell would be lost.
    signals::install({SIGTERM, SIGINT, SIGHUP, SIGCHLD}, {SIGPIPE, SIGWINCH});
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return shut_down();
    pid_t pid = fork_process("ttyagent-shell");
    if (pid == 0) {
        ::close(ready[0]);
        run_shell(host_, ready[1]);
    }
    ::close(ready[1]);
    if (pid < 0) {
        say_system_error("fork", errno);
        ::close(ready[0]);
        return shut_down();
    }
    shell_ = Child(pid);
    ::close(0);
    wait_for_shell_side(ready[0]);
    ::close(ready[0]);

    for (;;) {
        if (signals::stop_requested()) break;
        if (signals::take(SIGCHLD) && shell_.poll_exit()) {
            drain_what_is_left();
            break;
        }
        pollfd readable{host_.pty_master, POLLIN, 0};
        if (signals::wait(&readable, 1, -1) == 0) continue;
        ssize_t count = ::read(host_.pty_master, buffer_.data(), buffer_.size());
        if (count > 0) {
            show(std::span(buffer_.data(), static_cast<std::size_t>(count)));
            continue;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        break;  // end of data: the shell's side is closed
    }
    return shut_down();
}

}  // namespace

Child start_output_and_shell(const SessionHost &host) {
    pid_t pid = fork_process("ttyagent-output");
    if (pid == 0) {
        OutputProcess output(host);
        end_process(output.run());
    }
    return Child(pid > 0 ? pid : 0);
}

}  // namespace tq::ttyagent
