// IPX datagrams as UDP datagrams: a socket bound to (own IPv4, port) with SO_BROADCAST, so
// the SAP sender can reach a broadcast address as well as a directory daemon by unicast.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/net/ipv4_address.h"
#include "platform/net/net_result.h"
#include "platform/net/spx.h"
#include "platform/net/unique_fd.h"

namespace tq::net {

class IpxDatagramSocket {
  public:
    // Binds (address, port); the agents' SAP senders use kSapSenderSocket (36898).
    NetResult open(Ipv4Address address, std::uint16_t port = kSapSenderSocket);
    bool is_open() const { return socket_.valid(); }
    int fd() const { return socket_.get(); }
    void close() { socket_.reset(); }

    // One datagram to (destination, port); the SAP destination port is kSapSocket.
    NetResult send_to(Ipv4Address destination, std::uint16_t port,
                      std::span<const std::uint8_t> datagram);
    // Waits up to timeout_ms (-1: without limit) for one datagram; `length` is its full
    // size (it was cut to the buffer when larger) and `source` its sender.
    NetResult receive(std::span<std::uint8_t> buffer, std::size_t &length, Ipv4Address &source,
                      std::uint16_t &source_port, int timeout_ms);

  private:
    UniqueFd socket_;
};

}  // namespace tq::net
