// One request from a client as its handler sees it, and the one table from request type to
// handler. Each area of requests (windows, messages, focus, sections, hooks, caret and
// clipboard, input, control) has its own file and adds its handlers to the table.
#pragma once

#include "platform/win/server/desktop.h"

#include <array>

namespace w32::server {

// Ok, ready for the fields of an answer.
wire::Writer ok_reply(uint32_t seq);

struct Request {
    Desktop& d;
    ConnId conn;
    Connection& c;
    uint32_t seq;
    wire::Reader& r;

    void bad() { d.reply(conn, seq, wire::Status::BadFrame); }
    void status(wire::Status s) { d.reply(conn, seq, s); }
    void ok() { d.reply(conn, seq, wire::Status::Ok); }
    void send(wire::Writer& w) { d.send_to(conn, w); }
    void send(wire::Writer& w, std::vector<wire::UniqueFd> fds) { d.send_to(conn, w, std::move(fds)); }
    // Ok and one 32-bit value (a handle, a flag).
    void reply_value(uint32_t value) {
        wire::Writer out = ok_reply(seq);
        out.u32(value);
        send(out);
    }
};

using RequestHandler = void (*)(Request&);

class RequestTable {
  public:
    RequestTable();
    // The handler of a frame type a client may send; nullptr for any other.
    RequestHandler find(wire::Op op) const;
    void add(wire::Op op, RequestHandler handler);

  private:
    static constexpr std::size_t kSlots = 0x200;  // client frame types lie below the server's
    std::array<RequestHandler, kSlots> handlers_{};
};

// Each area's handlers.
void add_window_requests(RequestTable& table);
void add_message_requests(RequestTable& table);
void add_focus_requests(RequestTable& table);
void add_section_requests(RequestTable& table);
void add_hook_requests(RequestTable& table);
void add_caret_clipboard_requests(RequestTable& table);
void add_input_requests(RequestTable& table);
void add_control_requests(RequestTable& table);
void add_surface_requests(RequestTable& table);
void add_menu_requests(RequestTable& table);

}  // namespace w32::server
