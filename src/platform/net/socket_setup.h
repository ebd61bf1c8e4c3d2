// Socket plumbing shared by the master transport, the agent endpoint and the datagram
// sockets: addresses, the options every session connection carries, and bounded waits.
#pragma once

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/net/ipv4_address.h"

namespace tq::net {

sockaddr_in socket_address(Ipv4Address address, std::uint16_t port);

// TCP_NODELAY (frames go out at once), keep-alive with short timers and TCP_USER_TIMEOUT,
// so a vanished peer ends the connection within about half a minute.
void set_connection_options(int fd);

// What is left of a wait of timeout_ms across several polls; -1 stands for no limit.
class WaitBudget {
  public:
    explicit WaitBudget(int timeout_ms);
    // For poll(): -1 without limit, else the milliseconds left (0 once spent).
    int remaining_ms() const;

  private:
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace tq::net
