// The binary catalogue format: three header signatures in front of an offset table of
// 32-bit little-endian text offsets indexed by message number. Pure functions over a file
// image, so the fuzzer and the build tool share them with the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tq::catalogue {

enum class HeaderKind { Valid, Invalid, Unknown };

struct HeaderResult {
    HeaderKind kind;
    std::size_t table_offset = 0;  // start of the offset table when Valid
};

HeaderResult read_header(std::span<const std::uint8_t> image);

// The NUL-terminated text of message `number`, or the empty text when the entry, the text
// offset or its terminator lies outside the image.
std::string_view lookup_text(std::span<const std::uint8_t> image, std::size_t table_offset,
                             std::uint32_t number);

// Fixed texts of the header the build tool writes ("Master" form).
inline constexpr std::string_view kMasterSignature = "Master";
inline constexpr std::string_view kBastorSignature = "Bastor";
inline constexpr std::string_view kZelvarSignature = "Zelvar";
inline constexpr std::size_t kZelvarTableOffset = 118;
// Where each form's offset table starts, counted from the 0x1A mark that ends the header.
inline constexpr std::size_t kMasterTableAfterMark = 1;
inline constexpr std::size_t kBastorTableAfterMark = 7;

}  // namespace tq::catalogue
