// The header packet of a screen reply: its fields read with every text bounded by its field,
// and the checks a header must pass before its image size is trusted.
#pragma once

#include <cstdint>
#include <string>

#include "tqmaster/core/packet_bytes.h"

namespace tq::screen {

inline constexpr std::uint8_t kProtocolMark = '2';
inline constexpr unsigned kMaxRows = 256;  // cursor positions are 8-bit
inline constexpr unsigned kMaxColumns = 256;

struct ScreenHeader {
    std::uint8_t status = 0;
    std::uint8_t cursor_column = 0;
    std::uint8_t cursor_row = 0;
    std::uint8_t video_mode = 0;
    std::uint8_t console_status = 0;
    std::uint8_t slave_type = 0;
    std::string network_message;
    std::uint8_t password_flag = 0;
    std::string keyboard_file;
    bool keyboard_file_terminated = false;  // a NUL ends the name inside its field
    std::string machine_type;
    std::uint8_t console_present = 0;
    std::string console_screen_name;
    std::string console_module_name;
    std::uint8_t console_engine = 0;
    std::uint8_t beep = 0;
    std::uint8_t keyboard_mode = 0;
    std::uint16_t shift_state = 0;
    std::uint8_t attribute_width_byte = 0;
    std::uint16_t rows = 0;
    std::uint8_t protocol_mark = 0;
    std::uint16_t columns = 0;
};

ScreenHeader parse_screen_header(ConstPacketBytes packet);

// Text video modes: below 8, and 34, 35 and 39.
bool is_text_mode(std::uint8_t video_mode);
// Slave types 5, 6 and 9 have no text screen: their header is the whole reply.
bool has_no_text_screen(int slave_type);
// Whether a stream follows this header.
bool stream_follows(const ScreenHeader &header);

struct ImageGeometry {
    unsigned rows = 25;
    unsigned columns = 80;
    unsigned attribute_width = 1;
    std::uint64_t cells() const { return std::uint64_t{rows} * columns; }
};

// Size and attribute width the header asks for: 0 rows or columns mean 25 x 80; the width
// is the header's byte only for a workstation (type 2) whose machine type is not "IBM".
ImageGeometry image_geometry(const ScreenHeader &header);
// What is wrong with that geometry, or empty when the image can be built from it.
std::string geometry_problem(const ImageGeometry &geometry);

}  // namespace tq::screen
