// The agent's own child processes: forking one with the per-process set-up, and collecting,
// waiting for or ending it within a bound, so that no process of the agent outlives it.
// Children leave through end_process(), never by returning into their parent's frames, so
// objects a child inherited from its parent are not destroyed twice.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace tq::ttyagent {

class Child {
  public:
    Child() = default;
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(Child &&other) noexcept;
    Child &operator=(Child &&other) noexcept;
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    // A child still running when its owner goes is stopped (SIGTERM, then SIGKILL).
    ~Child();

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }
    // The exit status once it ended: its code, or 128 + the signal that killed it.
    int exit_status() const { return status_; }

    // Collects its end without waiting; true when it has ended (now or before).
    bool poll_exit();
    // Waits up to `limit` (woken by SIGCHLD, which the caller must catch).
    bool wait_exit(std::chrono::milliseconds limit);
    // Sends `signal` when it runs, waits up to `limit`, then kills it and collects it.
    void stop(int signal, std::chrono::milliseconds limit);
    void send(int signal) const;

  private:
    pid_t pid_ = 0;
    int status_ = 0;
};

inline constexpr std::chrono::milliseconds kStopLimit{5000};

// fork() with the child's set-up: its own wake pipe and the process name `name` (as ps
// shows it). Returns the child's pid in the parent, 0 in the child, -1 on failure.
pid_t fork_process(const char *name);

// Ends the calling process: flushes standard output and error, then _exit(status).
[[noreturn]] void end_process(int status);

}  // namespace tq::ttyagent
