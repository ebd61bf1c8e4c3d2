// Cell tests on the current portal's window image.
#include "tqmaster/screen/portal_window.h"

#include <algorithm>
#include <cstring>

#include "tqmaster/core/master_state.h"

namespace tq::screen::formity {

std::optional<PortalWindow> PortalWindow::current() {
    const auto &formity = master().formity;
    const auto &screen = master().screen;
    // Without tables, the result is none. With tables but no defined window, it is an empty
    // window: 0 cells and no cursor.
    if (!formity.tables) return std::nullopt;
    PortalWindow window(*formity.tables, formity.roles);
    if (!screen.window_defined || screen.window_text.empty()) return window;
    std::size_t cells = std::size_t{screen.window_width} * screen.window_height;
    // The cells are capped at one less than the window buffer's size. A 10 by 3 window in a
    // 25-byte buffer gives 24 cells.
    cells = std::min(cells, screen.window_text.size() - 1);
    window.text_.assign(screen.window_text.data(), cells);
    // A NUL inside the window is a cell like any other: keep the length, read it as a space.
    std::replace(window.text_.begin(), window.text_.end(), '\0', ' ');
    window.attributes_.resize(cells);
    // Attributes are stored `attribute_width` bytes per cell, and the first byte of each cell's
    // group is taken. A width of 0 is read as 1, and a missing byte becomes 0.
    const std::size_t attribute_width = screen.attribute_width ? screen.attribute_width : 1;
    for (std::size_t i = 0; i < cells; ++i) {
        std::size_t index = i * attribute_width;
        window.attributes_[i] = index < screen.window_attributes.size() ? screen.window_attributes[index] : 0;
    }
    // The width is kept at least 1, so the `% width_` row-end tests never divide by zero.
    window.width_ = std::max<std::int64_t>(screen.window_width, 1);
    window.height_ = screen.window_height;
    std::int64_t cx = screen.cursor_column, cy = screen.cursor_row;
    std::int64_t x = screen.window_x, y = screen.window_y;
    // A cursor one cell past the right or the bottom border still counts as inside, as
    // Formity utilities have always been read: its cell is then the next row's first, or
    // lies past the window, so every read from it goes through the bounded cell tests.
    if (cx >= x && cx <= x + window.width_ && cy >= y && cy <= y + window.height_)
        window.cursor_ = window.width_ * (cy - y) + (cx - x);
    return window;
}

char PortalWindow::at(std::int64_t cell) const {
    return cell >= 0 && cell < cells() ? text_[static_cast<std::size_t>(cell)] : '\0';
}

std::uint8_t PortalWindow::attribute(std::int64_t cell) const {
    return cell >= 0 && cell < cells() ? attributes_[static_cast<std::size_t>(cell)] : 0;
}

bool PortalWindow::is(std::int64_t cell, int position) const {
    // Matches when the cell's byte equals the table's character at `position`. A cell outside the
    // window never matches.
    return cell >= 0 && cell < cells() && static_cast<std::uint8_t>(at(cell)) == tables_->at(position);
}

bool PortalWindow::highlighted(std::int64_t cell) const {
    return cell >= 0 && cell < cells() && roles_.highlighted(attribute(cell));
}

bool PortalWindow::marked(std::int64_t cell) const {
    // Tests for the second highlight role by attribute equivalence, not by equality.
    return cell >= 0 && cell < cells() && roles_.equivalent(attribute(cell), roles_.highlight2);
}

bool PortalWindow::label(std::int64_t cell) const {
    return cell >= 0 && cell < cells() && roles_.equivalent(attribute(cell), roles_.label);
}

bool PortalWindow::frame_character(std::int64_t cell) const {
    return tables_->is_frame_character(at(cell));
}

bool PortalWindow::border_or_row_end(std::int64_t cell) const {
    // With a width of 20, cell 39 is a row end unless it holds a right corner. A vertical line
    // anywhere counts as a border.
    if (is(cell, kVerticalDouble) || is(cell, kVertical)) return true;
    bool right_corner = is(cell, kTopRightDouble) || is(cell, kTopRight) ||
                        is(cell, kBottomRightDouble) || is(cell, kBottomRight);
    return !right_corner && cell >= 0 && cell % width_ == width_ - 1;
}

bool PortalWindow::frame_or_row_end(std::int64_t cell) const {
    // A cell below 0 reads as the NUL, so it counts whenever the tables treat the NUL as a frame
    // character.
    return frame_character(cell) || (cell >= 0 && cell % width_ == width_ - 1);
}

std::optional<std::int64_t> PortalWindow::find(int position, std::int64_t from) const {
    // A negative `from` is treated as 0.
    for (std::int64_t cell = std::max<std::int64_t>(from, 0); cell < cells(); ++cell)
        if (is(cell, position)) return cell;
    return std::nullopt;
}

std::optional<std::int64_t> PortalWindow::first_highlighted() const {
    for (std::int64_t cell = 0; cell < cells(); ++cell)
        if (highlighted(cell)) return cell;
    return std::nullopt;
}

std::optional<std::int64_t> PortalWindow::cursor_cell() const {
    if (cursor_ < 0) return std::nullopt;
    return cursor_;
}

std::optional<std::int64_t> PortalWindow::separator_start() const {
    // The double separator's right end is preferred, and the double top-right corner is the
    // fallback.
    if (auto end = find(kSeparatorRightDouble)) return end;
    return find(kTopRightDouble);
}

std::optional<std::int64_t> PortalWindow::first_item_cell() const {
    auto start = separator_start();
    if (!start) return std::nullopt;
    auto item_row = [&](std::int64_t cell) { return is(cell, kVertical) || is(cell, kArrowLeft); };
    // Item rows are recognised by a vertical line or a left arrow three cells past the start. With
    // the start at cell 59, cell 62 is tested. Otherwise, the next double vertical at or after 62
    // is found, for example at 79, and cell 82 is tested.
    std::int64_t cell = *start + 3;
    if (item_row(cell)) return cell;
    // A heading line (or the title row) comes first: the items start a row further.
    auto vertical = find(kVerticalDouble, cell);
    if (!vertical || !item_row(*vertical + 3)) return std::nullopt;
    return *vertical + 3;
}

std::string PortalWindow::copy(std::int64_t from, std::int64_t to) const {
    // Both ends are clamped, so a `to` below `from` gives an empty text, not an exception from
    // substr.
    from = std::clamp<std::int64_t>(from, 0, cells());
    to = std::clamp<std::int64_t>(to, from, cells());
    std::string text = text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    strip_trailing_spaces(text);
    return text;
}

void strip_trailing_spaces(std::string &text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
}

void copy_out(char *buffer, const std::string &text) {
    // A null buffer is skipped. Otherwise, the buffer must hold kPortalTextMax + 1 bytes, because
    // a text that long is copied whole before the NUL is added.
    if (!buffer) return;
    std::size_t length = std::min(text.size(), kPortalTextMax);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

}  // namespace tq::screen::formity
