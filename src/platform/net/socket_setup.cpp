// Addresses, connection options and wait budgets for the transport's sockets.
#include "platform/net/socket_setup.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

namespace tq::net {
namespace {

// With these timers an idle connection is probed after 10 s and dropped after 3 unanswered probes
// 5 s apart, about 25 s in all. The 30 s user time-out bounds data that was sent but not
// acknowledged.
constexpr int kKeepAliveIdleSeconds = 10;
constexpr int kKeepAliveIntervalSeconds = 5;
constexpr int kKeepAliveProbes = 3;
constexpr unsigned kUserTimeoutMs = 30000;

}  // namespace

sockaddr_in socket_address(Ipv4Address address, std::uint16_t port) {
    sockaddr_in socket_address{};
    socket_address.sin_family = AF_INET;
    socket_address.sin_port = htons(port);
    socket_address.sin_addr.s_addr = address.network_order();
    return socket_address;
}

void set_connection_options(int fd) {
    // Best effort: a connection without them still works, it only notices a dead peer later.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds, sizeof(int));
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds, sizeof(int));
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof(int));
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUserTimeoutMs, sizeof kUserTimeoutMs);
}

// A negative timeout leaves the deadline empty, which remaining_ms reports as -1. A timeout of 0
// sets the deadline to now, so the first poll does not block.
WaitBudget::WaitBudget(int timeout_ms) {
    if (timeout_ms >= 0)
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
}

int WaitBudget::remaining_ms() const {
    if (!deadline_) return -1;
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*deadline_ - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace tq::net
