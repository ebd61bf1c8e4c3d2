// Screen composition from window surfaces.
#include "platform/win/server/composer.h"

#include "platform/win/common/clip_rects.h"

namespace w32::server {

void compose(const PixelView& screen, const Rect& area, Pixel background, std::span<const Layer> bottom_up) {
    Rect clip = intersect(area, screen.bounds());
    if (clip.empty()) return;
    // The background only where no painted window will cover it: one pass less over the
    // screen when windows fill it.
    ClipRects bare{clip};
    for (const Layer& layer : bottom_up)
        if (layer.pixels.valid()) bare = subtract(bare, layer.window);
    for (const Rect& r : bare) screen.fill(r, background);
    for (const Layer& layer : bottom_up) {
        Rect shown = intersect(layer.window, clip);
        if (!shown.empty() && layer.pixels.valid())
            copy_pixels(screen, layer.window.left, layer.window.top, layer.pixels,
                        Rect{0, 0, layer.window.width(), layer.window.height()}, shown);
        if (layer.caret) screen.invert(intersect(*layer.caret, clip));
    }
}

}  // namespace w32::server
