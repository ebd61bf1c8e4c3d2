// Portals found on a screen image by their frames: the frame test, the rectangle a corner
// spans, whether a portal is visible (not covered by another) and its title.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tqmaster/screen/defined_window.h"
#include "tqmaster/screen/formity_tables.h"

namespace tq::screen::formity {

// Titles are kept in 80-byte entries: longer ones are cut to this.
inline constexpr std::size_t kTitleLimit = 79;

// A read-only view of one screen image and the tables to read it with. Every read outside
// the image gives the NUL that ends the text.
class PortalScreen {
  public:
    PortalScreen(const MachineTables &tables, const AttributeRoles &roles, int rows,
                 int columns, const std::vector<char> &text,
                 const std::vector<std::uint8_t> &attributes, unsigned attribute_width);

    std::int64_t cells() const { return cells_; }
    int columns() const { return columns_; }
    char at(std::int64_t cell) const;
    // The low byte of the cell's attribute.
    std::uint8_t attribute(std::int64_t cell) const;
    bool is(std::int64_t cell, int position) const;
    const MachineTables &tables() const { return tables_; }
    const AttributeRoles &roles() const { return roles_; }

    // A closed frame from corner p. Lenient lets separator ends stand in the side borders.
    bool frame_test(std::int64_t p, bool lenient) const;
    // Corner, width from the top border and height from the left border, cut to the screen.
    WindowRect rectangle(std::int64_t p) const;
    // Passes the frame test and no other valid corner from row 1 on lies inside it.
    bool visible_portal(std::int64_t p, bool lenient) const;
    // The title on the row below the top border (empty when there is none); at most the
    // portal's inner width and kTitleLimit characters.
    std::string title(std::int64_t p) const;
    // Every top-left corner from row 1 on, the double ones first, in screen order.
    std::vector<std::int64_t> corners() const;
    // The first highlighted cell inside the rectangle, if any, as an offset into it.
    std::optional<std::int64_t> first_highlighted(const WindowRect &rect) const;

  private:
    const MachineTables &tables_;
    const AttributeRoles &roles_;
    int columns_;
    std::int64_t cells_;
    const std::vector<char> &text_;
    const std::vector<std::uint8_t> &attributes_;
    unsigned attribute_width_;
};

}  // namespace tq::screen::formity
