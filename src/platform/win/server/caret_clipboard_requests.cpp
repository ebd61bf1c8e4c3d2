// Requests on the desktop caret and the CF_TEXT clipboard.
#include "platform/win/server/request.h"

#include <windows.h>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

// The handlers share one rule: the payload must be read to its exact end, or bad() answers before
// any state changes.
struct CaretClipboardRequests : Request {
    void caret_create() {
        Hwnd h = r.u32();
        int32_t w = r.i32(), hgt = r.i32();
        if (!r.done()) return bad();
        if (!d.window(h)) return status(Status::NoWindow);
        // Replaces any caret that existed, whichever thread created it, with the new window and
        // size and the remaining fields zero. The new caret therefore starts with a show count of
        // zero and is not drawn.
        d.caret_ = {h, 0, 0, w, hgt, 0};
        ok();
    }

    void caret_destroy() {
        if (!r.done()) return bad();
        // Cleared only when the caret's window still exists and belongs to the calling connection;
        // in every case the reply is Ok.
        if (Window* w = d.window(d.caret_.window); w && w->thread == conn) d.caret_ = {};
        ok();
    }

    void caret_show() {
        uint32_t show = r.u32();
        if (!r.done()) return bad();
        // The show count nests, as in Win32: a fresh caret at 0 that is hidden once goes to -1,
        // and then needs two shows to reach 1 and be drawn.
        d.caret_.shown += show ? 1 : -1;
        ok();
    }

    void caret_set_pos() {
        int32_t x = r.i32(), y = r.i32();
        if (!r.done()) return bad();
        d.caret_.x = x;
        d.caret_.y = y;
        ok();
    }

    void caret_get_pos() {
        if (!r.done()) return bad();
        Writer out = ok_reply(seq);
        out.u32(d.caret_.window).i32(d.caret_.x).i32(d.caret_.y);
        send(out);
    }

    void set_caret_blink_time() {
        uint32_t ms = r.u32();
        if (!r.done()) return bad();
        // Kept in the shared info page, where clients read it; if the page could not be mapped,
        // the value is accepted and not stored.
        if (d.info_) d.info_->caret_blink_time = ms;
        ok();
    }

    void clipboard_open() {
        Hwnd window = r.u32();
        if (!r.done()) return bad();
        auto& board = d.clipboard_;
        // Refused only while another connection that is still connected holds the clipboard open.
        // An opener whose connection is gone is taken over, and the same connection may open it
        // again.
        if (board.opener && board.opener != conn && d.connection(board.opener)) return status(Status::Refused);
        board.opener = conn;
        board.open_window = window;
        // A fresh open lifts the refusal left by an empty done without a window.
        board.emptied_without_owner = false;
        ok();
    }

    void clipboard_close_or_empty(bool close) {
        if (!r.done()) return bad();
        auto& board = d.clipboard_;
        // Only the connection that opened the clipboard may close or empty it.
        if (board.opener != conn) return status(Status::Refused);
        if (close) {
            board.opener = 0;
            board.emptied_without_owner = false;
        } else {
            board.has_text = false;
            board.text.clear();
            // Emptying makes the emptying process the owner.
            board.owner_pid = c.pid;
            // Emptied while opened without a window, the clipboard has no owner, and Win32
            // then refuses SetClipboardData until it is opened again.
            board.emptied_without_owner = board.open_window == 0;
        }
        ok();
    }

    void clipboard_set() {
        uint32_t format = r.u32();
        std::string text = r.str();
        if (!r.done()) return bad();
        auto& board = d.clipboard_;
        // Only CF_TEXT is stored; the text is whatever the reader allowed, at most kMaxText bytes.
        if (board.opener != conn || board.emptied_without_owner || format != CF_TEXT) return status(Status::Refused);
        board.text = std::move(text);
        board.has_text = true;
        ok();
    }

    void clipboard_get() {
        uint32_t format = r.u32();
        if (!r.done()) return bad();
        // Reading needs no open clipboard, so any connection may fetch the text.
        if (format != CF_TEXT || !d.clipboard_.has_text) return status(Status::NotFound);
        Writer out = ok_reply(seq);
        out.str(d.clipboard_.text);
        send(out);
    }
};

void add_caret_clipboard_requests(RequestTable& table) {
    table.add(Op::CaretCreate, [](Request& q) { CaretClipboardRequests{q}.caret_create(); });
    table.add(Op::CaretDestroy, [](Request& q) { CaretClipboardRequests{q}.caret_destroy(); });
    table.add(Op::CaretShow, [](Request& q) { CaretClipboardRequests{q}.caret_show(); });
    table.add(Op::CaretSetPos, [](Request& q) { CaretClipboardRequests{q}.caret_set_pos(); });
    table.add(Op::CaretGetPos, [](Request& q) { CaretClipboardRequests{q}.caret_get_pos(); });
    table.add(Op::SetCaretBlinkTime, [](Request& q) { CaretClipboardRequests{q}.set_caret_blink_time(); });
    table.add(Op::ClipboardOpen, [](Request& q) { CaretClipboardRequests{q}.clipboard_open(); });
    // Close and empty share one handler, told apart by the flag.
    table.add(Op::ClipboardClose, [](Request& q) { CaretClipboardRequests{q}.clipboard_close_or_empty(true); });
    table.add(Op::ClipboardEmpty, [](Request& q) { CaretClipboardRequests{q}.clipboard_close_or_empty(false); });
    table.add(Op::ClipboardSet, [](Request& q) { CaretClipboardRequests{q}.clipboard_set(); });
    table.add(Op::ClipboardGet, [](Request& q) { CaretClipboardRequests{q}.clipboard_get(); });
}

}  // namespace w32::server
