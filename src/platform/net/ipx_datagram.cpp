// UDP sockets standing in for IPX datagram endpoints.
#include "platform/net/ipx_datagram.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/net/socket_setup.h"

namespace tq::net {

NetResult IpxDatagramSocket::open(Ipv4Address address, std::uint16_t port) {
    // Any earlier socket is closed first. socket_ takes the new one only after bind succeeds, so a
    // failed open leaves the object closed.
    close();
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket) return {NetStatus::kError, errno};
    // Without it Linux refuses a send to a broadcast address with EACCES.
    int on = 1;
    if (setsockopt(socket.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return {NetStatus::kError, errno};
    sockaddr_in local = socket_address(address, port);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        return {NetStatus::kError, errno};
    socket_ = std::move(socket);
    return net_ok();
}

NetResult IpxDatagramSocket::send_to(Ipv4Address destination, std::uint16_t port,
                                     std::span<const std::uint8_t> datagram) {
    if (!socket_) return {NetStatus::kError, EBADF};
    sockaddr_in remote = socket_address(destination, port);
    ssize_t sent;
    // A send interrupted by a signal is retried. MSG_NOSIGNAL keeps a failed send from raising
    // SIGPIPE.
    do {
        sent = ::sendto(socket_.get(), datagram.data(), datagram.size(), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr *>(&remote), sizeof remote);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return {NetStatus::kError, errno};
    // A sent count shorter than the datagram is reported as a failure with EMSGSIZE.
    if (static_cast<std::size_t>(sent) != datagram.size()) return {NetStatus::kError, EMSGSIZE};
    return net_ok();
}

NetResult IpxDatagramSocket::receive(std::span<std::uint8_t> buffer, std::size_t &length,
                                     Ipv4Address &source, std::uint16_t &source_port,
                                     int timeout_ms) {
    if (!socket_) return {NetStatus::kError, EBADF};
    pollfd readable{socket_.get(), POLLIN, 0};
    // A timeout_ms of 0 only checks whether a datagram is waiting; -1 waits without limit.
    int ready = ::poll(&readable, 1, timeout_ms);
    if (ready == 0) return {NetStatus::kTimedOut, 0};
    if (ready < 0) return {errno == EINTR ? NetStatus::kInterrupted : NetStatus::kError, errno};
    sockaddr_in sender{};
    socklen_t sender_length = sizeof sender;
    // MSG_TRUNC: the full size comes back even when the buffer was too small.
    ssize_t received =
        ::recvfrom(socket_.get(), buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                   reinterpret_cast<sockaddr *>(&sender), &sender_length);
    if (received < 0) {
        // That EAGAIN is reported as a timeout, as if poll had found nothing.
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {NetStatus::kTimedOut, 0};
        return {errno == EINTR ? NetStatus::kInterrupted : NetStatus::kError, errno};
    }
    // Because of MSG_TRUNC this can exceed buffer.size(); only the first buffer.size() bytes were
    // stored.
    length = static_cast<std::size_t>(received);
    source = Ipv4Address::from_network_order(sender.sin_addr.s_addr);
    source_port = ntohs(sender.sin_port);
    return net_ok();
}

}  // namespace tq::net
