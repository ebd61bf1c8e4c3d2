// Little-endian integers and bounded texts inside the 512-byte session packets. Every read
// and write is checked against the packet, so a field near the end can never reach past it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/net/byte_order.h"

namespace tq {

inline constexpr std::size_t kPacketSize = 512;
using PacketBytes = std::span<std::uint8_t, kPacketSize>;
using ConstPacketBytes = std::span<const std::uint8_t, kPacketSize>;

inline void put_u16(PacketBytes packet, std::size_t offset, std::uint16_t value) {
    if (offset + 2 > kPacketSize) return;
    net::store_le16(packet.data() + offset, value);
}

inline void put_u32(PacketBytes packet, std::size_t offset, std::uint32_t value) {
    if (offset + 4 > kPacketSize) return;
    net::store_le32(packet.data() + offset, value);
}

inline std::uint16_t get_u16(ConstPacketBytes packet, std::size_t offset) {
    if (offset + 2 > kPacketSize) return 0;
    return net::load_le16(packet.data() + offset);
}

// Writes at most `field_size` - 1 bytes of text and a NUL at offset.
inline void put_text(PacketBytes packet, std::size_t offset, std::string_view text,
                     std::size_t field_size) {
    if (field_size == 0 || offset >= kPacketSize) return;
    field_size = std::min(field_size, kPacketSize - offset);
    std::size_t n = std::min(text.size(), field_size - 1);
    for (std::size_t i = 0; i < n; ++i) packet[offset + i] = static_cast<std::uint8_t>(text[i]);
    packet[offset + n] = 0;
}

// The text at offset up to its NUL, but never more than `field_size` bytes: a field the peer
// left without a NUL ends where the field ends.
inline std::string get_text(ConstPacketBytes packet, std::size_t offset, std::size_t field_size) {
    std::string text;
    for (std::size_t i = offset; i < kPacketSize && i < offset + field_size && packet[i]; ++i)
        text.push_back(static_cast<char>(packet[i]));
    return text;
}

}  // namespace tq
