// The 512-byte frame a session carries in both directions, the ports of the slave side, and
// the byte helpers replies are built with (little-endian integers, texts cut to their field).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tqtest::refslave {

inline constexpr std::size_t kFrameSize = 512;
inline constexpr std::uint16_t kSessionPort = 0x9021;  // 36897: where masters connect
inline constexpr std::uint16_t kAdvertPort = 0x9022;   // 36898: advertisements leave from here
inline constexpr std::uint16_t kSapPort = 0x0452;      // 1106: the directory daemon listens here

using Frame = std::array<std::uint8_t, kFrameSize>;

inline void PutU16(Frame &frame, std::size_t offset, std::uint16_t value) {
    frame.at(offset) = static_cast<std::uint8_t>(value & 0xFF);
    frame.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint16_t GetU16(const Frame &frame, std::size_t offset) {
    return static_cast<std::uint16_t>(frame.at(offset) | frame.at(offset + 1) << 8);
}

inline void PutU32(Frame &frame, std::size_t offset, std::uint32_t value) {
    PutU16(frame, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    PutU16(frame, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

inline std::uint32_t GetU32(const Frame &frame, std::size_t offset) {
    return GetU16(frame, offset) | static_cast<std::uint32_t>(GetU16(frame, offset + 2)) << 16;
}

// Writes at most `size` bytes of text at offset; a NUL follows when the text is shorter.
// A text that fills its field exactly has no NUL, as on the wire.
inline void PutText(Frame &frame, std::size_t offset, std::string_view text, std::size_t size) {
    const std::size_t n = text.size() < size ? text.size() : size;
    for (std::size_t i = 0; i < n; ++i) frame.at(offset + i) = static_cast<std::uint8_t>(text[i]);
    if (n < size) frame.at(offset + n) = 0;
}

// Writes the text cut to size - 1 bytes and always a NUL after it: a field that is
// NUL-terminated on the wire.
inline void PutCString(Frame &frame, std::size_t offset, std::string_view text, std::size_t size) {
    PutText(frame, offset, text.substr(0, size - 1), size);
}

// The text at offset up to its NUL, or `size` bytes when the field has none.
inline std::string GetText(const Frame &frame, std::size_t offset, std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size && offset + i < kFrameSize && frame[offset + i] != 0; ++i) {
        text.push_back(static_cast<char>(frame[offset + i]));
    }
    return text;
}

}  // namespace tqtest::refslave
