// IPv4 addresses as this system uses them: parsing and printing dotted text, and the
// loopback test that picks the SAP destination.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tq::net {

struct Ipv4Address {
    std::uint32_t host_order = 0;  // 127.0.0.1 is 0x7F000001

    static constexpr Ipv4Address from_octets(std::uint8_t a, std::uint8_t b, std::uint8_t c,
                                             std::uint8_t d) {
        return {(std::uint32_t{a} << 24) | (std::uint32_t{b} << 16) | (std::uint32_t{c} << 8) |
                std::uint32_t{d}};
    }
    std::uint32_t network_order() const;
    static Ipv4Address from_network_order(std::uint32_t value);
    bool is_loopback() const { return (host_order >> 24) == 127; }
    friend auto operator<=>(const Ipv4Address &, const Ipv4Address &) = default;
};

inline constexpr Ipv4Address kLoopbackAddress = Ipv4Address::from_octets(127, 0, 0, 1);
inline constexpr Ipv4Address kLoopbackBroadcast = Ipv4Address::from_octets(127, 255, 255, 255);
inline constexpr Ipv4Address kLimitedBroadcast = Ipv4Address::from_octets(255, 255, 255, 255);

// Strict dotted-quad text ("a.b.c.d", each 0-255); anything else is nullopt.
std::optional<Ipv4Address> parse_ipv4(std::string_view text);
std::string to_text(Ipv4Address address);

}  // namespace tq::net
