// The writer thread owns the blocking writes; the daemon's loop only appends to a buffer
// under a lock. The state is shared with the thread, so a writer still stuck in a write when
// the daemon ends is simply left behind with it.
#include "platform/directory/log_writer.h"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tq::directory {

struct LogWriter::Shared {
    int fd;
    std::size_t max_backlog;
    std::mutex lock;
    std::condition_variable changed;
    std::string backlog;
    std::size_t dropped = 0;
    bool writing = false;
    bool stopping = false;
};

namespace {

void write_all(int fd, const std::string &text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the output is gone: nothing more can be said there
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

LogWriter::LogWriter(int fd, std::size_t max_backlog_bytes)
    : shared_(std::make_shared<Shared>()) {
    shared_->fd = fd;
    shared_->max_backlog = max_backlog_bytes;
    std::thread([shared = shared_] {
        std::unique_lock hold(shared->lock);
        for (;;) {
            shared->changed.wait(hold, [&] { return !shared->backlog.empty() || shared->stopping; });
            if (shared->backlog.empty()) return;
            std::string batch;
            batch.swap(shared->backlog);
            shared->writing = true;
            hold.unlock();
            write_all(shared->fd, batch);
            hold.lock();
            shared->writing = false;
            if (shared->dropped != 0) {
                shared->backlog.insert(0, "tqdird: " + std::to_string(shared->dropped) +
                                              " log lines dropped: the output did not keep up\n");
                shared->dropped = 0;
            }
            shared->changed.notify_all();
        }
    }).detach();
}

LogWriter::~LogWriter() {
    std::unique_lock hold(shared_->lock);
    shared_->stopping = true;
    shared_->changed.notify_all();
    shared_->changed.wait_for(hold, drain_limit,
                              [&] { return shared_->backlog.empty() && !shared_->writing; });
}

void LogWriter::line(std::string_view text) {
    std::lock_guard hold(shared_->lock);
    if (shared_->backlog.size() + text.size() + 1 > shared_->max_backlog) {
        ++shared_->dropped;
        return;
    }
    shared_->backlog.append(text);
    shared_->backlog.push_back('\n');
    shared_->changed.notify_all();
}

}  // namespace tq::directory
