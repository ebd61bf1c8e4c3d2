// Whether the desktop is idle, for the control tools' wait-idle.
#include "platform/win/server/desktop.h"

#include "platform/win/server/input.h"

namespace w32::server {

// Idle: no input queued or being taken, no send pending, and every thread that owns a window
// or has posted messages waiting says it waits for messages with empty queues.
void Desktop::check_idle() {
    bool idle = input_->idle() && sends_.empty();
    if (!idle) return;
    for (auto& [id, c] : connections_)
        if (c->role == wire::Role::Thread && c->posted_queued > 0 && !c->waiting) return;
    for (auto& [h, w] : windows_) {
        if (h == desktop_window_) continue;
        Connection* c = connection(w.thread);
        if (c && !c->waiting) return;
    }
    for (auto& [conn, seq] : idle_waiters_) reply(conn, seq, wire::Status::Ok);
    idle_waiters_.clear();
}

// Idle waiters are checked on a short beat rather than after every event: cheap, and
// idleness is only ever asked for by tools and tests.
void Desktop::poll_idle() {
    check_idle();
    if (!idle_waiters_.empty()) loop_.after(std::chrono::milliseconds(10), [this] { poll_idle(); });
}

}  // namespace w32::server
