// The agent's own address, network number and SAP destination, from the environment.
#include "platform/net/local_address.h"

#include <sys/socket.h>

#include <cstdlib>
#include <string_view>

#include "platform/net/socket_setup.h"
#include "platform/net/spx.h"
#include "platform/net/unique_fd.h"

namespace tq::net {
namespace {

const char *environment_value(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// The source address the routing table picks for datagrams to `destination`: a UDP connect
// sends nothing, it only chooses the route.
std::optional<Ipv4Address> source_address_toward(Ipv4Address destination) {
    UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!probe) return std::nullopt;
    int on = 1;
    setsockopt(probe.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in remote = socket_address(destination, kSapSocket);
    if (::connect(probe.get(), reinterpret_cast<const sockaddr *>(&remote), sizeof remote) != 0)
        return std::nullopt;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(probe.get(), reinterpret_cast<sockaddr *>(&local), &length) != 0)
        return std::nullopt;
    Ipv4Address address = Ipv4Address::from_network_order(local.sin_addr.s_addr);
    if (address.host_order == 0) return std::nullopt;
    return address;
}

}  // namespace

std::optional<Ipv4Address> own_ipv4_address() {
    if (const char *configured = environment_value("TQ_IPX_ADDRESS")) return parse_ipv4(configured);
    // Toward the configured destination when there is one, else toward the broadcast that
    // reaches the local network.
    Ipv4Address toward = kLimitedBroadcast;
    if (const char *destination = environment_value("TQ_SAP_DESTINATION")) {
        auto parsed = parse_ipv4(destination);
        if (parsed) toward = *parsed;
    }
    return source_address_toward(toward).value_or(kLoopbackAddress);
}

std::optional<std::uint32_t> own_network_number() {
    const char *configured = environment_value("TQ_IPX_NETWORK");
    if (configured == nullptr) return 0;
    std::string_view text(configured);
    if (text.size() > 8) return std::nullopt;
    std::uint32_t network = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        network = (network << 4) | static_cast<std::uint32_t>(digit);
    }
    return network;
}

std::optional<Ipv4Address> sap_destination(Ipv4Address own_address) {
    if (const char *configured = environment_value("TQ_SAP_DESTINATION"))
        return parse_ipv4(configured);
    return own_address.is_loopback() ? kLoopbackBroadcast : kLimitedBroadcast;
}

}  // namespace tq::net
