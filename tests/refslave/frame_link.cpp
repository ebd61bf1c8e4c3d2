// Slave-side TCP plumbing for whole frames.
#include "refslave/frame_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <system_error>

namespace tqtest::refslave {

// Opens the listening socket, accepts connections and carries whole 512-byte frames over them, all
// non-blocking. A connection from AcceptConnection is read with FrameReader::Read, whose buffer
// keeps a partial frame between calls so the caller can simply try again after kPending. WriteAll
// sends a reply, polling for room whenever the socket is full. Failures while opening the listener
// throw std::system_error; reading and writing report only through their results.
UniqueFd OpenListener(const std::string &ipv4, std::uint16_t port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd) throw std::system_error(errno, std::generic_category(), "listener socket");
    const int on = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    // A malformed address leaves errno unset, so EINVAL is reported instead.
    if (inet_pton(AF_INET, ipv4.c_str(), &sa.sin_addr) != 1) {
        throw std::system_error(EINVAL, std::generic_category(), "listener address " + ipv4);
    }
    // A failure of either bind or listen throws with that call's errno.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0 ||
        ::listen(fd.get(), 4) != 0) {
        throw std::system_error(errno, std::generic_category(), "listen on " + ipv4);
    }
    return fd;
}

UniqueFd AcceptConnection(int listener) {
    UniqueFd fd(::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (fd) {
        const int on = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return fd;
}

FrameReader::Result FrameReader::Read(int fd, Frame &frame) {
    // have_ survives across calls, so a frame split over several recv calls is put together here.
    while (have_ < kFrameSize) {
        const ssize_t n = ::recv(fd, buffer_.data() + have_, kFrameSize - have_, 0);
        if (n > 0) {
            have_ += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Result::kPending;
        } else {
            // A zero return (end of stream) or any other error; the partial bytes stay until
            // Reset.
            return Result::kClosed;  // end of stream, reset, ...
        }
    }
    frame = buffer_;
    // Cleared only after the copy, so the next call starts a new frame.
    have_ = 0;
    return Result::kFrame;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::atomic<bool> &abort) {
    while (!bytes.empty()) {
        if (abort.load()) return false;
        // MSG_NOSIGNAL turns a vanished peer into an error result rather than SIGPIPE.
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            // Waits at most 50 ms and ignores the result; the loop then checks abort and tries
            // again.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 50);
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace tqtest::refslave
