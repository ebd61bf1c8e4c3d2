// Character-set translation (see charsets.h).
#include "ttyagent/vt100/charsets.h"

#include "ttyagent/vt100/screen_block.h"

namespace tq::ttyagent {

// Maps a printed character to the byte stored in the image; designators other than the three
// handled here yield nothing, and the caller then drops the character.
std::optional<std::uint8_t> translate(std::uint8_t designator, std::uint8_t character) {
    switch (designator) {
        case kSetUs:
            return character;
        case kSetUk:
            return character == '#' ? std::uint8_t{0x1E} : character;
        case kSetLineDrawing:
            // In the line-drawing set 0x5F becomes 0x7F, 0x60 through 0x7E drop by 0x5F (so 0x6A
            // is stored as 0x0B), and anything below 0x5F passes unchanged.
            if (character == 0x5F) return std::uint8_t{0x7F};
            if (character > 0x5F && character <= 0x7E)
                return static_cast<std::uint8_t>(character - 0x5F);
            return character;
        default:
            return std::nullopt;
    }
}

}  // namespace tq::ttyagent
