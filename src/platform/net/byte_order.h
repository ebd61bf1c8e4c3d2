// Integers in wire order. Session frames carry little-endian fields; SAP advertisements and
// the directory's datagrams carry big-endian ones, as IPX did. Every protocol of the system
// reads and writes its integers through these, so a field's byte order is stated once, at
// the call, and never re-derived by hand.
#pragma once

#include <cstdint>

namespace tq::net {

inline void store_le16(std::uint8_t *bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint16_t load_le16(const std::uint8_t *bytes) {
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline void store_le32(std::uint8_t *bytes, std::uint32_t value) {
    store_le16(bytes, static_cast<std::uint16_t>(value & 0xFFFF));
    store_le16(bytes + 2, static_cast<std::uint16_t>(value >> 16));
}

inline std::uint32_t load_le32(const std::uint8_t *bytes) {
    return load_le16(bytes) | static_cast<std::uint32_t>(load_le16(bytes + 2)) << 16;
}

inline void store_be16(std::uint8_t *bytes, std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value & 0xFF);
}

inline std::uint16_t load_be16(const std::uint8_t *bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

inline void store_be32(std::uint8_t *bytes, std::uint32_t value) {
    store_be16(bytes, static_cast<std::uint16_t>(value >> 16));
    store_be16(bytes + 2, static_cast<std::uint16_t>(value & 0xFFFF));
}

inline std::uint32_t load_be32(const std::uint8_t *bytes) {
    return static_cast<std::uint32_t>(load_be16(bytes)) << 16 | load_be16(bytes + 2);
}

}  // namespace tq::net
