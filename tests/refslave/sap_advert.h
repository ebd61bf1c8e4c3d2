// The 66-byte SAP advertisement an agent sends (operation 2, service type 0x0222, name,
// network, node 00 00 + IPv4, socket 0x9022, hops), and a UDP sender bound to the agent's
// (address, 36898) with SO_BROADCAST, as every agent sends it.
#pragma once

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "refslave/unique_fd.h"

namespace tqtest::refslave {

inline constexpr std::size_t kAdvertSize = 66;
inline constexpr std::uint16_t kHopsWithdraw = 16;
using Advertisement = std::array<std::uint8_t, kAdvertSize>;

// The name is cut to the 48-byte field and NUL-padded (a 48-character name has no NUL);
// `own_ipv4` is dotted IPv4 text. Throws std::invalid_argument for a bad address.
Advertisement BuildAdvertisement(std::string_view name, const std::string &own_ipv4,
                                 std::uint16_t hops);

// A UDP socket bound to (own address, 36898), closed with the object.
class SapSender {
  public:
    // Throws std::system_error when the socket cannot be bound.
    SapSender(const std::string &own_ipv4, const std::string &destination_ipv4,
              std::uint16_t destination_port);

    // false when the datagram could not be sent.
    bool Send(const Advertisement &advert);

  private:
    UniqueFd fd_;
    sockaddr_in destination_{};
};

}  // namespace tqtest::refslave
