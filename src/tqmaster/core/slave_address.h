// The 12-byte SPX address of a slave, built from its identifier text.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/net/ipx_address.h"

namespace tq::session {

// Network (before the "/", up to 8 hexadecimal digits), node (after it, right-aligned in 12
// digits, missing digits 0) and the agents' socket 0x9021. An identifier without "/" is a
// node alone: `network` keeps the network of the previous connect and is updated otherwise.
net::IpxAddress slave_address(std::string_view identifier, std::uint32_t &network);

// Whether `identifier` reads as one exactly: up to 8 hexadecimal digits of network and "/",
// then 1 to 12 of node, or the node digits alone. slave_address reads anything, a digit it
// cannot read as 0; a file that names slaves is checked with this first.
bool is_identifier(std::string_view identifier);

}  // namespace tq::session
