// The double-byte and character-constant state every text routine consults: the lead-byte
// table of the current slave and the localisable character constants. Each library that
// compiles the text helpers defines text_state() once, in its own state file.
#pragma once

#include <array>
#include <cstdint>

namespace tq::text {

struct LeadByteRange {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
};

// One localisable character (one or two bytes) and its terminator.
using CharConstant = std::array<char, 3>;

struct CharConstants {
    CharConstant double_quote{"\""};
    CharConstant space{" "};
    CharConstant equals{"="};
    CharConstant colon{":"};
    CharConstant carriage_return{"\r"};
    CharConstant tab{"\t"};
    CharConstant line_feed{"\n"};
    CharConstant backslash{"\\"};
    CharConstant slash{"/"};
    CharConstant one_char_wildcard{"?"};
    CharConstant many_char_wildcard{"*"};
    CharConstant backspace{"\b"};
    CharConstant form_feed{"\f"};
    CharConstant vertical_tab{"\v"};
    CharConstant escape_line_feed{"n"};
    CharConstant escape_carriage_return{"r"};
    CharConstant escape_tab{"t"};
    CharConstant escape_backspace{"b"};
    CharConstant escape_vertical_tab{"v"};
    CharConstant escape_form_feed{"f"};
    CharConstant arrow_down{"\x19"};
    CharConstant comment{";"};
    std::array<char, 11> prompt_marker{"$"};   // at most 10 bytes
    std::array<char, 21> separators{" \t"};    // at most 20 bytes
    std::array<char, 101> shifted_chars{};     // at most 100 bytes, for the keystroke functions
};

struct TextState {
    // Up to two ranges, ended by a range whose low byte is 0.
    std::array<LeadByteRange, 3> lead_bytes{};
    CharConstants chars;
};

TextState &text_state();

}  // namespace tq::text
