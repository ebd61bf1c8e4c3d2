// One request/reply exchange with the directory daemon over UDP.
#include "platform/directory/directory_client.h"

#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "platform/net/socket_setup.h"
#include "platform/net/unique_fd.h"

namespace tq::directory {
namespace {

// Request ids tell a late reply to an earlier try from the answer to this one.
std::uint32_t next_request_id() {
    // The process id is shifted into the upper 16 bits, so different processes start far apart:
    // pid 1234 starts at 1234 << 16 = 80871424 and hands out 80871425 first. The counter is
    // atomic, so concurrent callers get distinct ids, and wrapping past 2^32 is well defined for
    // an unsigned type.
    static std::atomic<std::uint32_t> next{static_cast<std::uint32_t>(::getpid()) << 16};
    return ++next;
}

// kNoAnswer lets the caller try again; kUnreachable ends the whole exchange at once.
enum class Exchange { kAnswered, kNoAnswer, kUnreachable };

Exchange try_once(int socket, const RequestDatagram &datagram, std::uint32_t request_id,
                  DirectoryReply &reply) {
    // An interrupted send counts as an unanswered try, so the next attempt resends. Any other send
    // failure means the daemon cannot be reached.
    if (::send(socket, datagram.data(), datagram.size(), MSG_NOSIGNAL) < 0)
        return errno == EINTR ? Exchange::kNoAnswer : Exchange::kUnreachable;
    // One budget covers the whole wait for this try, so dropped datagrams and interrupted polls do
    // not stretch it past kReplyWait.
    net::WaitBudget budget(static_cast<int>(kReplyWait.count()));
    for (;;) {
        pollfd readable{socket, POLLIN, 0};
        int ready = ::poll(&readable, 1, budget.remaining_ms());
        if (ready == 0) return Exchange::kNoAnswer;
        if (ready < 0) {
            if (errno == EINTR && budget.remaining_ms() != 0) continue;
            return Exchange::kNoAnswer;
        }
        ReplyDatagram buffer{};
        // MSG_TRUNC makes recv return a datagram's real length even when the datagram is longer
        // than the buffer, so the size check below skips longer and shorter datagrams alike.
        // MSG_DONTWAIT keeps a spurious wake-up from blocking beyond the budget.
        ssize_t received = ::recv(socket, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT);
        if (received < 0) {
            // The port refused the datagram (ICMP): nobody listens there, asking again is
            // pointless.
            if (errno == ECONNREFUSED) return Exchange::kUnreachable;
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return Exchange::kNoAnswer;
        }
        if (static_cast<std::size_t>(received) != buffer.size()) continue;
        auto decoded = decode_reply(buffer);
        // A well-formed reply with a different id, such as a late answer to the previous attempt,
        // is dropped and the wait goes on.
        if (decoded && decoded->request_id == request_id) {
            reply = *decoded;
            return Exchange::kAnswered;
        }
    }
}

}  // namespace

std::optional<DirectoryEndpoint> directory_endpoint() {
    DirectoryEndpoint endpoint;
    const char *configured = std::getenv("TQ_DIRECTORY");
    if (configured == nullptr || *configured == '\0') return endpoint;
    std::string_view text(configured);
    std::string_view address_text = text;
    if (auto colon = text.find(':'); colon != std::string_view::npos) {
        address_text = text.substr(0, colon);
        std::string_view port_text = text.substr(colon + 1);
        unsigned port = 0;
        auto [end, error] =
            std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
        if (error != std::errc{} || end != port_text.data() + port_text.size() || port == 0 ||
            port > 0xFFFF)
            return std::nullopt;
        endpoint.port = static_cast<std::uint16_t>(port);
    }
    auto address = net::parse_ipv4(address_text);
    if (!address) return std::nullopt;
    endpoint.address = *address;
    return endpoint;
}

std::optional<DirectoryReply> ask_directory(DirectoryRequest request) {
    auto endpoint = directory_endpoint();
    if (!endpoint) return std::nullopt;
    net::UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket) return std::nullopt;
    // Connected: only the daemon's datagrams arrive, and a closed port reports back.
    sockaddr_in daemon = net::socket_address(endpoint->address, endpoint->port);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&daemon), sizeof daemon) != 0)
        return std::nullopt;
    // The id is set here and overrides whatever the caller put in the request, so replies can be
    // matched to this call.
    request.request_id = next_request_id();
    RequestDatagram datagram = encode_request(request);
    DirectoryReply reply;
    // The same datagram is sent at most kAttempts times, so the call waits at most 2 × 300 = 600
    // ms for replies.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        switch (try_once(socket.get(), datagram, request.request_id, reply)) {
            case Exchange::kAnswered:
                return reply;
            case Exchange::kUnreachable:
                return std::nullopt;
            case Exchange::kNoAnswer:
                break;
        }
    }
    return std::nullopt;
}

}  // namespace tq::directory
