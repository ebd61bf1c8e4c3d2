// The master's side of the session with the current slave: the endpoint, connecting, and
// the one request/reply exchange every operation is built from.
#pragma once

namespace tq::session {

// Connects to the slave with this identifier ("network/node" in hexadecimal). When
// advertised_name is not null, every poll while connecting checks that the name is still
// advertised with this address. Returns 0, or the MyMasterQuit result after its message.
short connect(const char *identifier, const char *advertised_name);

// Closes the endpoint (connection, socket, control block); part of the library clean-up.
void close_endpoint();

}  // namespace tq::session
