// Frame I/O over SOCK_SEQPACKET with SCM_RIGHTS.
#include "platform/win/proto/socket_io.h"

#include "platform/win/proto/wire.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace w32::wire {

// Closes the descriptor held before taking the new one, so reset() with no argument closes and
// empties the handle; a negative value is never closed.
void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

IoResult send_frame(int socket, std::span<const uint8_t> frame, std::span<const int> fds,
                    bool nonblocking) {
    // sendmsg takes a non-const iovec pointer, but the frame's bytes are only read.
    iovec iov{const_cast<uint8_t*>(frame.data()), frame.size()};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // Aligned for cmsghdr because CMSG_FIRSTHDR and CMSG_DATA address this buffer as control
    // headers; it is sized for kMaxFds, the most a frame carries.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
    if (!fds.empty()) {
        // At most kMaxFds descriptors are attached; with six given, only the first four go out.
        std::size_t n = std::min(fds.size(), kMaxFds);
        msg.msg_control = control;
        // The control length covers exactly n descriptors, so the receiver counts n and no more.
        msg.msg_controllen = CMSG_SPACE(sizeof(int) * n);
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int) * n);
        std::memcpy(CMSG_DATA(c), fds.data(), sizeof(int) * n);
    }
    // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE, reported as Closed, instead of
    // raising SIGPIPE.
    int flags = MSG_NOSIGNAL | (nonblocking ? MSG_DONTWAIT : 0);
    for (;;) {
        ssize_t n = ::sendmsg(socket, &msg, flags);
        if (n >= 0) return IoResult::Done;
        // An interrupted call sent nothing and is simply retried.
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return IoResult::WouldBlock;
        if (errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN) return IoResult::Closed;
        return IoResult::Failed;
    }
}

// The capacity exceeds kMaxFrame, so a datagram just over the limit still arrives whole and is
// rejected by its length in receive_frame; one larger than the capacity is caught by MSG_TRUNC
// instead.
ReceiveBuffer::ReceiveBuffer() : bytes_(new uint8_t[kCapacity]) {
    static_assert(kCapacity > kMaxFrame);
}

void size_send_buffer(int socket) {
    // Twice the largest frame.
    int size = static_cast<int>(2 * kMaxFrame);
    ::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
}

IoResult receive_frame(int socket, Datagram& out, bool nonblocking) {
    // Allocates a fresh 256 KiB buffer on every call.
    ReceiveBuffer room;
    return receive_frame(socket, room, out, nonblocking);
}

IoResult receive_frame(int socket, ReceiveBuffer& room, Datagram& out, bool nonblocking) {
    // Cleared first, so on any result other than Done the caller never sees bytes or descriptors
    // of an earlier frame.
    out.bytes.clear();
    out.fds.clear();
    std::span<uint8_t> space = room.space();
    iovec iov{space.data(), space.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFds)];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    // MSG_CMSG_CLOEXEC marks received descriptors close-on-exec as they arrive.
    int flags = MSG_CMSG_CLOEXEC | (nonblocking ? MSG_DONTWAIT : 0);
    ssize_t n;
    for (;;) {
        n = ::recvmsg(socket, &msg, flags);
        if (n >= 0) break;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return IoResult::WouldBlock;
        if (errno == ECONNRESET) return IoResult::Closed;
        return IoResult::Failed;
    }
    // Descriptors are taken before the status checks below, so every one the kernel delivered is
    // owned by a UniqueFd in `out`, even when the frame is then reported Closed or Failed.
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        // For three descriptors cmsg_len is CMSG_LEN(12); subtracting CMSG_LEN(0) leaves 12 bytes,
        // which is 3 ints.
        std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            // Copied rather than cast because CMSG_DATA need not be aligned for int.
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            out.fds.emplace_back(fd);
        }
    }
    // A zero return is taken as the peer having closed.
    if (n == 0) return IoResult::Closed;
    if ((msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) || static_cast<std::size_t>(n) > kMaxFrame)
        return IoResult::Failed;
    out.bytes.assign(space.data(), space.data() + n);
    return IoResult::Done;
}

int connect_desktop(const char* path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL, so a path exactly as long as sun_path is
    // refused.
    if (std::strlen(path) >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::strcpy(addr.sun_path, path);
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    size_send_buffer(fd);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // close() may overwrite errno, so connect's error is saved and restored for the caller.
        int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

}  // namespace w32::wire
