// Window surfaces and the composite.
#include "platform/win/server/screen.h"

#include <algorithm>

namespace w32::server {

Screen::Screen(int width, int height) : composite_(width, height, "w32-screen") {}

Surface* Screen::surface_for(uint32_t window, int width, int height) {
    // Requested sizes are clamped first. For example, a window 0 x 10000 asks for a 1 x 4096
    // surface, so a surface always exists with both sides in 1..kMaxSurfaceSide.
    width = std::clamp(width, 1, kMaxSurfaceSide);
    height = std::clamp(height, 1, kMaxSurfaceSide);
    // operator[] inserts an empty Surface for a window seen for the first time. If no memory can
    // be had, that entry is erased again below, but only when it never had pixels.
    Surface& s = surfaces_[window];
    // At the same size, the surface keeps its memory and generation, so a client that already maps
    // it needs no new descriptor.
    if (s.pixels && s.pixels->width() == width && s.pixels->height() == height) return &s;
    auto fresh = std::make_unique<SharedPixels>(width, height, "w32-surface");
    if (!fresh->valid()) {
        if (!s.pixels) surfaces_.erase(window);
        return nullptr;
    }
    // The new memory is made before the old is dropped, so the old pixels can be copied across,
    // clipped to the new bounds.
    if (s.pixels)
        copy_pixels(fresh->view(), 0, 0, s.pixels->view(), s.pixels->view().bounds(), fresh->view().bounds());
    s.pixels = std::move(fresh);
    // Each replacement takes a fresh generation number. Clients compare it with the one they know
    // to learn that they must map again.
    s.generation = next_generation_++;
    return &s;
}

const Surface* Screen::find(uint32_t window) const {
    auto it = surfaces_.find(window);
    return it == surfaces_.end() ? nullptr : &it->second;
}

void Screen::forget_unless(const std::function<bool(uint32_t)>& exists) {
    std::erase_if(surfaces_, [&](const auto& entry) { return !exists(entry.first); });
}

}  // namespace w32::server
