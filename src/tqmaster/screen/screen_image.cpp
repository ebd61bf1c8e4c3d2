// Buffer management of the screen image. The four buffers are sized together; the image
// size is rows x columns + 1 (room for the final NUL), attributes that many cells wide.
#include "tqmaster/screen/screen_image.h"

#include <algorithm>
#include <new>

#include "tqmaster/core/master_state.h"

namespace tq::screen {
namespace {

auto &image() {
    return master().screen;
}

// Cells exclude the final NUL; an empty text gives zero, so both views are then empty.
std::size_t cell_count() {
    const auto &screen = image();
    return screen.text.empty() ? 0 : screen.text.size() - 1;
}

}  // namespace

bool size_image(const ImageGeometry &geometry) {
    auto &screen = image();
    std::size_t size = static_cast<std::size_t>(geometry.cells()) + 1;
    // Same size and width keep the buffers and their old contents, yet rows and columns are still
    // updated: 40 x 50 after 50 x 40 reuses the 2001-byte buffers.
    bool same = screen.text.size() == size && screen.attribute_width == geometry.attribute_width;
    screen.rows = static_cast<int>(geometry.rows);
    screen.columns = static_cast<int>(geometry.columns);
    screen.attribute_width = geometry.attribute_width;
    if (same) return true;
    try {
        screen.text.assign(size, '\0');
        screen.window_text.assign(size, '\0');
        // Attributes count the NUL slot too: 25 x 80 at width 2 gives 4002 bytes, while
        // attribute_cells exposes 4000.
        screen.attributes.assign(size * geometry.attribute_width, 0);
        screen.window_attributes.assign(size * geometry.attribute_width, 0);
    } catch (const std::bad_alloc &) {
        screen.text.clear();
        screen.window_text.clear();
        screen.attributes.clear();
        screen.window_attributes.clear();
        return false;
    }
    return true;
}

std::span<std::uint8_t> text_cells() {
    return {reinterpret_cast<std::uint8_t *>(image().text.data()), cell_count()};
}

std::span<std::uint8_t> attribute_cells() {
    return {image().attributes.data(), cell_count() * image().attribute_width};
}

void terminate_text() {
    auto &text = image().text;
    if (text.empty()) return;
    // Only the bytes before the last are scanned, so a cell the stream left zero shows as a space
    // and the string runs the full rows x columns.
    std::replace(text.begin(), text.end() - 1, '\0', ' ');
    text.back() = '\0';
}

}  // namespace tq::screen
