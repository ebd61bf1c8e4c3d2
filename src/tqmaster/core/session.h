// The master's side of the session with the current slave: the endpoint, connecting, and
// the one request/reply exchange every operation is built from.
#pragma once

#include <cstdint>

#include "tqmaster/core/packet_bytes.h"

namespace tq::session {

// Connects to the slave with this identifier ("network/node" in hexadecimal). When
// advertised_name is not null, every poll while connecting checks that the name is still
// advertised with this address. Returns 0, or the MyMasterQuit result after its message.
short connect(const char *identifier, const char *advertised_name);

// Closes the endpoint (connection, socket, control block); part of the library clean-up.
void close_endpoint();

// The request being built (bytes 1 on are the caller's; Send writes byte 0) and the last
// reply received.
PacketBytes request_packet();
ConstPacketBytes reply_packet();

// Writes the request code, sends the request and, for `exchange`, reads one reply.
// 0, or the MyMasterQuit result of the failing step.
short send_request(std::uint8_t code);
short exchange(std::uint8_t code);

// The network message of the last screen reply (256 bytes, NUL-terminated).
void set_network_message(const char *text);
void clear_network_message();

}  // namespace tq::session
