// One master's requests, answered from the screen block: the sequences, the password
// rules, typing, the end keys stored for after the disconnect, lock and unlock, and the
// advertised name. The socket and the pseudo-terminal stay behind SessionPort, so the
// handler runs the same in the communications process, in tests and under a fuzzer.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/session_frame.h"
#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/serve/key_records.h"
#include "ttyagent/serve/screen_reply.h"

namespace tq::ttyagent {

class SessionPort {
  public:
    virtual ~SessionPort() = default;
    // Sends one whole packet, its sequence already written.
    virtual SendOutcome send(const Packet &packet) = 0;
    // Writes typed bytes into the pseudo-terminal.
    virtual void type(std::string_view bytes) = 0;
    // A line for the local terminal.
    virtual void report(std::string_view text) = 0;
};

namespace request = net::frame::request;

class Session {
  public:
    // `password` empty: none. The name is cut to 49 characters.
    Session(std::string password, std::string sap_name);

    // A master was accepted: sequences from 0, and a password to be given again, since the
    // master before may have been the only one that knew it.
    void begin();

    // Handles one request; stops at the first packet that could not be sent. While the
    // password is needed, keys are not typed and locking, unlocking and renaming are refused
    // (status 1, byte 10 = 1). A request out of sequence is reported once per connection.
    SendOutcome handle(const Packet &request, const ScreenBlock &screen, SessionPort &port);

    // The keys of the last request 4, once; the caller types them after the disconnect.
    std::optional<std::string> take_end_keys();

    bool advertising_wanted() const { return advertising_wanted_; }
    // The lease ended with no master: the slave advertises again, as after an unlock.
    void end_lock() { advertising_wanted_ = true; }
    const std::string &sap_name() const { return sap_name_; }
    bool password_needed() const { return password_needed_; }

  private:
    void check_password(const Packet &request);
    SendOutcome send(SessionPort &port);
    SendOutcome reply(SessionPort &port, std::uint8_t status, bool password_refused);
    SendOutcome cleared_reply(SessionPort &port);
    SendOutcome refused_reply(SessionPort &port);

    std::string password_;
    std::string sap_name_;
    bool password_needed_;
    bool advertising_wanted_ = true;
    std::uint8_t receive_sequence_ = 0;
    std::uint8_t send_sequence_ = 0;
    bool sequence_reported_ = false;  // the connection's first out-of-step request was shown
    Packet send_buffer_{};
    std::optional<Packet> end_keys_;
};

}  // namespace tq::ttyagent
