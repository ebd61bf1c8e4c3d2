// Test helpers for the transport: a master endpoint driven the way the session drives it,
// and frames with recognisable contents. Every test picks its own 127.21.x.y address.
#pragma once

#include <cstdint>

#include "platform/net/ipx_address.h"
#include "platform/net/spx.h"
#include "platform/net/spx_connection.h"

namespace nettest {

using tq::net::Frame;
using tq::net::Ipv4Address;

inline Frame numbered_frame(std::uint8_t seed) {
    Frame frame;
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(seed + i * 7);
    return frame;
}

// One master endpoint: allocated, socket and connection opened, as the session opens it.
class Master {
  public:
    Master() {
        tq::net::SpxAllocateControlBlock(2, 0, &block_);
        std::uint16_t socket = 0;
        tq::net::SpxOpenSocket(block_, &socket);
        tq::net::SpxOpenConnection(block_);
    }
    ~Master() {
        tq::net::SpxCloseConnection(block_);
        tq::net::SpxCloseSocket(block_);
        tq::net::SpxFreeControlBlock(block_);
    }
    Master(const Master &) = delete;
    Master &operator=(const Master &) = delete;

    tq::net::SpxControlBlock *block() { return block_; }

    // Establishes and polls with the shortest wait until the request completes.
    std::uint32_t connect(Ipv4Address node, std::uint16_t port = tq::net::kSlaveSocket) {
        return connect_to(tq::net::make_ipx_address(0, node, port));
    }
    std::uint32_t connect_to(const tq::net::IpxAddress &address) {
        if (std::uint32_t status = tq::net::SpxEstablishConnection(block_, address.data()))
            return status;
        while (tq::net::SpxCheckRequestComplete(block_, 1) > 0) {
        }
        return tq::net::SpxRequestStatus(block_);
    }
    std::uint32_t send(Frame &frame) {
        return complete(tq::net::SpxSendMessage(block_, {frame.data(), frame.size()}));
    }
    std::uint32_t receive(Frame &frame) {
        return complete(tq::net::SpxReceiveMessage(block_, {frame.data(), frame.size()}));
    }
    std::uint32_t terminate() { return complete(tq::net::SpxTerminateConnection(block_)); }

  private:
    std::uint32_t complete(std::uint32_t started) {
        if (started != 0) return started;
        while (tq::net::SpxCheckRequestComplete(block_, -1) > 0) {
        }
        return tq::net::SpxRequestStatus(block_);
    }

    tq::net::SpxControlBlock *block_ = nullptr;
};

}  // namespace nettest
