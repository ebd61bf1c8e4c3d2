// Where an agent lives and where its SAP advertisements go, chosen from the environment:
// TQ_IPX_ADDRESS (own IPv4), TQ_IPX_NETWORK (own network number, hex), TQ_SAP_DESTINATION
// (IPv4 the advertisements are sent to).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/net/ipv4_address.h"

namespace tq::net {

// TQ_IPX_ADDRESS, else the source address the system picks toward the SAP destination,
// else 127.0.0.1. nullopt only when TQ_IPX_ADDRESS is set but not an IPv4 address.
std::optional<Ipv4Address> own_ipv4_address();
// TQ_IPX_NETWORK as up to 8 hex digits, else 0; nullopt when set but not hex.
std::optional<std::uint32_t> own_network_number();
// TQ_SAP_DESTINATION, else 127.255.255.255 for a loopback own address, else
// 255.255.255.255. nullopt only when TQ_SAP_DESTINATION is set but not an IPv4 address.
std::optional<Ipv4Address> sap_destination(Ipv4Address own_address);

}  // namespace tq::net
