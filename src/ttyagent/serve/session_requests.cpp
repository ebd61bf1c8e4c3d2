// Handling the requests of one master.
#include "ttyagent/serve/session_requests.h"

#include <algorithm>
#include <cstdio>

#include "ttyagent/agent_options.h"

namespace tq::ttyagent {
namespace {

constexpr std::size_t kPasswordOffset = net::frame::kPayload;
constexpr std::size_t kPasswordField = net::frame::kPasswordField;  // request bytes 2-49
constexpr std::size_t kNameOffset = net::frame::kPayload;

// A NUL-terminated text inside `length` bytes of the request (all of them without a NUL).
std::string_view field_text(const Packet &packet, std::size_t offset, std::size_t length) {
    const char *start = reinterpret_cast<const char *>(packet.data() + offset);
    const char *end = std::find(start, start + length, '\0');
    return std::string_view(start, static_cast<std::size_t>(end - start));
}

}  // namespace

Session::Session(std::string password, std::string sap_name)
    : password_(std::move(password)),
      sap_name_(std::move(sap_name)),
      password_needed_(!password_.empty()) {
    sap_name_.resize(std::min(sap_name_.size(), kStoredNameLimit));
}

void Session::begin() {
    receive_sequence_ = 0;
    send_sequence_ = 0;
    password_needed_ = !password_.empty();
    sequence_reported_ = false;
}

void Session::check_password(const Packet &request) {
    if (password_.empty()) return;
    std::string_view given = field_text(request, kPasswordOffset, kPasswordField);
    password_needed_ = given.empty() || to_upper(given) != to_upper(password_);
}

SendOutcome Session::send(SessionPort &port) {
    send_buffer_[0] = send_sequence_++;
    return port.send(send_buffer_);
}

// The buffer as last sent, with the sequence, the status and the password flag renewed.
// The flag is always written: after a screen reply byte 10 holds stream data, which the
// master would take for a refused password.
SendOutcome Session::reply(SessionPort &port, std::uint8_t status, bool password_refused) {
    send_buffer_[1] = status;
    send_buffer_[kPasswordFlagOffset] = password_refused ? 1 : 0;
    return send(port);
}

SendOutcome Session::cleared_reply(SessionPort &port) {
    send_buffer_.fill(0);
    return send(port);
}

// A request the password guards, refused: a cleared packet with status 1 and the password
// flag, which tells the master why.
SendOutcome Session::refused_reply(SessionPort &port) {
    send_buffer_.fill(0);
    send_buffer_[1] = 1;
    send_buffer_[kPasswordFlagOffset] = 1;
    return send(port);
}

SendOutcome Session::handle(const Packet &request, const ScreenBlock &screen, SessionPort &port) {
    if (request[0] == receive_sequence_) {
        ++receive_sequence_;
    } else if (!sequence_reported_) {
        // Once: a master out of step stays so, and one frame of it per line would let a
        // hostile client flood the local terminal.
        sequence_reported_ = true;
        char text[80];
        std::snprintf(text, sizeof text, "TA: recID is off.  Received %d and expected %d\n",
                      request[0], receive_sequence_);
        port.report(text);
    }

    switch (request[1]) {
        case request::kKeys:
            if (!password_needed_) port.type(typed_bytes(request));
            return reply(port, 0, password_needed_);
        case request::kScreen:
            check_password(request);
            return send_screen_reply(screen, password_needed_, send_buffer_,
                                     [&](Packet &) { return send(port); });
        case request::kEndKeys:
            if (!password_needed_) end_keys_ = request;
            return reply(port, 0, password_needed_);
        // What the directory shows of the slave is guarded like its keyboard.
        case request::kLock:
            if (password_needed_) return refused_reply(port);
            advertising_wanted_ = false;
            return cleared_reply(port);
        case request::kUnlock:
            if (password_needed_) return refused_reply(port);
            advertising_wanted_ = true;
            return cleared_reply(port);
        case request::kCleared:
            return cleared_reply(port);
        case request::kNewName:
            if (password_needed_) return refused_reply(port);
            sap_name_ = field_text(request, kNameOffset, kStoredNameLimit);
            return reply(port, 0, false);
        case request::kPasswordCheck:
            check_password(request);
            return reply(port, password_needed_ ? 1 : 0, password_needed_);
        default:
            return reply(port, 0, false);
    }
}

std::optional<std::string> Session::take_end_keys() {
    if (!end_keys_) return std::nullopt;
    std::string bytes = typed_bytes(*end_keys_);
    end_keys_.reset();
    return bytes;
}

}  // namespace tq::ttyagent
