// Identifier text to slave address. The reading is lenient on purpose: identifiers come
// from node files and command lines, and a short node simply has leading zeros. A node file's
// identifiers are checked with is_identifier before they are used.
#include "tqmaster/core/slave_address.h"

#include <array>

#include "platform/net/spx.h"

namespace tq::session {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::uint32_t read_network(std::string_view text) {
    std::uint32_t network = 0;
    for (std::size_t i = 0; i < text.size() && i < 8; ++i) {
        int digit = hex_value(text[i]);
        if (digit < 0) break;
        network = network << 4 | static_cast<std::uint32_t>(digit);
    }
    return network;
}

// The node text right-aligned in 12 digits, read as six bytes from the right; a digit that
// is missing or not hexadecimal counts as 0.
std::array<std::uint8_t, 6> read_node(std::string_view text) {
    std::array<std::uint8_t, 6> node{};
    std::size_t end = text.size();
    for (int byte = 5; byte >= 0; --byte) {
        int value = 0;
        for (int shift = 0; shift <= 4; shift += 4) {
            if (end == 0) break;
            int digit = hex_value(text[--end]);
            value |= (digit < 0 ? 0 : digit) << shift;
        }
        node[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(value);
    }
    return node;
}

bool all_hex(std::string_view text) {
    for (char c : text)
        if (hex_value(c) < 0) return false;
    return true;
}

}  // namespace

bool is_identifier(std::string_view identifier) {
    std::string_view node = identifier;
    if (auto slash = identifier.find('/'); slash != std::string_view::npos) {
        std::string_view network = identifier.substr(0, slash);
        if (network.size() > 8 || !all_hex(network)) return false;
        node = identifier.substr(slash + 1);
    }
    return !node.empty() && node.size() <= 12 && all_hex(node);
}

net::IpxAddress slave_address(std::string_view identifier, std::uint32_t &network) {
    std::string_view node_text = identifier;
    if (auto slash = identifier.find('/'); slash != std::string_view::npos) {
        network = read_network(identifier.substr(0, slash));
        node_text = identifier.substr(slash + 1);
    }
    net::IpxAddress address{};
    for (int i = 0; i < 4; ++i)
        address[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(network >> (24 - 8 * i));
    auto node = read_node(node_text);
    for (std::size_t i = 0; i < node.size(); ++i) address[net::kIpxNodeOffset + i] = node[i];
    address[net::kIpxSocketOffset] = static_cast<std::uint8_t>(net::kSlaveSocket >> 8);
    address[net::kIpxSocketOffset + 1] = static_cast<std::uint8_t>(net::kSlaveSocket & 0xFF);
    return address;
}

}  // namespace tq::session
