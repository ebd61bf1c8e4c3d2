// Building and reading the 66-byte SAP advertisement.
#include "platform/net/sap.h"

#include <algorithm>
#include <cstring>

#include "platform/net/byte_order.h"

namespace tq::net {
namespace {

}  // namespace

// Clearing the whole field first means a shorter name never keeps bytes of an earlier, longer one:
// "abc" leaves bytes 3-47 NUL. Text of 48 bytes or more is cut at 48 with no NUL left.
void SapAdvertisement::set_name(std::string_view text) {
    name.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
}

std::string SapAdvertisement::name_text() const {
    // Without a NUL the end of the array is the limit, so a full 48-byte name comes back whole.
    const char *end = std::find(name.begin(), name.end(), '\0');
    return std::string(name.begin(), end);
}

SapDatagram build_sap_datagram(const SapAdvertisement &advertisement) {
    SapDatagram datagram{};
    store_be16(&datagram[0], advertisement.operation);
    store_be16(&datagram[2], advertisement.service_type);
    std::memcpy(&datagram[kSapNameOffset], advertisement.name.data(), kSapNameSize);
    std::memcpy(&datagram[kSapAddressOffset], advertisement.address.data(), kIpxAddressSize);
    store_be16(&datagram[kSapHopsOffset], advertisement.hops);
    return datagram;
}

std::optional<SapAdvertisement> parse_sap_datagram(std::span<const std::uint8_t> datagram) {
    // The size check comes first so that every fixed offset below, up to hops at bytes 64-65, lies
    // inside the span. The service type is read but not checked.
    if (datagram.size() != kSapAdvertisementSize) return std::nullopt;
    SapAdvertisement advertisement;
    advertisement.operation = load_be16(&datagram[0]);
    if (advertisement.operation != kSapGeneralResponse) return std::nullopt;
    advertisement.service_type = load_be16(&datagram[2]);
    std::memcpy(advertisement.name.data(), &datagram[kSapNameOffset], kSapNameSize);
    std::memcpy(advertisement.address.data(), &datagram[kSapAddressOffset], kIpxAddressSize);
    advertisement.hops = load_be16(&datagram[kSapHopsOffset]);
    return advertisement;
}

}  // namespace tq::net
