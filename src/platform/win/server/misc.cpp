// The smaller shared state: the desktop caret, the clipboard, message-box records, waiting
// until the desktop is idle.
#include "platform/win/server/desktop.h"

#include "platform/win/server/input.h"

#include <windows.h>

#include <algorithm>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

namespace {
// The reply starts with status Ok, and callers append their payload after it.
Writer ok_reply(uint32_t seq) {
    Writer w(Op::Reply, 0, seq);
    w.u32(static_cast<uint32_t>(Status::Ok));
    return w;
}
}  // namespace

// Idle: no input queued or being taken, no send pending, and every thread that owns a window
// or has posted messages waiting says it waits for messages with empty queues.
void Desktop::check_idle() {
    // No further checks run unless input is idle and no send is pending.
    bool idle = input_->idle() && sends_.empty();
    if (!idle) return;
    // A thread with posted messages still queued blocks idleness until it reports waiting.
    for (auto& [id, c] : connections_)
        if (c->role == wire::Role::Thread && c->posted_queued > 0 && !c->waiting) return;
    // Each window's thread must be waiting. The desktop window is skipped, and a window whose
    // connection is gone does not block.
    for (auto& [h, w] : windows_) {
        if (h == desktop_window_) continue;
        Connection* c = connection(w.thread);
        if (c && !c->waiting) return;
    }
    // Every waiter is answered at once, then the list is cleared.
    for (auto& [conn, seq] : idle_waiters_) reply(conn, seq, Status::Ok);
    idle_waiters_.clear();
}

// The return value is true when the op was handled and answered. False lets the caller try another
// handler. The `return x(), true` form replies and then reports the op as handled.
bool Desktop::handle_misc(Op op, RequestContext& ctx) {
    auto& r = ctx.r;
    auto bad = [&] { reply(ctx.conn, ctx.seq, Status::BadFrame); };
    auto ok = [&] { reply(ctx.conn, ctx.seq, Status::Ok); };
    switch (op) {
    case Op::CaretCreate: {
        Hwnd h = r.u32();
        int32_t w = r.i32(), hgt = r.i32();
        if (!r.done()) return bad(), true;
        if (!window(h)) return reply(ctx.conn, ctx.seq, Status::NoWindow), true;
        // Any existing caret is replaced, whichever thread created it.
        caret_ = {h, 0, 0, w, hgt, 0};
        return ok(), true;
    }
    case Op::CaretDestroy:
        if (!r.done()) return bad(), true;
        // Only the thread owning the caret window's window clears it. Other callers still get Ok.
        if (Window* w = window(caret_.window); w && w->thread == ctx.conn) caret_ = {};
        return ok(), true;
    case Op::CaretShow: {
        uint32_t show = r.u32();
        if (!r.done()) return bad(), true;
        // Each show adds 1 and each hide subtracts 1, so a hide followed by a show returns to the
        // prior count.
        caret_.shown += show ? 1 : -1;
        return ok(), true;
    }
    case Op::CaretSetPos: {
        int32_t x = r.i32(), y = r.i32();
        if (!r.done()) return bad(), true;
        caret_.x = x;
        caret_.y = y;
        return ok(), true;
    }
    case Op::CaretGetPos: {
        if (!r.done()) return bad(), true;
        Writer out = ok_reply(ctx.seq);
        out.u32(caret_.window).i32(caret_.x).i32(caret_.y);
        send_to(ctx.conn, out);
        return true;
    }
    case Op::SetCaretBlinkTime: {
        uint32_t ms = r.u32();
        if (!r.done()) return bad(), true;
        // Without shared info the value is not recorded, but Ok is still replied.
        if (info_) info_->caret_blink_time = ms;
        return ok(), true;
    }
    case Op::ClipboardOpen: {
        // The argument is read only so the frame parses to its end; its value is not used.
        r.u32();
        if (!r.done()) return bad(), true;
        // Opening is refused only while another, still connected, connection holds the clipboard.
        // A hold left by a closed connection is taken over.
        if (clipboard_.opener && clipboard_.opener != ctx.conn && connection(clipboard_.opener))
            return reply(ctx.conn, ctx.seq, Status::Refused), true;
        clipboard_.opener = ctx.conn;
        return ok(), true;
    }
    case Op::ClipboardClose:
    case Op::ClipboardEmpty: {
        if (!r.done()) return bad(), true;
        if (clipboard_.opener != ctx.conn) return reply(ctx.conn, ctx.seq, Status::Refused), true;
        if (op == Op::ClipboardClose) {
            clipboard_.opener = 0;
        } else {
            clipboard_.has_text = false;
            clipboard_.text.clear();
            // Emptying makes the caller's process the clipboard owner.
            if (Connection* c = connection(ctx.conn)) clipboard_.owner_pid = c->pid;
        }
        return ok(), true;
    }
    case Op::ClipboardSet: {
        uint32_t format = r.u32();
        std::string text = r.str();
        if (!r.done()) return bad(), true;
        // Setting is allowed only for the opener, and only for CF_TEXT.
        if (clipboard_.opener != ctx.conn || format != CF_TEXT)
            return reply(ctx.conn, ctx.seq, Status::Refused), true;
        clipboard_.text = std::move(text);
        clipboard_.has_text = true;
        return ok(), true;
    }
    case Op::ClipboardGet: {
        uint32_t format = r.u32();
        if (!r.done()) return bad(), true;
        // NotFound is returned for any other format, or when no text is held.
        if (format != CF_TEXT || !clipboard_.has_text)
            return reply(ctx.conn, ctx.seq, Status::NotFound), true;
        Writer out = ok_reply(ctx.seq);
        out.str(clipboard_.text);
        send_to(ctx.conn, out);
        return true;
    }
    case Op::CtlWaitIdle: {
        uint32_t timeout = r.u32();
        if (!r.done()) return bad(), true;
        idle_waiters_.emplace_back(ctx.conn, ctx.seq);
        ConnId conn = ctx.conn;
        uint32_t seq = ctx.seq;
        // The wait is capped at 600000 ms. If `check_idle` answered first, the timer finds no
        // entry and does nothing. Otherwise it removes the waiter and replies TimedOut.
        loop_.after(std::chrono::milliseconds(std::min<uint32_t>(timeout, 600000)), [this, conn, seq] {
            auto it = std::find(idle_waiters_.begin(), idle_waiters_.end(), std::make_pair(conn, seq));
            if (it == idle_waiters_.end()) return;
            idle_waiters_.erase(it);
            reply(conn, seq, Status::TimedOut);
        });
        // An immediate check lets an already idle desktop answer at once, and it starts the
        // polling beat.
        poll_idle();
        return true;
    }
    default:
        return false;
    }
}

// Idle waiters are checked on a short beat rather than after every event: cheap, and
// idleness is only ever asked for by tools and tests.
void Desktop::poll_idle() {
    // The beat reschedules itself every 10 ms while any waiter remains, and it stops once the list
    // is empty.
    check_idle();
    if (!idle_waiters_.empty()) loop_.after(std::chrono::milliseconds(10), [this] { poll_idle(); });
}

}  // namespace w32::server
