// The current portal as the window image holds it, read cell by cell with the loaded frame
// table and attribute roles: the cell tests every classification, query and operation on a
// portal shares. A snapshot: take a new one after every keystroke.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tqmaster/screen/formity_tables.h"

namespace tq::screen::formity {

// The longest text the portal queries and operations write into a caller's buffer; the
// buffer holds one byte more for the NUL. Mirrors TQ_PORTAL_TEXT_MAX of the public header.
inline constexpr std::size_t kPortalTextMax = 131;

class PortalWindow {
  public:
    // The window image now; none before the text-UI tables are loaded.
    static std::optional<PortalWindow> current();

    std::int64_t cells() const { return static_cast<std::int64_t>(text_.size()); }
    std::int64_t width() const { return width_; }
    std::int64_t height() const { return height_; }
    // The window text, NUL after the last cell; every read outside it gives that NUL.
    const char *text() const { return text_.c_str(); }
    char at(std::int64_t cell) const;
    std::uint8_t attribute(std::int64_t cell) const;
    bool is(std::int64_t cell, int position) const;

    bool highlighted(std::int64_t cell) const;
    bool marked(std::int64_t cell) const;  // highlight 2
    bool label(std::int64_t cell) const;
    bool frame_character(std::int64_t cell) const;
    // A vertical line, or the last cell of a row unless it is a right corner.
    bool border_or_row_end(std::int64_t cell) const;
    // A frame character (the NUL past the end included) or the last cell of a row.
    bool frame_or_row_end(std::int64_t cell) const;

    // The first cell from `from` on holding the frame character at `position`.
    std::optional<std::int64_t> find(int position, std::int64_t from = 0) const;
    std::optional<std::int64_t> first_highlighted() const;
    // The cursor's cell in the current portal, none when the cursor lies outside it.
    std::optional<std::int64_t> cursor_cell() const;

    // The title separator's right end (or the double top-right corner) and the cell that
    // begins the first item row after it; none when the layout has no such cells.
    std::optional<std::int64_t> separator_start() const;
    std::optional<std::int64_t> first_item_cell() const;

    // Cells [from, to) as text, trailing spaces removed.
    std::string copy(std::int64_t from, std::int64_t to) const;
    const std::vector<std::uint8_t> &attributes() const { return attributes_; }

  private:
    PortalWindow(const MachineTables &tables, const AttributeRoles &roles) : tables_(&tables), roles_(roles) {}
    const MachineTables *tables_;
    AttributeRoles roles_;
    std::string text_;
    std::vector<std::uint8_t> attributes_;  // the low byte of each cell's attribute
    std::int64_t width_ = 1, height_ = 0;
    std::int64_t cursor_ = -1;
};

// Removes trailing spaces.
void strip_trailing_spaces(std::string &text);

// Copies at most kPortalTextMax bytes of `text` and a NUL into a caller's buffer.
void copy_out(char *buffer, const std::string &text);

}  // namespace tq::screen::formity
