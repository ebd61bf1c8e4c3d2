// Frames, rectangles, visibility and titles of portals on one screen image.
#include "tqmaster/screen/portal_frames.h"

namespace tq::screen::formity {
namespace {

// The frame characters of one style. frame_test picks a set by the kind of corner it starts from.
struct FrameSet {
    int horizontal, vertical, top_right, bottom_left, bottom_right, separator_right,
        separator_left;
};
constexpr FrameSet kSingle{kHorizontal,  kVertical,      kTopRight,     kBottomLeft,
                           kBottomRight, kSeparatorRight, kSeparatorLeft};
constexpr FrameSet kDouble{kHorizontalDouble,  kVerticalDouble,      kTopRightDouble,
                           kBottomLeftDouble,  kBottomRightDouble,   kSeparatorRightDouble,
                           kSeparatorLeftDouble};

}  // namespace

// The object keeps references, so the tables, roles and vectors must outlive it. Columns are at
// least 1 so divisions by columns_ are defined.
PortalScreen::PortalScreen(const MachineTables &tables, const AttributeRoles &roles, int rows,
                           int columns, const std::vector<char> &text,
                           const std::vector<std::uint8_t> &attributes,
                           unsigned attribute_width)
    : tables_(tables),
      roles_(roles),
      columns_(columns > 0 ? columns : 1),
      cells_(rows > 0 && columns > 0 ? std::int64_t{rows} * columns : 0),
      text_(text),
      attributes_(attributes),
      attribute_width_(attribute_width ? attribute_width : 1) {
    // A text shorter than rows × columns makes the image empty, so every read then gives NUL or 0.
    if (static_cast<std::int64_t>(text_.size()) < cells_) cells_ = 0;
}

char PortalScreen::at(std::int64_t cell) const {
    return cell >= 0 && cell < cells_ ? text_[static_cast<std::size_t>(cell)] : '\0';
}

std::uint8_t PortalScreen::attribute(std::int64_t cell) const {
    if (cell < 0 || cell >= cells_) return 0;
    // Each cell has attribute_width bytes, and the first is read. With a width of 2, cell 5 reads
    // byte 10.
    auto index = static_cast<std::size_t>(cell) * attribute_width_;
    return index < attributes_.size() ? attributes_[index] : 0;
}

bool PortalScreen::is(std::int64_t cell, int position) const {
    return cell >= 0 && cell < cells_ &&
           static_cast<std::uint8_t>(at(cell)) == tables_.at(position);
}

// Walks clockwise from corner p: the top border to its right corner, down the right side to the
// bottom-right corner, left along the bottom, then up the left side. The frame holds only if the
// walk ends back at p.
bool PortalScreen::frame_test(std::int64_t p, bool lenient) const {
    const FrameSet *set = is(p, kTopLeftDouble) ? &kDouble : is(p, kTopLeft) ? &kSingle : nullptr;
    if (!set) return false;
    // Top border: it never wraps onto the next row.
    std::int64_t row_end = (p / columns_ + 1) * columns_;
    std::int64_t q = p + 1;
    if (q >= row_end || !is(q, set->horizontal)) return false;
    while (q < row_end && is(q, set->horizontal)) ++q;
    if (q >= row_end || !is(q, set->top_right)) return false;
    // Right border, which scroll arrows and shade may break.
    std::int64_t r = q + columns_;
    // Leniency lets right-separator ends stand in the right border.
    while (r < cells_ && (is(r, set->vertical) || (lenient && is(r, set->separator_right))))
        r += columns_;
    // Cells that break the border are skipped until the bottom-right corner. Another corner or a
    // top-border character on the way ends the frame.
    while (r < cells_ && !is(r, set->bottom_right) && !is(r, kTopLeftDouble) &&
           !is(r, kTopLeft) && !tables_.in_top_border_set(at(r)))
        r += columns_;
    if (r >= cells_ || !is(r, set->bottom_right)) return false;
    // Bottom border, on the same row.
    std::int64_t row_start = r / columns_ * columns_;
    std::int64_t s = r - 1;
    if (s < row_start || !is(s, set->horizontal)) return false;
    while (s > row_start && is(s, set->horizontal)) --s;
    if (!is(s, set->bottom_left)) return false;
    // Left border, unbroken up to the corner.
    std::int64_t t = s - columns_;
    auto left_border = [&](std::int64_t cell) {
        return is(cell, set->vertical) || (lenient && is(cell, set->separator_left));
    };
    if (!left_border(t)) return false;
    while (t >= 0 && left_border(t)) t -= columns_;
    // The first cell above the left border must be the corner itself, so a frame whose left side
    // is broken is rejected.
    return t == p;
}

// Width and height each count the two corners plus the border cells between them. For example,
// three top-border cells after the corner give a width of 5.
WindowRect PortalScreen::rectangle(std::int64_t p) const {
    std::int64_t row_end = (p / columns_ + 1) * columns_;
    std::int64_t width = 2;
    for (std::int64_t q = p + 1; q < row_end && tables_.in_top_border_set(at(q)); ++q) ++width;
    std::int64_t height = 2;
    for (std::int64_t q = p + columns_; q < cells_ && tables_.in_left_border_set(at(q));
         q += columns_)
        ++height;
    return clip_to_screen({p % columns_, p / columns_, width, height});
}

std::vector<std::int64_t> PortalScreen::corners() const {
    std::vector<std::int64_t> found;
    // Starts at cell columns_, so corners on row 0 are never listed.
    for (int position : {kTopLeftDouble, kTopLeft})
        for (std::int64_t cell = columns_; cell < cells_; ++cell)
            if (is(cell, position)) found.push_back(cell);
    return found;
}

bool PortalScreen::visible_portal(std::int64_t p, bool lenient) const {
    if (!frame_test(p, lenient)) return false;
    WindowRect rect = rectangle(p);
    for (std::int64_t other : corners()) {
        if (other == p) continue;
        std::int64_t x = other % columns_, y = other / columns_;
        bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y &&
                      y < rect.y + rect.height;
        // A frame that closes, even leniently, from a corner inside this one's rectangle covers
        // the portal.
        if (inside && frame_test(other, true)) return false;
    }
    return true;
}

std::string PortalScreen::title(std::int64_t p) const {
    std::int64_t row_end = (p / columns_ + 1) * columns_;
    std::int64_t q = p + 1;
    while (q < row_end && (is(q, kHorizontal) || is(q, kHorizontalDouble))) ++q;
    if (!is(q, kTopRightDouble) && !is(q, kTopRight)) return {};
    // The title row is read 80 cells on whatever the column count, as the UI lays it out.
    std::int64_t cell = p + 81;
    // The title may run at most this far along the row below the top border, that is limit + 80.
    std::int64_t limit = p + 1 + rectangle(p).width - 2;  // the portal's inner width
    while (cell < cells_ && at(cell) == ' ') ++cell;
    if (cell >= cells_ || tables_.is_frame_character(at(cell))) return {};
    std::uint8_t title_attribute = attribute(cell);
    std::string title;
    // The title is the run of non-frame cells whose attribute is equivalent to its first cell's.
    // Reaching the end of the screen makes it empty.
    for (; !tables_.is_frame_character(at(cell)) &&
           roles_.equivalent(attribute(cell), title_attribute);
         ++cell) {
        if (cell >= cells_) return {};
        if (cell >= limit + 80 || title.size() >= kTitleLimit) break;
        title.push_back(at(cell));
    }
    if (cell >= cells_) return {};
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return title;
}

std::optional<std::int64_t> PortalScreen::first_highlighted(const WindowRect &rect) const {
    for (std::int64_t row = 0; row < rect.height; ++row)
        for (std::int64_t column = 0; column < rect.width; ++column) {
            std::int64_t cell = (rect.y + row) * columns_ + rect.x + column;
            // The offset is relative to the rectangle. In a rectangle ten cells wide, a highlight
            // at row 2, column 3 gives 23.
            if (roles_.highlighted(attribute(cell))) return row * rect.width + column;
        }
    return std::nullopt;
}

}  // namespace tq::screen::formity
