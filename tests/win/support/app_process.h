// One application process started by a test: its standard output and error go to a file (so
// that nothing blocks on a full pipe and the text is there to read after a failure), it dies
// with the test, and it is killed and reaped when the handle goes.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace w32test {

class AppProcess {
  public:
    // `argv[0]` is the program's path; `environment` is added to (or overrides) the test's.
    AppProcess(const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& environment,
               const std::filesystem::path& output);
    ~AppProcess();
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    int pid() const { return pid_; }
    // Where its standard output and error went.
    const std::filesystem::path& output() const { return output_; }

    // Whether it still runs (an ended process is reaped here).
    bool running();
    // Waits, bounded, for it to end; true once it has ended and was reaped.
    bool wait_exit(std::chrono::milliseconds limit);
    // kill -9, then reaps it.
    void kill_hard();
    // How it ended: its exit code, or nothing while running or when a signal ended it.
    std::optional<int> exit_code() const { return exit_code_; }
    int end_signal() const { return end_signal_; }

  private:
    bool reap(bool block);
    int pid_ = -1;
    bool reaped_ = false;
    std::optional<int> exit_code_;
    int end_signal_ = 0;
    std::filesystem::path output_;
};

}  // namespace w32test
