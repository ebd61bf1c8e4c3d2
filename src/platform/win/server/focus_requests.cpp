// Requests on focus, activation, the foreground and the capture.
#include "platform/win/server/request.h"

#include <windows.h>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

// Each handler reads its fields, rejects any trailing bytes as a bad frame, then replies either at
// once or after the desktop's send chain.
struct FocusRequests : Request {
    void set_focus() {
        Hwnd h = r.u32();
        if (!r.done()) return bad();
        if (h && !d.window(h)) return status(Status::NoWindow);
        // The reply waits until the WM_KILLFOCUS/WM_SETFOCUS sends have been handled. conn and seq
        // are captured by value because the callback runs after this request has returned; the
        // reply carries the previously focused window.
        d.set_focus(conn, h, [&d = d, conn = conn, seq = seq](Hwnd old) {
            Writer out = ok_reply(seq);
            out.u32(old);
            d.send_to(conn, out);
        });
    }

    void get_focus() {
        uint32_t which = r.u32();
        if (!r.done()) return bad();
        // This asks for the foreground thread's focus, which is 0 when there is no foreground
        // window; any other value gives the caller's own focus.
        if (which == static_cast<uint32_t>(wire::FocusOf::ForegroundThread)) {
            Connection* t = d.connection(d.foreground_thread());
            return reply_value(t ? t->focus : 0);
        }
        reply_value(c.focus);
    }

    void set_foreground(bool return_old_active) {
        Hwnd h = r.u32();
        if (!r.done()) return bad();
        Window* w = d.window(h);
        if (!w || h == d.desktop_window_) return status(Status::NoWindow);
        Hwnd top = d.top_level_of(h);
        // For SetActive this is the caller's active window, read before activation changes it;
        // SetForeground always answers 1.
        Hwnd old = return_old_active ? c.active : 1;
        // Activation works on the top-level ancestor, so a child handle activates the window that
        // contains it.
        d.activate(top, [&d = d, conn = conn, seq = seq, old] {
            Writer out = ok_reply(seq);
            out.u32(old);
            d.send_to(conn, out);
        });
    }

    void set_capture() {
        Hwnd h = r.u32();
        if (!r.done()) return bad();
        if (h && !d.window(h)) return status(Status::NoWindow);
        Hwnd old = d.capture_;
        d.capture_ = h;
        // The old holder is told without waiting for its answer, and is not told when the same
        // window takes the capture again.
        if (old && old != h) d.notify_message(old, WM_CAPTURECHANGED, 0, h);
        reply_value(old);
    }

    void release_capture() {
        if (!r.done()) return bad();
        Hwnd old = d.capture_;
        d.capture_ = 0;
        if (old) d.notify_message(old, WM_CAPTURECHANGED, 0, 0);
        ok();
    }

    void get_active() {
        if (!r.done()) return bad();
        reply_value(c.active);
    }

    void get_foreground() {
        if (!r.done()) return bad();
        // foreground_ can name a window that no longer exists; 0 is reported then.
        reply_value(d.window(d.foreground_) ? d.foreground_ : 0);
    }

    void get_capture() {
        if (!r.done()) return bad();
        reply_value(d.capture_);
    }
};

// SetActive and SetForeground share one handler and differ only in the value they return.
void add_focus_requests(RequestTable& table) {
    table.add(Op::SetFocus, [](Request& q) { FocusRequests{q}.set_focus(); });
    table.add(Op::GetFocus, [](Request& q) { FocusRequests{q}.get_focus(); });
    table.add(Op::SetActive, [](Request& q) { FocusRequests{q}.set_foreground(true); });
    table.add(Op::GetActive, [](Request& q) { FocusRequests{q}.get_active(); });
    table.add(Op::SetForeground, [](Request& q) { FocusRequests{q}.set_foreground(false); });
    table.add(Op::GetForeground, [](Request& q) { FocusRequests{q}.get_foreground(); });
    table.add(Op::SetCapture, [](Request& q) { FocusRequests{q}.set_capture(); });
    table.add(Op::ReleaseCapture, [](Request& q) { FocusRequests{q}.release_capture(); });
    table.add(Op::GetCapture, [](Request& q) { FocusRequests{q}.get_capture(); });
}

}  // namespace w32::server
