// The agent's listening socket: bind, listen with a backlog of 1, accept one master.
#include "platform/net/spx_listener.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/net/socket_setup.h"

namespace tq::net {

NetResult SpxListener::listen(Ipv4Address address, std::uint16_t port) {
    close();
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) return {NetStatus::kError, errno};
    // A restarted agent must not be refused its port while old connections sit in TIME_WAIT.
    int on = 1;
    setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local = socket_address(address, port);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        return {NetStatus::kError, errno};
    if (::listen(socket.get(), 1) != 0) return {NetStatus::kError, errno};
    socklen_t length = sizeof local;
    if (::getsockname(socket.get(), reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return {NetStatus::kError, errno};
    socket_ = std::move(socket);
    address_ = address;
    port_ = ntohs(local.sin_port);
    return net_ok();
}

NetResult SpxListener::accept(SpxConnection &connection, int timeout_ms) {
    if (!socket_) return {NetStatus::kError, EBADF};
    WaitBudget budget(timeout_ms);
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int accepted = ::accept4(socket_.get(), reinterpret_cast<sockaddr *>(&peer), &length,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (accepted >= 0) {
            connection = SpxConnection(UniqueFd(accepted),
                                       Ipv4Address::from_network_order(peer.sin_addr.s_addr));
            return net_ok();
        }
        // A connect that was reset while queued is not the agent's failure: wait for the next.
        if (errno == ECONNABORTED) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return net_failure(errno);

        pollfd readable{socket_.get(), POLLIN, 0};
        int ready = ::poll(&readable, 1, budget.remaining_ms());
        if (ready == 0) return {NetStatus::kTimedOut, 0};
        if (ready < 0) return net_failure(errno);  // EINTR: kInterrupted
    }
}

void SpxListener::close() {
    socket_.reset();
    port_ = 0;
}

}  // namespace tq::net
