// The desktop's pixels: one surface per top-level window, which its owner paints, and the
// composite the screen is read from. Surfaces are made when first asked for and remade
// (keeping what fits of the old pixels at the top-left) when the window's size changes.
#pragma once

#include "platform/win/server/screen_memory.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace w32::server {

// No surface side is larger, whatever size a window claims; the rest of such a window is
// never drawn.
inline constexpr int kMaxSurfaceSide = 4096;

struct Surface {
    std::unique_ptr<SharedPixels> pixels;
    uint32_t generation = 0;  // changes whenever the memory is replaced
};

class Screen {
  public:
    Screen(int width, int height);
    // The surface of top-level window `window` sized for a window of width x height
    // (clamped to 1..kMaxSurfaceSide); nullptr when no memory can be had.
    Surface* surface_for(uint32_t window, int width, int height);
    const Surface* find(uint32_t window) const;
    // Forgets the surfaces of windows that `exists` no longer knows.
    void forget_unless(const std::function<bool(uint32_t)>& exists);
    SharedPixels& composite() { return composite_; }

  private:
    std::unordered_map<uint32_t, Surface> surfaces_;
    SharedPixels composite_;
    uint32_t next_generation_ = 1;
};

}  // namespace w32::server
