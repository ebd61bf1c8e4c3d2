// Whether a master's address is on this host's loopback: an agent without a password serves
// no one else unless told that its network is trusted.
#pragma once

#include <sys/socket.h>

#include <string>

namespace tq::ttyagent {

// 127.0.0.0/8, ::1 and 127.0.0.0/8 mapped into IPv6 (::ffff:127.x.y.z); nothing else,
// nor an address too short for its family.
bool is_loopback_peer(const sockaddr *address, socklen_t length);

// The address as text for the log ("192.0.2.7", "2001:db8::1"), "unknown" when unreadable.
std::string peer_text(const sockaddr *address, socklen_t length);

}  // namespace tq::ttyagent
