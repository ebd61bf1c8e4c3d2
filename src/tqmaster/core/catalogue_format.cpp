// Header recognition and bounded text look-up in a catalogue image.
#include "tqmaster/core/catalogue_format.h"

#include <algorithm>
#include <cstring>

namespace tq::catalogue {
namespace {

// Compares only the first signature.size() bytes, so an image shorter than the signature never
// matches and bytes after the signature are not looked at.
bool starts_with(std::span<const std::uint8_t> image, std::string_view signature) {
    return image.size() >= signature.size() &&
           std::memcmp(image.data(), signature.data(), signature.size()) == 0;
}

// Position just after the n-th CR LF pair, or npos.
std::size_t after_crlf(std::span<const std::uint8_t> image, std::size_t from) {
    // Stops one byte before the end so image[i + 1] stays inside the image; the first CR LF at or
    // after `from` wins, and a lone CR or LF is passed over.
    for (std::size_t i = from; i + 1 < image.size(); ++i) {
        if (image[i] == '\r' && image[i + 1] == '\n') return i + 2;
    }
    return std::string_view::npos;
}

// Two CR LF-ended header lines followed directly by 0x1A; returns the position of 0x1A.
std::size_t find_eof_mark(std::span<const std::uint8_t> image) {
    std::size_t first = after_crlf(image, 0);
    if (first == std::string_view::npos) return first;
    // The second search starts right after the first CR LF, so the two header lines are
    // consecutive; the byte right after the second pair must be 0x1A, or the header counts as
    // absent.
    std::size_t second = after_crlf(image, first);
    if (second == std::string_view::npos || second >= image.size() || image[second] != 0x1A)
        return std::string_view::npos;
    return second;
}

}  // namespace

HeaderResult read_header(std::span<const std::uint8_t> image) {
    // The Zelvar form has no header lines to scan: its table always sits at the fixed offset,
    // whatever the image's length.
    if (starts_with(image, kZelvarSignature)) return {HeaderKind::Valid, kZelvarTableOffset};
    bool bastor = starts_with(image, kBastorSignature);
    // Only Master and Bastor images go on from here; any other start is Unknown, while a known
    // signature with a broken header is Invalid.
    if (!bastor && !starts_with(image, kMasterSignature)) return {HeaderKind::Unknown};
    std::size_t mark = find_eof_mark(image);
    if (mark == std::string_view::npos) return {HeaderKind::Invalid};
    // Example: a Master image whose 0x1A sits at byte 40 has its table at 41; a Bastor image with
    // the mark there has it at 47.
    return {HeaderKind::Valid, mark + (bastor ? kBastorTableAfterMark : kMasterTableAfterMark)};
}

std::string_view lookup_text(std::span<const std::uint8_t> image, std::size_t table_offset,
                             std::uint32_t number) {
    // Worked in 64 bits so a large number cannot wrap: table at 41 and number 3 read the entry
    // from bytes 53 to 56.
    std::uint64_t entry = table_offset + 4ull * number;
    if (table_offset > image.size() || entry + 4 > image.size()) return {};
    std::uint32_t offset = image[entry] | (image[entry + 1] << 8) | (image[entry + 2] << 16) |
                           (static_cast<std::uint32_t>(image[entry + 3]) << 24);
    // The text offset counts from the start of the table, not from the start of the image.
    std::uint64_t start = table_offset + static_cast<std::uint64_t>(offset);
    if (start >= image.size()) return {};
    const auto *begin = image.data() + start;
    const auto *end = image.data() + image.size();
    const auto *nul = std::find(begin, end, std::uint8_t{0});
    // A text with no NUL before the end of the image is treated as missing rather than read past
    // the end.
    if (nul == end) return {};
    return {reinterpret_cast<const char *>(begin), static_cast<std::size_t>(nul - begin)};
}

}  // namespace tq::catalogue
