// Routing of posted and sent messages between threads, and the server's own sends (focus and
// activation notifications), which run as chains of continuations with a time-out each, so a
// hung application delays a chain but never stops the desktop.
#include "platform/win/server/desktop.h"

#include <chrono>

namespace w32::server {

namespace {
// A server-originated send that the receiver does not answer within this time is given up,
// and the thread counts as hung: later sends to it are only delivered, not waited for,
// until it answers something again.
constexpr std::chrono::milliseconds kServerSendTimeout{2000};
}  // namespace

uint32_t Desktop::next_send_id() {
    uint32_t id = next_send_++;
    if (next_send_ == 0) next_send_ = 1;
    return id;
}

bool Desktop::post_message(ConnId thread, Hwnd h, uint32_t msg, uint64_t wp, int64_t lp) {
    Connection* c = connection(thread);
    if (!c) return true;
    if (c->posted_queued >= kPostedQuota) return false;
    c->posted_queued++;
    wire::Writer w(wire::Op::Posted);
    w.u32(h).u32(msg).u64(wp).i64(lp).i32(cursor_x_).i32(cursor_y_);
    send_to(thread, w);
    return true;
}

void Desktop::send_message(Hwnd target, uint32_t msg, uint64_t wp, int64_t lp,
                           std::function<void(wire::Status, int64_t)> done) {
    Window* w = window(target);
    if (!w || !connection(w->thread)) {
        if (done) done(wire::Status::NoWindow, 0);
        return;
    }
    if (connection(w->thread)->unresponsive) {
        notify_message(target, msg, wp, lp);
        if (done) done(wire::Status::TimedOut, 0);
        return;
    }
    uint32_t id = next_send_id();
    PendingSend p;
    p.target = w->thread;
    p.done = std::move(done);
    ConnId thread = w->thread;
    p.timer = loop_.after(kServerSendTimeout, [this, id, thread] {
        Connection* c = connection(thread);
        log_timeout(timeouts_.sends_unanswered,
                    "a thread did not answer the desktop in time; it counts as hung until it answers (thread " +
                        (c ? std::to_string(c->pid) + "/" + std::to_string(c->tid) : std::string("gone")) + ")");
        if (c && !c->unresponsive) ++timeouts_.threads_marked_hung;
        if (c) c->unresponsive = true;
        finish_send(id, wire::Status::TimedOut, 0, {});
    });
    sends_.emplace(id, std::move(p));
    wire::Writer f(wire::Op::Sent);
    f.u32(id).u32(target).u32(msg).u64(wp).i64(lp).u32(0).bytes({});
    send_to(w->thread, f);
}

void Desktop::notify_message(Hwnd target, uint32_t msg, uint64_t wp, int64_t lp) {
    Window* w = window(target);
    if (!w) return;
    wire::Writer f(wire::Op::Sent);
    f.u32(0).u32(target).u32(msg).u64(wp).i64(lp).u32(1).bytes({});
    send_to(w->thread, f);
}

void Desktop::finish_send(uint32_t send_id, wire::Status status, int64_t result,
                          std::span<const uint8_t> blob) {
    auto it = sends_.find(send_id);
    if (it == sends_.end()) return;
    PendingSend p = std::move(it->second);
    sends_.erase(it);
    if (p.timer) loop_.cancel(p.timer);
    if (p.origin) {
        if (Connection* origin = connection(p.origin); origin && origin->sends_waited > 0) origin->sends_waited--;
        wire::Writer w(wire::Op::Reply, 0, p.origin_seq);
        w.u32(static_cast<uint32_t>(status)).i64(result).bytes(blob);
        send_to(p.origin, w);
    } else if (p.done) {
        p.done(status, result);
    }
}

void Desktop::run_chain(std::vector<ChainStep> steps, std::function<void()> then) {
    if (steps.empty()) {
        if (then) then();
        return;
    }
    ChainStep first = steps.front();
    steps.erase(steps.begin());
    send_message(first.target, first.msg, first.wp, first.lp,
                 [this, rest = std::move(steps), then = std::move(then)](wire::Status, int64_t) mutable {
                     run_chain(std::move(rest), std::move(then));
                 });
}

}  // namespace w32::server
