// A stored screen and the screen compared with it, rendered side by side as plain text for
// a person: the differing cells marked under their row and listed with their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tq::snap {

struct ScreenPair {
    unsigned columns = 0;
    unsigned rows = 0;
    // Bytes a cell in the attribute blocks; 0 when attributes are not compared.
    unsigned attribute_width = 0;
    // Blocks shorter than the screen read as zero bytes past their end.
    std::span<const std::uint8_t> expected_text;
    std::span<const std::uint8_t> actual_text;
    std::span<const std::uint8_t> expected_attributes;
    std::span<const std::uint8_t> actual_attributes;
};

struct DifferenceCount {
    std::size_t text = 0;        // cells whose character differs ("?" expected matches any)
    std::size_t attributes = 0;  // cells whose character matches but attribute differs
    std::size_t total() const { return text + attributes; }
};

DifferenceCount count_differences(const ScreenPair &pair);

// The whole rendering, beginning with `title` on a line of its own.
std::string render_side_by_side(const ScreenPair &pair, std::string_view title);

// One screen alone, in the same frame (for listing a stored screen).
std::string render_screen(unsigned columns, unsigned rows, std::span<const std::uint8_t> text);

}  // namespace tq::snap
