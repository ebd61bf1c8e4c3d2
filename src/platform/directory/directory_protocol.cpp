// Encoding and checking the directory's request and reply datagrams.
#include "platform/directory/directory_protocol.h"

#include <algorithm>
#include <cstring>

#include "platform/net/byte_order.h"

namespace tq::directory {
namespace {

// Both magics are four bytes with no NUL and are compared with memcmp over exactly four bytes.
constexpr char kRequestMagic[4] = {'T', 'Q', 'D', 'Q'};
constexpr char kReplyMagic[4] = {'T', 'Q', 'D', 'A'};
// These follow the layout table in the header: the name is at 16 in both datagrams, while the
// address at 64 and the hops at 76 appear in replies only.
constexpr std::size_t kNameOffset = 16;
constexpr std::size_t kAddressOffset = 64;
constexpr std::size_t kHopsOffset = 76;

// Zero-fills first, so shorter names end up NUL-padded. Names over 48 bytes are cut to 48, and a
// 48-byte name is stored with no terminating NUL.
void put_name(std::uint8_t *field, std::string_view name) {
    std::memset(field, 0, kNameFieldSize);
    std::memcpy(field, name.data(), std::min(name.size(), kNameFieldSize));
}

// Reading stops at the first NUL or at the end of the field, so a 48-byte name without a NUL still
// reads back whole. Bytes after an embedded NUL are lost.
std::string get_name(const std::uint8_t *field) {
    const auto *end = std::find(field, field + kNameFieldSize, std::uint8_t{0});
    return std::string(field, end);
}

// Accepts only the values 1 to 3, kScan through kById.
bool valid_operation(std::uint8_t value) {
    return value >= static_cast<std::uint8_t>(Operation::kScan) &&
           value <= static_cast<std::uint8_t>(Operation::kById);
}

}  // namespace

RequestDatagram encode_request(const DirectoryRequest &request) {
    // Value-initialized, so the reserved byte 9 is sent as zero, which decode_request insists on.
    RequestDatagram datagram{};
    std::memcpy(datagram.data(), kRequestMagic, 4);
    net::store_be32(&datagram[4], request.request_id);
    datagram[8] = static_cast<std::uint8_t>(request.operation);
    net::store_be16(&datagram[10], request.service_type);
    // The signed id travels as its two's-complement bits: -1 is sent as 0xFFFFFFFF and decodes
    // back to -1.
    net::store_be32(&datagram[12], static_cast<std::uint32_t>(request.object_id));
    put_name(&datagram[kNameOffset], request.name);
    return datagram;
}

std::optional<DirectoryRequest> decode_request(std::span<const std::uint8_t> datagram) {
    // The size is checked first, so the fixed offsets read below never run past the datagram. A
    // nonzero byte 9 also makes the request malformed.
    if (datagram.size() != kRequestSize || std::memcmp(datagram.data(), kRequestMagic, 4) != 0 ||
        !valid_operation(datagram[8]) || datagram[9] != 0)
        return std::nullopt;
    DirectoryRequest request;
    request.request_id = net::load_be32(&datagram[4]);
    request.operation = static_cast<Operation>(datagram[8]);
    request.service_type = net::load_be16(&datagram[10]);
    request.object_id = static_cast<std::int32_t>(net::load_be32(&datagram[12]));
    request.name = get_name(&datagram[kNameOffset]);
    return request;
}

ReplyDatagram encode_reply(const DirectoryReply &reply) {
    // Value-initialized, so the two trailing bytes after the hops stay zero.
    ReplyDatagram datagram{};
    std::memcpy(datagram.data(), kReplyMagic, 4);
    net::store_be32(&datagram[4], reply.request_id);
    datagram[8] = static_cast<std::uint8_t>(reply.operation);
    // The flag is inverted on the wire: 0 means found and 1 means none.
    datagram[9] = reply.found ? 0 : 1;
    net::store_be16(&datagram[10], reply.service_type);
    net::store_be32(&datagram[12], static_cast<std::uint32_t>(reply.object_id));
    put_name(&datagram[kNameOffset], reply.name);
    std::memcpy(&datagram[kAddressOffset], reply.address.data(), reply.address.size());
    net::store_be16(&datagram[kHopsOffset], reply.hops);
    return datagram;
}

std::optional<DirectoryReply> decode_reply(std::span<const std::uint8_t> datagram) {
    if (datagram.size() != kReplySize || std::memcmp(datagram.data(), kReplyMagic, 4) != 0 ||
        !valid_operation(datagram[8]) || datagram[9] > 1)
        return std::nullopt;
    DirectoryReply reply;
    reply.request_id = net::load_be32(&datagram[4]);
    reply.operation = static_cast<Operation>(datagram[8]);
    reply.found = datagram[9] == 0;
    reply.service_type = net::load_be16(&datagram[10]);
    reply.object_id = static_cast<std::int32_t>(net::load_be32(&datagram[12]));
    reply.name = get_name(&datagram[kNameOffset]);
    std::memcpy(reply.address.data(), &datagram[kAddressOffset], reply.address.size());
    reply.hops = net::load_be16(&datagram[kHopsOffset]);
    return reply;
}

}  // namespace tq::directory
