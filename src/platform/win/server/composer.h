// Composition of the screen: the desktop background, then each visible top-level window's
// surface from the bottom of the stacking order up, the caret inverted over the window that
// holds it before anything above is drawn, so a window on top covers it. The cursor is never
// drawn. Captures therefore show exactly what is visible.
//
// The caret is drawn whenever its show count is positive, whatever its blink phase: a
// capture never depends on the moment it is taken.
#pragma once

#include "platform/win/common/pixel_view.h"

#include <optional>
#include <span>

namespace w32::server {

struct Layer {
    Rect window;  // screen position of the surface's top-left pixel and its size
    PixelView pixels;
    std::optional<Rect> caret;  // screen rectangle, already clipped to the caret window's client area
};

// Composes `area` of `screen` (clipped to the screen) from `bottom_up` layers.
void compose(const PixelView& screen, const Rect& area, Pixel background, std::span<const Layer> bottom_up);

}  // namespace w32::server
