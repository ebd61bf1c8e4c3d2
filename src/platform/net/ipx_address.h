// 12-byte IPX addresses (network 4, node 6, socket 2, network byte order) on IP: the node
// 00 00 a b c d is the IPv4 address a.b.c.d and the socket is the port of the same number.
// Also the slave identifier text "NNNNNNNN/NNNNNNNNNNNN" formed from network and node.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/ipv4_address.h"

namespace tq::net {

inline constexpr std::size_t kIpxAddressSize = 12;
inline constexpr std::size_t kIpxNodeOffset = 4;
inline constexpr std::size_t kIpxSocketOffset = 10;
inline constexpr std::size_t kIdentifierLength = 21;  // 8 digits, "/", 12 digits

using IpxAddress = std::array<std::uint8_t, kIpxAddressSize>;

IpxAddress make_ipx_address(std::uint32_t network, Ipv4Address node, std::uint16_t socket);
std::uint32_t ipx_network(const std::uint8_t address[kIpxAddressSize]);
std::uint16_t ipx_socket(const std::uint8_t address[kIpxAddressSize]);
// The IPv4 address a node of the form 00 00 a b c d stands for; nullopt for any other node.
std::optional<Ipv4Address> ipv4_from_node(const std::uint8_t node[6]);

// "00000000/00007F000001" from the first 10 bytes (network, node), upper-case digits.
std::string identifier_text(const std::uint8_t network_and_node[10]);
// The two halves on their own, for the agent's status line: 8 and 12 digits.
std::string network_text(std::uint32_t network);
std::string node_text(const std::uint8_t node[6]);
// Exactly 8 hex digits, "/", 12 hex digits (either case) into the address with `socket`;
// anything else is nullopt.
std::optional<IpxAddress> parse_identifier(std::string_view text, std::uint16_t socket);

}  // namespace tq::net
