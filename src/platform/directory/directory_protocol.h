// The request/reply datagrams between the directory client calls and tqdird. Both are
// fixed-size, integers in network byte order; the daemon takes requests on the same UDP
// socket as SAP advertisements (which are 66 bytes long, so neither is mistaken for the
// other) and answers to the sender's address.
//
// Request, 64 bytes:                      Reply, 80 bytes:
//   0  4  "TQDQ"                            0  4  "TQDA"
//   4  4  request id (echoed)               4  4  request id
//   8  1  operation (below)                 8  1  operation
//   9  1  0                                 9  1  result: 0 found, 1 none
//  10  2  service type, 0xFFFF = any       10  2  service type
//  12  4  object id (signed)               12  4  object id
//  16 48  name or pattern, NUL-padded      16 48  name, NUL-padded
//                                          64 12  address (network, node, socket)
//                                          76  2  hops; 78 2 zero
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/ipx_address.h"

namespace tq::directory {

inline constexpr std::uint16_t kDirectoryPort = 0x0452;  // the SAP port (1106)
inline constexpr std::size_t kRequestSize = 64;
inline constexpr std::size_t kReplySize = 80;
inline constexpr std::size_t kNameFieldSize = 48;
inline constexpr std::uint16_t kAnyServiceType = 0xFFFF;

enum class Operation : std::uint8_t {
    kScan = 1,    // the first object with an id above object_id whose name matches the pattern
    kLookup = 2,  // the object with this exact name (upper-cased, cut to 47)
    kById = 3,    // the object with this id
};

struct DirectoryRequest {
    std::uint32_t request_id = 0;
    Operation operation = Operation::kScan;
    std::uint16_t service_type = kAnyServiceType;
    std::int32_t object_id = -1;
    std::string name;  // at most 48 bytes travel
};

struct DirectoryReply {
    std::uint32_t request_id = 0;
    Operation operation = Operation::kScan;
    bool found = false;
    std::uint16_t service_type = 0;
    std::int32_t object_id = 0;
    std::string name;
    net::IpxAddress address{};
    std::uint16_t hops = 0;
};

using RequestDatagram = std::array<std::uint8_t, kRequestSize>;
using ReplyDatagram = std::array<std::uint8_t, kReplySize>;

RequestDatagram encode_request(const DirectoryRequest &request);
// nullopt unless the datagram is a well-formed request.
std::optional<DirectoryRequest> decode_request(std::span<const std::uint8_t> datagram);
ReplyDatagram encode_reply(const DirectoryReply &reply);
std::optional<DirectoryReply> decode_reply(std::span<const std::uint8_t> datagram);

}  // namespace tq::directory
