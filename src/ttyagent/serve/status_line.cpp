// The status text and the first-line rewrite of the local terminal.
#include "ttyagent/serve/status_line.h"

#include <algorithm>
#include <cstring>

namespace tq::ttyagent {
namespace {

// These are ESC 7 and ESC 8, the VT100 save-cursor and restore-cursor sequences.
constexpr std::string_view kSaveCursor = "\0337";
constexpr std::string_view kRestoreCursor = "\0338";

bool is_control(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Eight-bit bytes too: some terminals read 0x80-0x9F as controls.
bool is_unsafe(unsigned char c) {
    return is_control(c) || c >= 0x80;
}

std::string move_to_row1(int column) {
    // This builds the cursor-position sequence ESC [ row ; column H, with 1-based row and column.
    return "\x1b[1;" + std::to_string(column) + "H";
}

}  // namespace

std::string status_text(std::string_view sap_name, std::string_view network_digits,
                        std::string_view node_digits) {
    std::string text(sap_name);
    // Bytes of 0x80 and above are replaced as well as controls. The address digits are appended
    // unchanged.
    for (char &c : text)
        if (is_unsafe(static_cast<unsigned char>(c))) c = '?';
    text += " [";
    text += network_digits;
    text += "/";
    text += node_digits;
    text += "]";
    return text;
}

std::string status_line(std::string_view text) {
    text = text.substr(0, kColumns);
    std::string line(kSaveCursor);
    // The start column makes the text end in the last column. For example, if kColumns is 80, a
    // 10-character text starts at column 71.
    line += move_to_row1(kColumns + 1 - static_cast<int>(text.size()));
    line += text;
    line += kRestoreCursor;
    return line;
}

std::string first_row_line(const ScreenBlock &screen) {
    std::string line(kSaveCursor);
    line += move_to_row1(1);
    for (int column = 0; column < kColumns; ++column) {
        unsigned char c = screen.characters[static_cast<std::size_t>(cell_index(0, column))];
        // Only controls are blanked here; bytes of 0x80 and above are written unchanged, unlike in
        // status_text.
        line += is_control(c) ? ' ' : static_cast<char>(c);
    }
    line += kRestoreCursor;
    return line;
}

void store_status_text(SharedSegment &segment, std::string_view text) {
    // One byte is kept for the NUL. For example, a 64-byte field holds at most 63 characters of a
    // longer text.
    const std::size_t length = std::min(text.size(), segment.status_text.size() - 1);
    std::memcpy(segment.status_text.data(), text.data(), length);
    segment.status_text[length] = '\0';
}

}  // namespace tq::ttyagent
