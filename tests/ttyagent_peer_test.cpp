// Which masters count as loopback ones, for an agent without a password: the address as the
// accept gave it, by family, and its text for the refusal line.
#include "ttyagent/serve/peer_check.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct PeerCase {
    const char *address;  // IPv4 or IPv6 text
    bool loopback;
};

sockaddr_storage socket_address(const char *text, socklen_t &length) {
    sockaddr_storage storage{};
    auto *ipv4 = reinterpret_cast<sockaddr_in *>(&storage);
    auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&storage);
    if (::inet_pton(AF_INET, text, &ipv4->sin_addr) == 1) {
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(40000);
        length = sizeof(sockaddr_in);
    } else if (::inet_pton(AF_INET6, text, &ipv6->sin6_addr) == 1) {
        ipv6->sin6_family = AF_INET6;
        ipv6->sin6_port = htons(40000);
        length = sizeof(sockaddr_in6);
    } else {
        ADD_FAILURE() << "not an address: " << text;
    }
    return storage;
}

TEST(TerminalAgentPeers, OnlyLoopbackAddressesAreLoopbackPeers) {
    const std::vector<PeerCase> cases = {
        {"127.0.0.1", true},
        {"127.0.0.0", true},
        {"127.255.255.255", true},
        {"127.25.2.1", true},
        {"126.255.255.255", false},  // just below 127/8
        {"128.0.0.0", false},        // just above
        {"0.0.0.0", false},
        {"192.0.2.7", false},
        {"10.127.0.1", false},
        {"1.0.0.127", false},  // 127 in the low byte, as a byte-order slip would read it
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"::ffff:127.9.8.7", true},
        {"::ffff:192.0.2.7", false},
        {"::127.0.0.1", false},  // IPv4-compatible, not mapped
        {"::", false},
        {"::2", false},
        {"fe80::1", false},
        {"2001:db8::1", false},
    };
    for (const PeerCase &c : cases) {
        SCOPED_TRACE(c.address);
        socklen_t length = 0;
        sockaddr_storage storage = socket_address(c.address, length);
        const auto *address = reinterpret_cast<const sockaddr *>(&storage);
        EXPECT_EQ(tq::ttyagent::is_loopback_peer(address, length), c.loopback);
        EXPECT_EQ(tq::ttyagent::peer_text(address, length), c.address);
    }
}

// An address the kernel did not fill in whole, or of another family, is nobody's loopback.
TEST(TerminalAgentPeers, AnAddressCutShortOrOfAnotherFamilyIsNotLoopback) {
    socklen_t length = 0;
    sockaddr_storage ipv4 = socket_address("127.0.0.1", length);
    const auto *address = reinterpret_cast<const sockaddr *>(&ipv4);
    EXPECT_TRUE(tq::ttyagent::is_loopback_peer(address, length));
    EXPECT_FALSE(tq::ttyagent::is_loopback_peer(address, length - 1));
    EXPECT_FALSE(tq::ttyagent::is_loopback_peer(address, 0));
    EXPECT_EQ(tq::ttyagent::peer_text(address, 0), "unknown");
    EXPECT_FALSE(tq::ttyagent::is_loopback_peer(nullptr, 0));

    sockaddr_storage ipv6 = socket_address("::1", length);
    address = reinterpret_cast<const sockaddr *>(&ipv6);
    EXPECT_FALSE(tq::ttyagent::is_loopback_peer(address, length - 1));

    sockaddr_storage local{};
    local.ss_family = AF_UNIX;
    EXPECT_FALSE(tq::ttyagent::is_loopback_peer(reinterpret_cast<const sockaddr *>(&local),
                                                sizeof local));
}

}  // namespace
