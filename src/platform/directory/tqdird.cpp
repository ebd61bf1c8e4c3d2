// tqdird: the directory of advertised services. It hears SAP advertisements on UDP (its
// listen address, and unless told otherwise the loopback and limited broadcast addresses),
// answers directory requests on its listen address, and ages entries out. Stops cleanly on
// SIGTERM or SIGINT. Its log goes to standard output through a writer that never holds up
// the service.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/directory/daemon_options.h"
#include "platform/directory/directory_service.h"
#include "platform/directory/log_writer.h"
#include "platform/net/socket_setup.h"
#include "platform/net/unique_fd.h"
#include "platform/signals/signals.h"

namespace {

using tq::net::UniqueFd;

struct Listener {
    UniqueFd socket;
    bool takes_requests;
};

// A lab's agents may all advertise at once (a burst of several hundred datagrams from one
// host when they start together); the kernel keeps them while the daemon is busy. Linux
// grants at most net.core.rmem_max unless the daemon may force more.
constexpr int kReceiveBufferBytes = 4 << 20;

// Unwritten log output kept while standard output is blocked.
constexpr std::size_t kLogBacklogBytes = 256 << 10;

// Broadcast sockets are shared (SO_REUSEADDR) so that every daemon on the host hears each
// broadcast; the request socket is not, so a second daemon on the same address fails.
UniqueFd bind_udp(tq::net::Ipv4Address address, std::uint16_t port, bool shared,
                  std::string &error) {
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) {
        error = std::strerror(errno);
        return socket;
    }
    int on = 1;
    if (shared) setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    int size = kReceiveBufferBytes;
    if (setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
        setsockopt(socket.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    sockaddr_in local = tq::net::socket_address(address, port);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        error = std::strerror(errno);
        socket.reset();
    }
    return socket;
}

// The receive buffer the kernel granted, in bytes of its own accounting (twice the request).
int receive_buffer_bytes(int socket) {
    int size = 0;
    socklen_t length = sizeof size;
    getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, &length);
    return size;
}

// Milliseconds until the next entry is due to expire, for poll(); -1 with none.
int next_wait_ms(const tq::directory::DirectoryService &service) {
    auto due = service.next_expiry();
    if (!due) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - tq::directory::Clock::now());
    // One more millisecond: an entry expires once it is strictly older than its age limit.
    return static_cast<int>(std::max<std::int64_t>(left.count() + 1, 0));
}

tq::net::Ipv4Address source_address(const sockaddr_in &sender) {
    return tq::net::Ipv4Address::from_network_order(sender.sin_addr.s_addr);
}

void serve_datagrams(Listener &listener, tq::directory::DirectoryService &service) {
    std::array<std::uint8_t, 2048> buffer;
    // Bounded per round so that a flood on one socket cannot starve the others or the signals.
    for (int round = 0; round < 256; ++round) {
        sockaddr_in sender{};
        socklen_t sender_length = sizeof sender;
        ssize_t received =
            ::recvfrom(listener.socket.get(), buffer.data(), buffer.size(), MSG_TRUNC,
                       reinterpret_cast<sockaddr *>(&sender), &sender_length);
        if (received < 0) return;  // EAGAIN: drained (other errors: try again next round)
        if (static_cast<std::size_t>(received) > buffer.size()) continue;
        std::span<const std::uint8_t> datagram(buffer.data(), static_cast<std::size_t>(received));
        auto now = tq::directory::Clock::now();
        if (!listener.takes_requests) {
            service.handle_advertisement(datagram, source_address(sender), now);
            continue;
        }
        if (auto reply = service.handle(datagram, source_address(sender), now)) {
            ::sendto(listener.socket.get(), reply->data(), reply->size(), MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr *>(&sender), sender_length);
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    const char *program = argc > 0 ? argv[0] : "tqdird";
    std::string error;
    auto options = tq::directory::parse_daemon_options(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "tqdird: %s\n%s", error.c_str(),
                     tq::directory::daemon_usage(program).c_str());
        return 2;
    }
    if (options->show_help) {
        std::fputs(tq::directory::daemon_usage(program).c_str(), stdout);
        return 0;
    }

    // SIGTERM and SIGINT are recorded and end the poll loop; replies to a vanished client
    // must not kill the daemon.
    tq::signals::install({SIGTERM, SIGINT}, {SIGPIPE});

    std::vector<Listener> listeners;
    UniqueFd requests = bind_udp(options->listen_address, options->port, false, error);
    if (!requests) {
        std::fprintf(stderr, "tqdird: cannot bind %s:%u: %s\n",
                     tq::net::to_text(options->listen_address).c_str(), options->port,
                     error.c_str());
        return 1;
    }
    listeners.push_back({std::move(requests), true});
    // A socket bound to one address does not receive broadcasts; the wildcard address does.
    if (options->hear_broadcasts && options->listen_address.host_order != 0) {
        for (auto broadcast : {tq::net::kLoopbackBroadcast, tq::net::kLimitedBroadcast}) {
            UniqueFd socket = bind_udp(broadcast, options->port, true, error);
            if (!socket) {
                std::fprintf(stderr, "tqdird: not hearing broadcasts to %s: %s\n",
                             tq::net::to_text(broadcast).c_str(), error.c_str());
                continue;
            }
            listeners.push_back({std::move(socket), false});
        }
    }

    tq::directory::LogWriter log(STDOUT_FILENO, kLogBacklogBytes);
    auto print_line = [&log](std::string_view line) { log.line(line); };
    tq::directory::DirectoryService service(
        std::chrono::seconds(3 * static_cast<std::int64_t>(options->expire_seconds)), print_line,
        options->max_entries);
    print_line("tqdird: listening on " + tq::net::to_text(options->listen_address) + ":" +
               std::to_string(options->port) + ", at most " +
               std::to_string(options->max_entries) + " entries");
    int granted = receive_buffer_bytes(listeners.front().socket.get());
    if (granted < kReceiveBufferBytes) {
        print_line("tqdird: the kernel granted a receive buffer of " + std::to_string(granted / 1024) +
                   " KiB; raise net.core.rmem_max to take large bursts of advertisements");
    }

    std::vector<pollfd> watched;
    for (const Listener &listener : listeners)
        watched.push_back({listener.socket.get(), POLLIN, 0});
    while (!tq::signals::stop_requested()) {
        tq::signals::wait(watched.data(), static_cast<int>(watched.size()), next_wait_ms(service));
        if (tq::signals::stop_requested()) break;
        for (std::size_t i = 0; i < listeners.size(); ++i) {
            if (watched[i].revents != 0) serve_datagrams(listeners[i], service);
        }
        service.expire(tq::directory::Clock::now());
    }
    print_line("tqdird: stopped");
    return 0;
}
