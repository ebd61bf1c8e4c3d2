// The recognition tables of the text-UI library's screens, per machine type: the frame
// characters, the attribute lists with their don't-care masks, and the attribute roles
// taken from them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tq::screen::formity {

// Positions in the frame character table.
enum FramePosition : int {
    kHorizontal = 0,
    kHorizontalDouble = 1,
    kVertical = 2,
    kVerticalDouble = 3,
    kTopLeft = 4,
    kTopRight = 5,
    kBottomLeft = 6,
    kBottomRight = 7,
    kTopLeftDouble = 8,
    kTopRightDouble = 9,
    kBottomLeftDouble = 10,
    kBottomRightDouble = 11,
    kSeparatorRight = 14,
    kSeparatorLeft = 15,
    kSeparatorRightDouble = 26,
    kSeparatorLeftDouble = 27,
    kArrowUp = 40,
    kArrowDown = 41,
    kArrowLeft = 42,   // more text to the left
    kArrowRight = 43,  // more text to the right
    kShade = 44,
    kFrameCharacters = 45,
};

struct MachineTables {
    // The 45 characters and a closing NUL, which counts as a frame character.
    std::array<std::uint8_t, kFrameCharacters + 1> frame;
    std::array<std::uint8_t, 6> monochrome;  // one palette
    std::array<std::uint8_t, 30> colour;     // five palettes of six
    std::uint8_t colour_mask;
    std::uint8_t monochrome_mask;

    std::uint8_t at(int position) const { return frame[static_cast<std::size_t>(position)]; }
    bool is_frame_character(char c) const;
    bool in_top_border_set(char c) const;
    bool in_left_border_set(char c) const;
};

// The tables of a workstation's machine type ("IBM", "PS55", "DOSV", "PC98", compared
// exactly); null for any other.
const MachineTables *tables_for_machine(std::string_view machine_type);
const MachineTables &ibm_tables();

// The attributes the recognition compares cells with, for one video class.
struct AttributeRoles {
    std::uint8_t normal = 0;
    std::uint8_t label = 0;
    std::uint8_t highlight1 = 0;
    std::uint8_t highlight2 = 0;
    std::uint8_t secondary = 0;
    std::uint8_t mask = 0;  // the class's don't-care mask (both masks of a class are equal)

    // x and y are equal, or one is the other with the mask OR-ed in.
    bool equivalent(std::uint8_t x, std::uint8_t y) const;
    bool highlighted(std::uint8_t attribute) const;
};

// Monochrome for video mode 7, colour otherwise.
AttributeRoles roles_for(const MachineTables &tables, std::uint8_t video_mode);

}  // namespace tq::screen::formity
