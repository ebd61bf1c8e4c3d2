// One scripted screen of the reference slave: the image (text and attribute rows) and every
// field of the screen reply's header packet, plus small editing helpers for screen hooks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "refslave/frame.h"

namespace tqtest::refslave {

struct RefScreen {
    // ---- image ---------------------------------------------------------------------------
    // Rows of characters; short rows are padded with spaces, missing rows are blank, text
    // beyond the image is cut.
    std::vector<std::string> text{};
    // Rows of cell attributes (each sent as attribute-width little-endian bytes); missing
    // cells take fill_attribute.
    std::vector<std::vector<std::uint32_t>> attributes{};
    std::uint32_t fill_attribute = 0x07;

    // ---- header packet, by offset ---------------------------------------------------------
    std::uint8_t status = 0;          // 1 (a typing reply that carries a screen sets it)
    std::uint8_t cursor_column = 0;   // 2
    std::uint8_t cursor_row = 0;      // 3
    std::uint8_t video_mode = 7;      // 4; a graphics mode sends the header alone
    std::uint8_t console_status = 0;  // 5
    std::uint8_t slave_type = 2;      // 6; types 5, 6 and 9 send the header alone
    std::string net_message{};        // 7.., NUL-terminated, at most 82 characters
    // Byte 10 overlaps the message: when set it is written after the message (so a long
    // message is cut there); unset leaves whatever the message put there.
    std::optional<std::uint8_t> password_flag{};
    std::string keyboard_file = "STANDARD.TQK";  // 90.., at most 255 characters
    std::string machine_type = "IBM";            // 360.., at most 39 characters
    std::uint8_t console_info = 0;               // 400
    std::string console_screen{};                // 401.., at most 79 characters
    std::string console_module{};                // 481.., at most 18 characters + NUL
    std::uint8_t engine = 0;                     // 500
    std::uint8_t beep = 0;                       // 501
    std::uint8_t keyboard_mode = 0;              // 502
    std::uint16_t shift_state = 0;               // 503-504
    std::uint8_t attribute_width = 1;            // 505
    std::uint16_t rows = 25;                     // 506-507; 0 means 25
    std::uint8_t protocol_mark = '2';            // 508
    std::uint16_t columns = 80;                  // 509-510; 0 means 80

    // ---- derived -------------------------------------------------------------------------
    int ImageRows() const { return rows == 0 ? 25 : rows; }
    int ImageColumns() const { return columns == 0 ? 80 : columns; }
    // The width the master decodes attributes with: the header's byte for a workstation
    // whose machine type is not "IBM" (ignoring case), else 1.
    unsigned StreamAttributeWidth() const;
    // Whether the screen stream follows the header (text video mode, not a GUI slave).
    bool HasStream() const;
    // Row r exactly ImageColumns() characters wide.
    std::string Row(int row) const;
    std::uint32_t Attribute(int row, int column) const;
    // All rows joined, as the master's screen text holds them.
    std::string AllText() const;

    // ---- editing (for hooks) -------------------------------------------------------------
    // Overwrites text from (row, column) on the same row.
    void Write(int row, int column, std::string_view s);
    // Sets `count` cells from (row, column) on, in row-major order, to the attribute.
    void Paint(int row, int column, int count, std::uint32_t attribute);
    // Types at the cursor as a terminal would: printable bytes advance (wrapping at the row
    // end), CR or LF go to the start of the next row, backspace steps back; no scrolling.
    void Type(std::string_view s);

    // The header packet (byte 0 left 0: the slave writes its sequence when sending).
    Frame Header() const;
};

// A blank 80 x 25 workstation screen with the given rows of text.
RefScreen TextScreen(std::vector<std::string> rows);

}  // namespace tqtest::refslave
