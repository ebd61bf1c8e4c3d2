// The agent's listening endpoint: TCP on (own IPv4, 36897) with SO_REUSEADDR and a backlog
// of 1. An agent serves one master at a time: it closes the listener once a master is
// accepted (a second master's connect is then refused instead of waiting in the backlog)
// and listens again after the disconnect.
#pragma once

#include <cstdint>

#include "platform/net/ipv4_address.h"
#include "platform/net/net_result.h"
#include "platform/net/spx.h"
#include "platform/net/spx_connection.h"
#include "platform/net/unique_fd.h"

namespace tq::net {

class SpxListener {
  public:
    // Binds and listens (again, after close()). Port 0 takes any free port (tests);
    // kError with EADDRINUSE when another agent holds the address.
    NetResult listen(Ipv4Address address, std::uint16_t port = kSlaveSocket);
    bool is_listening() const { return socket_.valid(); }
    std::uint16_t port() const { return port_; }
    Ipv4Address address() const { return address_; }
    int fd() const { return socket_.get(); }  // for the agent's own poll sets

    // Waits up to timeout_ms (-1: without limit) for a master and accepts it into
    // `connection`. kTimedOut when none came, kInterrupted on a signal (EINTR).
    NetResult accept(SpxConnection &connection, int timeout_ms = -1);
    // Stops listening; connects are refused until listen() is called again.
    void close();

  private:
    UniqueFd socket_;
    Ipv4Address address_;
    std::uint16_t port_ = 0;
};

}  // namespace tq::net
