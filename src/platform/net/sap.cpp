// Building and reading the 66-byte SAP advertisement.
#include "platform/net/sap.h"

#include <algorithm>
#include <cstring>

namespace tq::net {
namespace {

void put_u16(std::uint8_t *bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value & 0xFF);
}

std::uint16_t get_u16(const std::uint8_t *bytes) {
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

}  // namespace

void SapAdvertisement::set_name(std::string_view text) {
    name.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
}

std::string SapAdvertisement::name_text() const {
    const char *end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

SapDatagram build_sap_datagram(const SapAdvertisement &advertisement) {
    SapDatagram datagram{};
    put_u16(&datagram[0], advertisement.operation);
    put_u16(&datagram[2], advertisement.service_type);
    std::memcpy(&datagram[kSapNameOffset], advertisement.name.data(), kSapNameSize);
    std::memcpy(&datagram[kSapAddressOffset], advertisement.address.data(), kIpxAddressSize);
    put_u16(&datagram[kSapHopsOffset], advertisement.hops);
    return datagram;
}

std::optional<SapAdvertisement> parse_sap_datagram(std::span<const std::uint8_t> datagram) {
    if (datagram.size() != kSapAdvertisementSize) return std::nullopt;
    SapAdvertisement advertisement;
    advertisement.operation = get_u16(&datagram[0]);
    if (advertisement.operation != kSapGeneralResponse) return std::nullopt;
    advertisement.service_type = get_u16(&datagram[2]);
    std::memcpy(advertisement.name.data(), &datagram[kSapNameOffset], kSapNameSize);
    std::memcpy(advertisement.address.data(), &datagram[kSapAddressOffset], kIpxAddressSize);
    advertisement.hops = get_u16(&datagram[kSapHopsOffset]);
    return advertisement;
}

}  // namespace tq::net
