// Conversions between 12-byte IPX addresses, IPv4 addresses and slave identifier text.
#include "platform/net/ipx_address.h"

#include "platform/net/byte_order.h"

namespace tq::net {
namespace {

// High nibble first, in upper case: the bytes 7F 00 give "7F00".
std::string hex_bytes(const std::uint8_t *bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two digits per byte; false on any character that is not a hex digit.
bool parse_hex_bytes(std::string_view digits, std::uint8_t *bytes) {
    // Reads digit pairs into bytes[i / 2]. parse_identifier hands it exactly 8 or 12 digits, which
    // fill 4 or 6 bytes.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        int high = hex_value(digits[i]);
        int low = hex_value(digits[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i / 2] = static_cast<std::uint8_t>((high << 4) | low);
    }
    return true;
}

}  // namespace

IpxAddress make_ipx_address(std::uint32_t network, Ipv4Address node, std::uint16_t socket) {
    IpxAddress address{};
    store_be32(address.data(), network);
    store_be32(address.data() + kIpxNodeOffset + 2, node.host_order);
    store_be16(address.data() + kIpxSocketOffset, socket);
    return address;
}

std::uint32_t ipx_network(const std::uint8_t address[kIpxAddressSize]) {
    return load_be32(address);
}

std::uint16_t ipx_socket(const std::uint8_t address[kIpxAddressSize]) {
    return load_be16(address + kIpxSocketOffset);
}

std::optional<Ipv4Address> ipv4_from_node(const std::uint8_t node[6]) {
    // Only a node with two leading zero bytes has the form make_ipx_address builds from an IPv4
    // address.
    if (node[0] != 0 || node[1] != 0) return std::nullopt;
    return Ipv4Address::from_octets(node[2], node[3], node[4], node[5]);
}

std::string identifier_text(const std::uint8_t network_and_node[10]) {
    // The two socket bytes are left out, so addresses that differ only in socket give the same
    // text.
    return hex_bytes(network_and_node, 4) + "/" + hex_bytes(network_and_node + 4, 6);
}

std::string network_text(std::uint32_t network) {
    // Most significant byte first, as the address stores it: 0x0000ABCD prints as "0000ABCD", the
    // same digits identifier_text shows for that network.
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(network >> 24), static_cast<std::uint8_t>(network >> 16),
        static_cast<std::uint8_t>(network >> 8), static_cast<std::uint8_t>(network)};
    return hex_bytes(bytes, 4);
}

std::string node_text(const std::uint8_t node[6]) {
    return hex_bytes(node, 6);
}

std::optional<IpxAddress> parse_identifier(std::string_view text, std::uint16_t socket) {
    // The length check runs first, so text[8] is always in range.
    if (text.size() != kIdentifierLength || text[8] != '/') return std::nullopt;
    IpxAddress address{};
    if (!parse_hex_bytes(text.substr(0, 8), address.data()) ||
        !parse_hex_bytes(text.substr(9), address.data() + kIpxNodeOffset))
        return std::nullopt;
    // The socket comes from the caller, since the text names only network and node.
    store_be16(address.data() + kIpxSocketOffset, socket);
    return address;
}

}  // namespace tq::net
