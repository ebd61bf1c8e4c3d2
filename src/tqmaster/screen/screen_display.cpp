// Showing the screen and the defined window on the master's own console.
#include <cstdio>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"

namespace {

// The terminal's clear-screen sequence: home the cursor, erase the display.
constexpr const char *kClearConsole = "\x1b[H\x1b[2J";

}  // namespace

extern "C" {

void tqDisplayScreen(void) {
    tq::LibraryCall call;
    std::fputs(tqGetScreenText(), stdout);
    std::fflush(stdout);
}

void tqDisplayWindow(void) {
    tq::LibraryCall call;
    const auto &screen = tq::master().screen;
    if (!screen.window_defined) return;
    std::fputs(kClearConsole, stdout);
    for (unsigned row = 0; row < screen.window_y; ++row) std::fputc('\n', stdout);
    const auto &text = screen.window_text;
    std::size_t cell = 0;
    for (unsigned row = 0; row < screen.window_height; ++row) {
        for (unsigned column = 0; column < screen.window_x; ++column) std::fputc(' ', stdout);
        for (unsigned column = 0; column < screen.window_width; ++column, ++cell) {
            // The screen's last column is left out, as in the screen dump of the error log.
            if (screen.window_x + column == static_cast<unsigned>(screen.columns) - 1) continue;
            if (cell + 1 < text.size()) std::printf("%c", text[cell]);
        }
        std::fputc('\n', stdout);
    }
    std::fflush(stdout);
}

}  // extern "C"
