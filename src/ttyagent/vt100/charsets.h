// Translation of a printed character through the designated character set.
#pragma once

#include <cstdint>
#include <optional>

namespace tq::ttyagent {

// The byte the image stores for `character` printed in the set `designator`, or nothing when
// the set is not one the emulator draws (the character is then dropped). Line-drawing glyphs
// are kept as the codes 0x00-0x1E and 0x7F.
std::optional<std::uint8_t> translate(std::uint8_t designator, std::uint8_t character);

}  // namespace tq::ttyagent
