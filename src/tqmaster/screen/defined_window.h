// The defined window: one rectangle of the screen image whose cells are copied into the
// window image, and the windows the library derives from the cursor and the prompts.
#pragma once

#include <cstdint>

namespace tq::screen {

struct WindowRect {
    std::int64_t x = 0, y = 0, width = 0, height = 0;
};

// The rectangle cut to the screen image: in-screen rectangles are unchanged, one reaching
// past an edge loses what lies outside, one wholly outside (or any before the first screen)
// becomes empty. Wide arithmetic, so no sum wraps.
WindowRect clip_to_screen(const WindowRect &rect);

// Defines the window (clipped) and copies its cells and attributes into the window image.
void define_window(const WindowRect &rect);

// The defined window, when one is.
bool window_defined();
WindowRect defined_window();

// Copies the defined window again from the current image (after a new screen).
void copy_defined_window();

// Runs `work` with `rect` as the defined window. A window that was defined before is
// defined again afterwards; otherwise `rect` stays defined.
template <typename Work>
auto with_window(const WindowRect &rect, Work &&work) {
    bool had_window = window_defined();
    WindowRect saved = defined_window();
    define_window(rect);
    struct Restore {
        bool had_window;
        WindowRect saved;
        ~Restore() {
            if (had_window) define_window(saved);
        }
    } restore{had_window, saved};
    return work();
}

// The rectangle of the command output between the previous prompt line and the cursor
// line (both excluded), in 80-cell lines; false when there is none.
bool window_between_prompts(WindowRect &rect);

}  // namespace tq::screen
