// Dotted-quad text for IPv4 addresses, and the byte-order conversions.
#include "platform/net/ipv4_address.h"

#include <arpa/inet.h>

#include <charconv>

namespace tq::net {

std::uint32_t Ipv4Address::network_order() const {
    return htonl(host_order);
}

Ipv4Address Ipv4Address::from_network_order(std::uint32_t value) {
    return {ntohl(value)};
}

std::optional<Ipv4Address> parse_ipv4(std::string_view text) {
    std::uint32_t value = 0;
    const char *position = text.data();
    const char *end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (position == end || *position != '.') return std::nullopt;
            ++position;
        }
        // Digits only: from_chars would accept neither signs nor spaces, but check length
        // so "0001" style padding cannot hide a wrong octet.
        const char *digits = position;
        unsigned octet = 0;
        auto [next, error] = std::from_chars(position, end, octet);
        if (error != std::errc{} || next == digits || next - digits > 3 || octet > 255)
            return std::nullopt;
        value = (value << 8) | octet;
        position = next;
    }
    if (position != end) return std::nullopt;
    return Ipv4Address{value};
}

std::string to_text(Ipv4Address address) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!text.empty()) text += '.';
        text += std::to_string((address.host_order >> shift) & 0xFF);
    }
    return text;
}

}  // namespace tq::net
