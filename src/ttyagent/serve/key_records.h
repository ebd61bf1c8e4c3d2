// Key records of typing requests (2, and 4 typed after the disconnect) turned back into the
// bytes a terminal keyboard sends: a record's character as it is, else its PC scan code as
// the VT100 sequence of that key.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/net/session_frame.h"

namespace tq::ttyagent {

using Packet = std::array<std::uint8_t, 512>;

inline constexpr std::size_t kKeyRecordsOffset = net::frame::kKeyRecords;
inline constexpr std::size_t kKeyRecordSize = net::frame::kKeyRecordSize;

// The bytes of one key record (the shift bytes are not used); empty for an empty record.
std::string key_bytes(std::uint8_t character, std::uint8_t scan_code);

// All records of a typing request: the 16-bit length at bytes 2-3 says how many bytes of
// records follow from byte 4, but only records that lie whole inside the packet are read,
// whatever the length claims.
std::string typed_bytes(const Packet &request);

}  // namespace tq::ttyagent
