// The agent's side of one master connection: whole frames in, whole frames out.
#include "platform/net/spx_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/net/socket_setup.h"

namespace tq::net {

SpxConnection::SpxConnection(UniqueFd socket, Ipv4Address peer)
    : socket_(std::move(socket)), peer_(peer) {
    set_connection_options(socket_.get());
}

// Each recv asks only for what the current frame still lacks, so bytes of the next frame stay in
// the socket. partial_ and partial_length_ survive a time-out: if 300 bytes arrive and then the
// wait times out, those 300 are kept and the next call asks for 212.
NetResult SpxConnection::receive_frame(Frame &frame, int timeout_ms) {
    if (!socket_) return {NetStatus::kError, EBADF};
    // One budget serves the whole call, so all the polls below together wait at most timeout_ms.
    WaitBudget budget(timeout_ms);
    while (partial_length_ < kFrameSize) {
        ssize_t received = ::recv(socket_.get(), partial_.data() + partial_length_,
                                  kFrameSize - partial_length_, MSG_DONTWAIT);
        if (received > 0) {
            partial_length_ += static_cast<std::size_t>(received);
            continue;
        }
        if (received == 0) return {NetStatus::kDisconnected, 0};
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return net_failure(errno);

        pollfd readable{socket_.get(), POLLIN, 0};
        int ready = ::poll(&readable, 1, budget.remaining_ms());
        // With timeout_ms 0 the budget is already spent, so poll returns 0 at once.
        if (ready == 0) return {NetStatus::kTimedOut, 0};
        if (ready < 0) return net_failure(errno);  // EINTR: kInterrupted
    }
    frame = partial_;
    // Resetting the count after the copy makes the next call start a fresh frame.
    partial_length_ = 0;
    return net_ok();
}

NetResult SpxConnection::send_frame(std::span<const std::uint8_t, kFrameSize> frame) {
    return send_frames(frame);
}

NetResult SpxConnection::send_frames(std::span<const std::uint8_t> frames) {
    if (!socket_) return {NetStatus::kError, EBADF};
    // Only whole frames go out: 1024 bytes pass, 1000 fail with EINVAL.
    if (frames.size() % kFrameSize != 0) return {NetStatus::kError, EINVAL};
    const std::size_t total = frames.size();
    for (;;) {
        if (NetResult result = send_now(frames); !result.ok()) return result;
        if (frames.empty()) return net_ok();
        pollfd writable{socket_.get(), POLLOUT, 0};
        // There is no time limit here, so a send waits for room as long as the connection lasts.
        // An EINTR after part of the frames has been sent loops back and resumes where send_now
        // stopped.
        if (::poll(&writable, 1, -1) < 0) {
            // Once part of a frame has left, finish it: a cut frame puts the master out of step.
            if (errno == EINTR && frames.size() == total) return {NetStatus::kInterrupted, EINTR};
            if (errno != EINTR) return net_failure(errno);
        }
    }
}

NetResult SpxConnection::send_now(std::span<const std::uint8_t> &bytes) {
    if (!socket_) return {NetStatus::kError, EBADF};
    while (!bytes.empty()) {
        ssize_t sent =
            ::send(socket_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(sent));
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        return net_failure(errno);
    }
    return net_ok();
}

void SpxConnection::close() {
    socket_.reset();
    // Dropping the partial count makes holds_part_frame false once the connection is closed.
    partial_length_ = 0;
}

}  // namespace tq::net
