// Runs a program as a child process with its own working directory and environment changes,
// collects standard output, standard error and the exit status. Bounded: a child that does
// not end within the time limit is killed and reported as such.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tqtest {

struct ChildResult {
    int exit_status = -1;  // exit code, or -1 when the child was killed by a signal
    int signal = 0;        // the signal that ended it, 0 if it exited
    bool timed_out = false;
    std::string out;
    std::string err;
};

struct ChildOptions {
    std::string working_directory;
    // Variables to set (a value) or remove (std::nullopt) in the child's environment.
    std::map<std::string, std::optional<std::string>> environment;
    std::string standard_input;
    std::chrono::milliseconds time_limit{20000};
};

ChildResult run_child(const std::vector<std::string> &argv, const ChildOptions &options = {});

// A running child for tests that must act while it runs (send a signal, wait for a file).
class RunningChild {
public:
    RunningChild(const std::vector<std::string> &argv, const ChildOptions &options = {});
    ~RunningChild();
    RunningChild(const RunningChild &) = delete;
    RunningChild &operator=(const RunningChild &) = delete;

    int pid() const { return pid_; }
    void send_signal(int signal_number);
    // Reads the child's standard error until it holds `text` (true), the child closes it or
    // `limit` passes (false). What was read stays part of the result of wait().
    bool wait_for_error_text(const std::string &text,
                             std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for the child to end (bounded by the options' time limit) and collects output.
    ChildResult wait();

private:
    int pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    std::chrono::milliseconds time_limit_;
    bool reaped_ = false;
    std::string err_read_;  // standard error read before wait()
};

// Polls `condition` every few milliseconds until it holds or `limit` passes.
template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace tqtest

#include <thread>

template <typename Condition>
bool tqtest::wait_until(Condition condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
