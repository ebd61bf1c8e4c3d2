// The one table from request type to handler, and the handling of each frame a client sends:
// its header checked, the greeting required first, then the handler of its type.
#include "platform/win/server/request.h"

#include <utility>

namespace w32::server {

wire::Writer ok_reply(uint32_t seq) {
    wire::Writer w(wire::Op::Reply, 0, seq);
    w.u32(static_cast<uint32_t>(wire::Status::Ok));
    return w;
}

RequestTable::RequestTable() {
    add_window_requests(*this);
    add_message_requests(*this);
    add_focus_requests(*this);
    add_section_requests(*this);
    add_hook_requests(*this);
    add_caret_clipboard_requests(*this);
    add_input_requests(*this);
    add_control_requests(*this);
    add_surface_requests(*this);
    add_menu_requests(*this);
}

void RequestTable::add(wire::Op op, RequestHandler handler) {
    auto slot = static_cast<std::size_t>(op);
    if (slot < kSlots) handlers_[slot] = handler;
}

RequestHandler RequestTable::find(wire::Op op) const {
    auto slot = static_cast<std::size_t>(op);
    return slot < kSlots ? handlers_[slot] : nullptr;
}

void Desktop::handle_frame(ConnId conn, wire::Datagram& datagram) {
    Connection* c = connection(conn);
    if (!c) return;
    wire::Header h;
    if (!wire::parse_header(datagram.bytes, h)) return count_bad_frame(conn);
    auto op = static_cast<wire::Op>(h.op);
    // A thread counted as hung is believed again once it answers a send or comes back to its
    // queue; requests it makes meanwhile (its startup, its own work) do not show that.
    if (op == wire::Op::SendReply || op == wire::Op::Waiting || op == wire::Op::InputDone ||
        op == wire::Op::PostedTaken)
        c->unresponsive = false;
    c->waiting = false;
    bool resumes_waiting = std::exchange(c->answer_resumes_waiting, false);
    // Descriptors are never expected from a client.
    datagram.fds.clear();
    wire::Reader r(std::span<const uint8_t>(datagram.bytes).subspan(wire::kHeaderSize));
    Request q{*this, conn, *c, h.seq, r};
    if (!c->greeted && op != wire::Op::Hello) return q.bad();
    RequestHandler handler = requests_->find(op);
    if (!handler) return q.status(wire::Status::Unknown);
    handler(q);
    // An answer to a message sent while the thread waited, with nothing between, leaves it
    // waiting.
    if (op == wire::Op::SendReply && resumes_waiting)
        if (Connection* still = connection(conn)) still->waiting = true;
}

}  // namespace w32::server
