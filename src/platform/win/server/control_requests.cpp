// Requests of the control tools and tests: the tree, the message boxes shown, shutdown.
#include "platform/win/server/request.h"

#include "platform/win/server/input.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

// Each handler answers once: with an error status, with Ok, or with Ok followed by its text.
struct ControlRequests : Request {
    void message_box_shown() {
        Hwnd h = r.u32();
        std::string caption = r.str();
        std::string text = r.str();
        if (!r.done()) return bad();
        // At most 10,000 message boxes are kept; later ones are still answered Ok but are not
        // recorded.
        if (d.message_boxes_.size() < 10000)
            d.message_boxes_.push_back({c.pid, std::move(caption), std::move(text), h});
        ok();
    }

    void ctl_tree() {
        if (!r.done()) return bad();
        std::string text;
        // Walks the tree from the desktop window at depth 0; the text is then cut to kMaxText.
        d.tree_text(d.desktop_window_, 0, text);
        if (text.size() > wire::kMaxText) text.resize(wire::kMaxText);
        Writer out = ok_reply(seq);
        out.str(text);
        send(out);
    }

    void ctl_message_boxes() {
        if (!r.done()) return bad();
        std::string text;
        for (auto& m : d.message_boxes_) {
            // One tab-separated line per box: process id, caption, text. The window handle is
            // stored but not listed. Appending stops as soon as the text passes kMaxText, and the
            // cut below trims the last line.
            text += std::to_string(m.pid) + "\t" + m.caption + "\t" + m.text + "\n";
            if (text.size() > wire::kMaxText) break;
        }
        if (text.size() > wire::kMaxText) text.resize(wire::kMaxText);
        Writer out = ok_reply(seq);
        out.str(text);
        send(out);
    }

    void ctl_stats() {
        if (!r.done()) return bad();
        const TimeoutCounts& t = d.timeouts_;
        std::string text;
        auto line = [&](const char* name, uint64_t value) {
            text += std::string(name) + " " + std::to_string(value) + "\n";
        };
        line("input-not-taken", t.input_not_taken);
        line("hook-calls-unanswered", t.hook_calls_unanswered);
        line("playback-hooks-dropped", t.playback_hooks_dropped);
        line("late-hook-answers", t.late_hook_answers);
        line("sends-unanswered", t.sends_unanswered);
        line("threads-marked-hung", t.threads_marked_hung);
        // 1 while a playback hook is installed, else 0.
        line("playback-hook-installed", d.input_->playing() ? 1 : 0);
        Writer out = ok_reply(seq);
        out.str(text);
        send(out);
    }

    // Answered once the desktop is idle, or with TimedOut after the time given.
    void wait_idle() {
        uint32_t timeout = r.u32();
        if (!r.done()) return bad();
        // The waiter is keyed by connection and sequence number. The timer copies both, along with
        // the desktop pointer, because the request object is gone when it fires.
        d.idle_waiters_.emplace_back(conn, seq);
        Desktop* desktop = &d;
        ConnId waiter = conn;
        uint32_t waiter_seq = seq;
        // The wait is capped at 600,000 ms, ten minutes; any larger timeout gets the same cap.
        d.loop_.after(std::chrono::milliseconds(std::min<uint32_t>(timeout, 600000)), [desktop, waiter, waiter_seq] {
            auto& waiters = desktop->idle_waiters_;
            auto it = std::find(waiters.begin(), waiters.end(), std::make_pair(waiter, waiter_seq));
            // A pair already removed from the list gets no TimedOut reply.
            if (it == waiters.end()) return;
            waiters.erase(it);
            desktop->reply(waiter, waiter_seq, Status::TimedOut);
        });
        // Idleness is checked right away, once the waiter is listed.
        d.poll_idle();
    }

    void shut_down() {
        // The reply is queued first. The loop then stops from a zero-delay timer, after this
        // handler has returned.
        ok();
        Desktop* desktop = &d;
        d.loop_.after(std::chrono::milliseconds(0), [desktop] { desktop->loop_.stop(); });
    }
};

void add_control_requests(RequestTable& table) {
    table.add(Op::MessageBoxShown, [](Request& q) { ControlRequests{q}.message_box_shown(); });
    table.add(Op::CtlTree, [](Request& q) { ControlRequests{q}.ctl_tree(); });
    table.add(Op::CtlMessageBoxes, [](Request& q) { ControlRequests{q}.ctl_message_boxes(); });
    table.add(Op::CtlWaitIdle, [](Request& q) { ControlRequests{q}.wait_idle(); });
    table.add(Op::CtlStats, [](Request& q) { ControlRequests{q}.ctl_stats(); });
    table.add(Op::CtlShutdown, [](Request& q) { ControlRequests{q}.shut_down(); });
}

}  // namespace w32::server
