// Side-by-side rendering of an expected and an actual screen.
#include "tqmaster/screen/side_by_side.h"

#include <cstdio>

namespace tq::snap {
namespace {

// Cells listed with their bytes; beyond this the list only says how many more differ.
constexpr std::size_t kListedCells = 200;

// Any index past the end of the block reads as 0. This is how a text or attribute block shorter
// than the screen compares and prints as zero bytes instead of being read past.
std::uint8_t byte_at(std::span<const std::uint8_t> bytes, std::size_t index) {
    return index < bytes.size() ? bytes[index] : 0;
}

// Builds a cell's attribute from `width` consecutive bytes, least significant first. For example,
// with width 2, cell 3 reads bytes 6 and 7 and gives byte6 | byte7 << 8. Bytes missing from a
// short block count as zero.
std::uint32_t attribute_at(std::span<const std::uint8_t> bytes, std::size_t cell, unsigned width) {
    std::uint32_t value = 0;
    for (unsigned b = 0; b < width; ++b)
        value |= std::uint32_t{byte_at(bytes, cell * width + b)} << (8 * b);
    return value;
}

// Only printable ASCII is shown as itself. Control bytes, bytes of 0x7F and above, and the zero
// padding of short blocks all print as '.'.
char shown(std::uint8_t byte) {
    return byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
}

// kAttribute is used only for cells whose character matched, so each differing cell falls into
// exactly one of the two difference kinds.
enum class Mark { kSame, kText, kAttribute };

// The character is checked before the attribute. A cell that differs in both is therefore a text
// difference only. An expected '?' skips the character test, but the attribute is still compared.
// An attribute_width of 0 turns the attribute test off.
Mark mark_of(const ScreenPair &pair, std::size_t cell) {
    const std::uint8_t expected = byte_at(pair.expected_text, cell);
    if (expected != '?' && expected != byte_at(pair.actual_text, cell)) return Mark::kText;
    if (pair.attribute_width &&
        attribute_at(pair.expected_attributes, cell, pair.attribute_width) !=
            attribute_at(pair.actual_attributes, cell, pair.attribute_width))
        return Mark::kAttribute;
    return Mark::kSame;
}

// Produces exactly `columns` characters starting at cell `first`, so every row has the same width
// inside the frame.
std::string row_text(std::span<const std::uint8_t> text, std::size_t first, unsigned columns) {
    std::string out;
    out.reserve(columns);
    for (unsigned c = 0; c < columns; ++c) out += shown(byte_at(text, first + c));
    return out;
}

std::string border(unsigned columns) {
    return "+" + std::string(columns, '-') + "+";
}

// Always six characters for rows below 10000: the '*' mark or a space, the row number
// right-aligned in four places, and a space. The six-space indents elsewhere line the frames up
// with this label. Rows are numbered from 0.
std::string row_label(unsigned row, bool differs) {
    char label[16];
    std::snprintf(label, sizeof label, "%c%4u ", differs ? '*' : ' ', row);
    return label;
}

// Prints 2*width hex digits, zero-padded. For example, value 7 with width 2 gives "0007", and a
// text byte 0x41 with width 1 gives "41".
std::string hex(std::uint32_t value, unsigned width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", static_cast<int>(2 * width), value);
    return text;
}

// For a cell holding 'A' with a two-byte attribute of 7, gives "'A' 41 attribute 0007". The
// attribute part is left out when width is 0.
std::string cell_bytes(std::span<const std::uint8_t> text, std::span<const std::uint8_t> attrs,
                       std::size_t cell, unsigned width) {
    const std::uint8_t byte = byte_at(text, cell);
    std::string out = "'";
    out += shown(byte);
    out += "' " + hex(byte, 1);
    if (width) out += " attribute " + hex(attribute_at(attrs, cell, width), width);
    return out;
}

}  // namespace

// The cell count is formed in size_t so that columns times rows cannot overflow unsigned. Each
// cell is classified once by mark_of, so text + attributes never exceeds the cell count.
DifferenceCount count_differences(const ScreenPair &pair) {
    DifferenceCount count;
    const std::size_t cells = std::size_t{pair.columns} * pair.rows;
    for (std::size_t cell = 0; cell < cells; ++cell) {
        switch (mark_of(pair, cell)) {
            case Mark::kText:
                ++count.text;
                break;
            case Mark::kAttribute:
                ++count.attributes;
                break;
            case Mark::kSame:
                break;
        }
    }
    return count;
}

// Uses the same frame and label layout as the side-by-side view, but every row label is left
// unmarked because there is nothing to compare.
std::string render_screen(unsigned columns, unsigned rows, std::span<const std::uint8_t> text) {
    std::string out = "      " + border(columns) + "\n";
    for (unsigned r = 0; r < rows; ++r)
        out +=
            row_label(r, false) + "|" + row_text(text, std::size_t{r} * columns, columns) + "|\n";
    out += "      " + border(columns) + "\n";
    return out;
}

std::string render_side_by_side(const ScreenPair &pair, std::string_view title) {
    const DifferenceCount count = count_differences(pair);
    const unsigned columns = pair.columns;
    std::string out(title);
    out += "\n";
    // The total uses the same columns*rows product as count_differences, so "N of M" agrees with
    // the cells that were actually scanned.
    out += std::to_string(count.total()) + " of " +
           std::to_string(std::size_t{columns} * pair.rows) +
           " cells differ: " + std::to_string(count.text) + " in the character, " +
           std::to_string(count.attributes) + " in the attribute alone" +
           (pair.attribute_width ? "" : " (attributes not compared)") + ".\n";
    out +=
        "A '?' in the expected screen matches any character. Rows marked * differ; under "
        "them ^ marks a differing character, ~ a differing attribute.\n\n";
    const std::string gap = "   ";
    std::string heading = "      expected";
    // Pads the heading to the six-character label, the frame's two border characters, the columns
    // and the gap. For 80 columns that is 91 characters, so "actual" starts right above the second
    // frame.
    heading.resize(6 + columns + 2 + gap.size(), ' ');
    out += heading + "actual\n";
    out += "      " + border(columns) + gap + border(columns) + "\n";
    for (unsigned r = 0; r < pair.rows; ++r) {
        const std::size_t first = std::size_t{r} * columns;
        // One marks line serves both frames. It is printed under the expected and the actual row
        // alike, so each '^' or '~' sits under the same column on both sides.
        std::string marks(columns, ' ');
        bool differs = false;
        for (unsigned c = 0; c < columns; ++c) {
            const Mark mark = mark_of(pair, first + c);
            if (mark == Mark::kSame) continue;
            marks[c] = mark == Mark::kText ? '^' : '~';
            differs = true;
        }
        out += row_label(r, differs) + "|" + row_text(pair.expected_text, first, columns) + "|" +
               gap + "|" + row_text(pair.actual_text, first, columns) + "|\n";
        if (differs) out += "      |" + marks + "|" + gap + "|" + marks + "|\n";
    }
    out += "      " + border(columns) + gap + border(columns) + "\n";
    // With no differences, the listing and its heading are left out entirely.
    if (count.total() == 0) return out;
    out += "\nDiffering cells (row, column: expected / actual):\n";
    std::size_t listed = 0;
    const std::size_t cells = std::size_t{columns} * pair.rows;
    // The scan stops once kListedCells cells have been listed. The remainder is only counted in
    // the closing line.
    for (std::size_t cell = 0; cell < cells && listed < kListedCells; ++cell) {
        if (mark_of(pair, cell) == Mark::kSame) continue;
        ++listed;
        // Position is zero-based and derived from the flat cell index. For example, with 80
        // columns, cell 165 is row 2, column 5.
        out +=
            "  " + std::to_string(cell / columns) + ", " + std::to_string(cell % columns) + ": " +
            cell_bytes(pair.expected_text, pair.expected_attributes, cell, pair.attribute_width) +
            " / " +
            cell_bytes(pair.actual_text, pair.actual_attributes, cell, pair.attribute_width) + "\n";
    }
    // count.total() comes from the full scan while `listed` stops at the cap. For 250 differing
    // cells this prints "... and 50 more".
    if (count.total() > listed)
        out += "  ... and " + std::to_string(count.total() - listed) + " more\n";
    return out;
}

}  // namespace tq::snap
