// tqdird's log: lines are handed to a writer thread and never wait for the output. When the
// output does not keep up (a full pipe nobody reads), lines beyond a bounded backlog are
// dropped and their number is reported once the output moves again.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string_view>

namespace tq::directory {

class LogWriter {
  public:
    // Writes to `fd` (not owned), keeping at most `max_backlog_bytes` unwritten.
    LogWriter(int fd, std::size_t max_backlog_bytes);
    // Gives the writer at most `drain_limit` to finish the backlog, then lets it go.
    ~LogWriter();
    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    // Queues `line` and a newline; never blocks on the output.
    void line(std::string_view text);

    static constexpr std::chrono::milliseconds drain_limit{1000};

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace tq::directory
