// Requests that carry messages between threads: the greeting, posts, sends and their answers, and what a thread says about its queue.
#include "platform/win/server/request.h"

#include "platform/win/server/input.h"

#include <windows.h>

#include <algorithm>
#include <unistd.h>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

struct MessageRequests : Request {
    void hello() {
        auto role = r.u32();
        int32_t tid = r.i32();
        std::string exe = r.str();
        if (!r.done() || role > 2 || c.greeted) return bad();
        c.role = static_cast<wire::Role>(role);
        c.tid = tid;
        c.greeted = true;
        Writer w = ok_reply(seq);
        std::vector<wire::UniqueFd> fds;
        if (d.info_memory_) fds.emplace_back(::dup(d.info_memory_.get()));
        send(w, std::move(fds));
    }

    void post() {
        Hwnd h = r.u32();
        uint32_t msg = r.u32();
        uint64_t wp = r.u64();
        int64_t lp = r.i64();
        if (!r.done()) return bad();
        if (h == 0) return d.post_message(conn, 0, msg, wp, lp) ? ok() : status(Status::Quota);
        if (h == wire::kBroadcast) {  // every top-level window
            for (Hwnd t : d.top_levels())
                if (Window* w = d.window(t)) d.post_message(w->thread, t, msg, wp, lp);
            return ok();
        }
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        d.post_message(w->thread, h, msg, wp, lp) ? ok() : status(Status::Quota);
    }

    void send_message() {
        Hwnd h = r.u32();
        uint32_t msg = r.u32();
        uint64_t wp = r.u64();
        int64_t lp = r.i64();
        uint32_t timeout = r.u32();
        std::vector<uint8_t> blob = r.bytes();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || !d.connection(w->thread)) {
            Writer out(Op::Reply, 0, seq);
            out.u32(static_cast<uint32_t>(Status::NoWindow)).i64(0).bytes({});
            return send(out);
        }
        uint32_t id = d.next_send_id();
        PendingSend p;
        p.target = w->thread;
        p.origin = conn;
        p.origin_seq = seq;
        if (timeout)
            p.timer = d.loop_.after(std::chrono::milliseconds(timeout), [dd = &d, id] {
                dd->finish_send(id, Status::TimedOut, 0, {});
            });
        d.sends_.emplace(id, std::move(p));
        // Blocked in the send, it takes no input until the result is back: the event it
        // took last is done with, and later ones wait in its queue, not in the desktop's.
        c.sends_waited++;
        d.input_->taker_blocked(conn);
        Writer f(Op::Sent);
        f.u32(id).u32(h).u32(msg).u64(wp).i64(lp).u32(0).bytes(blob);
        d.send_to(w->thread, f);
    }

    void send_reply() {
        uint32_t id = r.u32();
        int64_t result = r.i64();
        std::vector<uint8_t> blob = r.bytes();
        if (!r.done()) return;  // one-way: nothing to answer
        auto it = d.sends_.find(id);
        // Only the thread the message went to may answer it.
        if (it == d.sends_.end() || it->second.target != conn) return;
        d.finish_send(id, Status::Ok, result, blob);
    }

    // The thread took this many posted messages off its queue.
    void posted_taken() {
        uint32_t taken = r.u32();
        if (r.done()) c.posted_queued -= std::min(taken, c.posted_queued);
    }

    // The thread waits for messages with its queues empty: only if nothing was sent to it
    // after what it had seen when it said so.
    void waiting() {
        uint32_t seen = r.u32();
        if (r.done() && seen == c.frames_out) c.waiting = true;
    }
};

void add_message_requests(RequestTable& table) {
    table.add(Op::Hello, [](Request& q) { MessageRequests{q}.hello(); });
    table.add(Op::Post, [](Request& q) { MessageRequests{q}.post(); });
    table.add(Op::Send, [](Request& q) { MessageRequests{q}.send_message(); });
    table.add(Op::SendReply, [](Request& q) { MessageRequests{q}.send_reply(); });
    table.add(Op::PostedTaken, [](Request& q) { MessageRequests{q}.posted_taken(); });
    table.add(Op::Waiting, [](Request& q) { MessageRequests{q}.waiting(); });
}

}  // namespace w32::server
