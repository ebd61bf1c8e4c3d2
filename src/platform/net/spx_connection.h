// One accepted master connection on the agent side: whole 512-byte frames over TCP.
// A frame that arrives in pieces is collected across calls, so a receive that times out
// part-way never puts the stream out of step.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/net/ipv4_address.h"
#include "platform/net/net_result.h"
#include "platform/net/spx.h"
#include "platform/net/unique_fd.h"

namespace tq::net {

using Frame = std::array<std::uint8_t, kFrameSize>;

class SpxConnection {
  public:
    SpxConnection() = default;
    // Takes an accepted socket; sets TCP_NODELAY and the keep-alive timers.
    SpxConnection(UniqueFd socket, Ipv4Address peer);

    bool is_open() const { return socket_.valid(); }
    Ipv4Address peer() const { return peer_; }
    int fd() const { return socket_.get(); }  // for the agent's own poll sets

    // Receives one whole frame. timeout_ms -1 waits without limit, 0 only takes what is
    // there. kOk: `frame` holds the frame. kTimedOut / kInterrupted: nothing complete yet
    // (bytes already read are kept for the next call). kDisconnected: the master closed
    // or reset the connection (recv 0, ECONNRESET, ETIMEDOUT) - the disconnect event.
    NetResult receive_frame(Frame &frame, int timeout_ms = -1);
    // Sends one whole frame (MSG_NOSIGNAL). EPIPE / ECONNRESET are kDisconnected, never a
    // signal. kInterrupted only when a signal came before any byte of the frame left.
    NetResult send_frame(std::span<const std::uint8_t, kFrameSize> frame);
    // Sends frames that lie back to back (a whole number of them) with one write where the
    // socket takes them all, so a reply of several frames travels as one stream.
    NetResult send_frames(std::span<const std::uint8_t> frames);
    // Sends what the socket takes of `bytes` now, without waiting, and drops it from the
    // front of `bytes`; kOk also when there was no room (wait for POLLOUT and call again).
    NetResult send_now(std::span<const std::uint8_t> &bytes);
    // Whether part of a frame has arrived and the rest not yet.
    bool holds_part_frame() const { return partial_length_ > 0; }
    // Ends the connection (the agent's disconnect); safe to call when already closed.
    void close();

  private:
    UniqueFd socket_;
    Ipv4Address peer_;
    Frame partial_{};
    std::size_t partial_length_ = 0;
};

}  // namespace tq::net
