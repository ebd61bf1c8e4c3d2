// RefScreen: the derived image and the header packet of a scripted screen, and the editing
// helpers hooks use.
#include "refslave/ref_screen.h"

#include <algorithm>
#include <cctype>

namespace tqtest::refslave {

namespace {

// Reads and edits the RefScreen image and builds its reply header. Text rows and per-cell
// attributes are sparse, growable vectors: Write, Paint and Type extend them as needed, and Row,
// Attribute and AllText read them back padded to ImageColumns and ImageRows with blanks and
// fill_attribute. Header packs the screen's fields into a zeroed 512-byte frame at fixed offsets.
// StreamAttributeWidth and HasStream derive from slave_type, machine_type and video_mode.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// A text mode is a mode below 8 or one of the three extended text modes.
bool IsTextMode(std::uint8_t mode) {
    return mode < 8 || mode == 34 || mode == 35 || mode == 39;
}

}  // namespace

unsigned RefScreen::StreamAttributeWidth() const {
    // Only slave type 2 with a machine type other than IBM, compared in any case, uses
    // attribute_width; every other screen gets 1.
    if (slave_type == 2 && !EqualsIgnoringCase(machine_type, "IBM")) return attribute_width;
    return 1;
}

bool RefScreen::HasStream() const {
    // Slave types 5, 6 and 9 have no stream, whatever the mode.
    const bool gui = slave_type == 5 || slave_type == 6 || slave_type == 9;
    return !gui && IsTextMode(video_mode);
}

std::string RefScreen::Row(int row) const {
    // Always exactly ImageColumns characters: longer stored text is cut, shorter is padded with
    // blanks, and a row out of range is all blanks.
    std::string line(static_cast<std::size_t>(ImageColumns()), ' ');
    if (row >= 0 && static_cast<std::size_t>(row) < text.size()) {
        const std::string &src = text[static_cast<std::size_t>(row)];
        std::copy_n(src.begin(), std::min(src.size(), line.size()), line.begin());
    }
    return line;
}

std::uint32_t RefScreen::Attribute(int row, int column) const {
    if (row < 0 || column < 0 || static_cast<std::size_t>(row) >= attributes.size()) {
        return fill_attribute;
    }
    const auto &cells = attributes[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)]
                                                           : fill_attribute;
}

std::string RefScreen::AllText() const {
    std::string all;
    // Rows are joined without separators, so with 80 columns cell (2, 5) is at index 165.
    for (int r = 0; r < ImageRows(); ++r) all += Row(r);
    return all;
}

void RefScreen::Write(int row, int column, std::string_view s) {
    // Negative positions are ignored; a write past the end pads with blanks and is not cut to
    // ImageColumns here, only when read through Row.
    if (row < 0 || column < 0) return;
    if (text.size() <= static_cast<std::size_t>(row))
        text.resize(static_cast<std::size_t>(row) + 1);
    std::string &line = text[static_cast<std::size_t>(row)];
    const std::size_t end = static_cast<std::size_t>(column) + s.size();
    if (line.size() < end) line.resize(end, ' ');
    std::copy(s.begin(), s.end(), line.begin() + column);
}

void RefScreen::Paint(int row, int column, int count, std::uint32_t attribute) {
    const int columns = ImageColumns();
    // Cells run linearly, so a count past the row's end wraps: with 80 columns, Paint(0, 78, 4, a)
    // paints (0, 78), (0, 79), (1, 0) and (1, 1).
    for (int cell = row * columns + column, end = cell + count; cell < end; ++cell) {
        if (cell < 0) continue;
        const auto r = static_cast<std::size_t>(cell / columns);
        const auto c = static_cast<std::size_t>(cell % columns);
        if (attributes.size() <= r) attributes.resize(r + 1);
        if (attributes[r].size() <= c) attributes[r].resize(c + 1, fill_attribute);
        attributes[r][c] = attribute;
    }
}

void RefScreen::Type(std::string_view s) {
    int row = cursor_row;
    int column = cursor_column;
    const int last_row = ImageRows() - 1;
    for (char ch : s) {
        if (ch == '\r' || ch == '\n') {
            column = 0;
            // Clamped rather than scrolled, so further lines overwrite the last row.
            row = std::min(row + 1, last_row);
        } else if (ch == '\b') {
            // Backspace moves left without erasing and stops at column 0.
            column = std::max(column - 1, 0);
        } else {
            Write(row, column, std::string_view(&ch, 1));
            if (++column >= ImageColumns()) {
                column = 0;
                row = std::min(row + 1, last_row);
            }
        }
    }
    cursor_row = static_cast<std::uint8_t>(row);
    cursor_column = static_cast<std::uint8_t>(column);
}

Frame RefScreen::Header() const {
    // Zeroed, so every field left unset and every NUL padding byte is 0.
    Frame f{};
    f[1] = status;
    f[2] = cursor_column;
    f[3] = cursor_row;
    f[4] = video_mode;
    f[5] = console_status;
    f[6] = slave_type;
    PutCString(f, 7, net_message, 83);
    // Byte 10 lies inside the net_message field, so this must follow it; when set it replaces that
    // byte.
    if (password_flag) f[10] = *password_flag;
    // Each text is cut to one byte less than its field, so a NUL always follows.
    PutCString(f, 90, keyboard_file, 256);
    PutCString(f, 360, machine_type, 40);
    f[400] = console_info;
    PutCString(f, 401, console_screen, 80);
    PutCString(f, 481, console_module, 19);
    f[500] = engine;
    f[501] = beep;
    f[502] = keyboard_mode;
    // 16-bit values go little-endian.
    PutU16(f, 503, shift_state);
    f[505] = attribute_width;
    PutU16(f, 506, rows);
    f[508] = protocol_mark;
    PutU16(f, 509, columns);
    return f;
}

RefScreen TextScreen(std::vector<std::string> rows) {
    RefScreen screen;
    screen.text = std::move(rows);
    return screen;
}

}  // namespace tqtest::refslave
