// Loopback peers, by address family.
#include "ttyagent/serve/peer_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace tq::ttyagent {
namespace {

bool is_loopback_ipv4(const in_addr &address) {
    return (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

bool is_loopback_peer(const sockaddr *address, socklen_t length) {
    if (address == nullptr) return false;
    // The length check comes before the copy, so a shorter address of either family is never read
    // past its end. The memcpy into a local struct avoids reading the caller's bytes through a
    // cast pointer.
    if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        sockaddr_in ipv4;
        std::memcpy(&ipv4, address, sizeof ipv4);
        return is_loopback_ipv4(ipv4.sin_addr);
    }
    if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        sockaddr_in6 ipv6;
        std::memcpy(&ipv6, address, sizeof ipv6);
        if (IN6_IS_ADDR_LOOPBACK(&ipv6.sin6_addr)) return true;
        if (!IN6_IS_ADDR_V4MAPPED(&ipv6.sin6_addr)) return false;
        in_addr mapped;
        std::memcpy(&mapped, &ipv6.sin6_addr.s6_addr[12], sizeof mapped);
        return is_loopback_ipv4(mapped);
    }
    return false;
}

std::string peer_text(const sockaddr *address, socklen_t length) {
    // INET6_ADDRSTRLEN is large enough for the longest text of either family, so one buffer serves
    // both branches.
    char text[INET6_ADDRSTRLEN] = "";
    if (address != nullptr && address->sa_family == AF_INET &&
        length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        sockaddr_in ipv4;
        std::memcpy(&ipv4, address, sizeof ipv4);
        if (::inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text) != nullptr) return text;
    }
    if (address != nullptr && address->sa_family == AF_INET6 &&
        length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        sockaddr_in6 ipv6;
        std::memcpy(&ipv6, address, sizeof ipv6);
        if (::inet_ntop(AF_INET6, &ipv6.sin6_addr, text, sizeof text) != nullptr) return text;
    }
    // This covers a null address, other families, lengths too short for the family, and inet_ntop
    // failures.
    return "unknown";
}

}  // namespace tq::ttyagent
