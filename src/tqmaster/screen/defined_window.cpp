// The defined window: clipping, the copy into the window image, the window relative to the
// cursor and the window between prompts.
#include "tqmaster/screen/defined_window.h"

#include <algorithm>
#include <cstring>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/screen/cursor_line.h"
#include "tqmaster/screen/screen_failure.h"

namespace tq::screen {
namespace {

auto &image() {
    return master().screen;
}

constexpr std::int64_t kLine = static_cast<std::int64_t>(kLineWidth);

// One edge of a rectangle cut to [0, size): the start moves in to 0, the length stops at
// the far edge.
void clip_span(std::int64_t &start, std::int64_t &length, std::int64_t size) {
    std::int64_t end = std::clamp<std::int64_t>(start + std::max<std::int64_t>(length, 0), 0, size);
    start = std::clamp<std::int64_t>(start, 0, size);
    length = std::max<std::int64_t>(end - start, 0);
}

}  // namespace

WindowRect clip_to_screen(const WindowRect &rect) {
    const auto &screen = image();
    bool have_image = !screen.text.empty() &&
                      screen.text.size() == static_cast<std::size_t>(screen.rows) *
                                                    static_cast<std::size_t>(screen.columns) + 1;
    WindowRect clipped = rect;
    clip_span(clipped.x, clipped.width, have_image ? screen.columns : 0);
    clip_span(clipped.y, clipped.height, have_image ? screen.rows : 0);
    return clipped;
}

namespace {

// Defines the rectangle as cut to the current image: the window image then holds exactly
// the window's cells, and its width and height are what the searches and comparisons see.
void set_window(const WindowRect &rect) {
    auto &screen = image();
    WindowRect window = clip_to_screen(rect);
    screen.window_defined = true;
    screen.window_x = static_cast<unsigned>(window.x);
    screen.window_y = static_cast<unsigned>(window.y);
    screen.window_width = static_cast<unsigned>(window.width);
    screen.window_height = static_cast<unsigned>(window.height);
}

}  // namespace

void define_window(const WindowRect &rect) {
    set_window(rect);
    copy_defined_window();
}

void copy_defined_window() {
    auto &screen = image();
    if (!screen.window_defined) return;
    // A new screen may be smaller than the one the window was defined on.
    set_window(defined_window());
    if (screen.window_text.empty()) return;
    const std::size_t width = screen.attribute_width;
    const std::size_t columns = static_cast<std::size_t>(screen.columns);
    std::size_t k = 0;
    for (std::size_t i = 0; i < screen.window_height; ++i) {
        for (std::size_t j = 0; j < screen.window_width; ++j, ++k) {
            std::size_t cell = (screen.window_y + i) * columns + screen.window_x + j;
            screen.window_text[k] = screen.text[cell];
            std::memcpy(&screen.window_attributes[k * width], &screen.attributes[cell * width],
                        width);
        }
    }
    // The clipped window holds at most every screen cell, so the final NUL and the blank
    // attribute after the last cell still fit.
    screen.window_text[k] = '\0';
    std::memset(&screen.window_attributes[k * width], 0, width);
}

bool window_defined() {
    return image().window_defined;
}

WindowRect defined_window() {
    const auto &screen = image();
    return {screen.window_x, screen.window_y, screen.window_width, screen.window_height};
}

bool window_between_prompts(WindowRect &rect) {
    const std::int64_t cursor_line = static_cast<std::int64_t>(cursor_line_start());
    if (cursor_line < kLine) return false;
    std::int64_t top = 0;
    for (std::int64_t line = cursor_line - kLine; line >= 0; line -= kLine) {
        if (is_prompt_line(static_cast<std::size_t>(line))) {
            top = line + kLine;
            break;
        }
    }
    std::int64_t height = (cursor_line - top) / kLine;
    if (height == 0) return false;
    rect = {0, top / kLine, kLine, height};
    // Lines that lie wholly off the image (before the first screen) hold no output either.
    return clip_to_screen(rect).height > 0;
}

}  // namespace tq::screen

namespace screen = tq::screen;

extern "C" {

void tqDefineWindow(unsigned short x, unsigned short y, unsigned short width,
                    unsigned short height) {
    tq::LibraryCall call;
    screen::define_window({x, y, width, height});
}

void tqDefWindowRelCursor(short lines) {
    tq::LibraryCall call;
    constexpr std::int64_t line = static_cast<std::int64_t>(screen::kLineWidth);
    const std::int64_t start = static_cast<std::int64_t>(screen::cursor_line_start());
    std::int64_t top = std::max<std::int64_t>(start + line - lines * line, 0) / line;
    std::int64_t height = std::max<std::int64_t>((start + line - top * line) / line, 0);
    screen::define_window({0, top, line, height});
}

short tqTryToDefWindowBetweenPrompts(void) {
    tq::LibraryCall call;
    screen::WindowRect rect;
    if (!screen::window_between_prompts(rect)) return 0;
    screen::define_window(rect);
    return 1;
}

short tqDefineWindowBetweenPrompts(void) {
    tq::LibraryCall call;
    if (tqTryToDefWindowBetweenPrompts() == 1) return 0;
    return screen::fail_showing_screen(195, 1029);
}

}  // extern "C"
