// The 66-byte SAP advertisement (network byte order): operation 2, service type 0x0222,
// the 48-byte name (NUL-padded, NUL not guaranteed), the 12-byte address of the advertising
// endpoint, hops (16 withdraws the entry). Built by the agents, read by the directory daemon.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/ipx_address.h"
#include "platform/net/local_address.h"

namespace tq::net {

inline constexpr std::size_t kSapAdvertisementSize = 66;
inline constexpr std::size_t kSapNameSize = 48;
inline constexpr std::size_t kSapNameOffset = 4;
inline constexpr std::size_t kSapAddressOffset = 52;
inline constexpr std::size_t kSapHopsOffset = 64;
inline constexpr std::uint16_t kSapGeneralResponse = 2;
inline constexpr std::uint16_t kSlaveServiceType = 0x0222;
inline constexpr std::uint16_t kSapHopsWithdraw = 16;

using SapDatagram = std::array<std::uint8_t, kSapAdvertisementSize>;

struct SapAdvertisement {
    std::uint16_t operation = kSapGeneralResponse;
    std::uint16_t service_type = kSlaveServiceType;
    std::array<char, kSapNameSize> name{};
    IpxAddress address{};
    std::uint16_t hops = 0;

    // Copies at most 48 bytes of `text`; the rest of the field is NUL.
    void set_name(std::string_view text);
    // The name up to its first NUL, at most 48 characters.
    std::string name_text() const;
};

SapDatagram build_sap_datagram(const SapAdvertisement &advertisement);
// nullopt unless the datagram is exactly 66 bytes with operation 2.
std::optional<SapAdvertisement> parse_sap_datagram(std::span<const std::uint8_t> datagram);

}  // namespace tq::net
