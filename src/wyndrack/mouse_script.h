// The mouse scripts the library plays: a short list of mouse messages at one point for a
// click, or a press, a glide of 10-pixel steps and a release for a drag.
#pragma once

#include <cstdint>
#include <span>

namespace wr {

struct MouseEvent {
    uint32_t message = 0;
    int x = 0;
    int y = 0;
    bool operator==(const MouseEvent&) const = default;
};

inline constexpr int kGlideStep = 10;

class MousePlayer {
  public:
    // Operation 1-13 at (x, y); false for any other operation.
    bool start_operation(int operation, int x, int y);
    // Button 14 (left), 15 (middle) or 16 (right) from (x1, y1) to (x2, y2); false for any
    // other button.
    bool start_drag(int button, int x1, int y1, int x2, int y2);

    // The event a get-next request is answered with.
    MouseEvent current() const;
    // A skip request: moves on (along the glide while dragging); true once the script has
    // ended.
    bool skip();
    bool ended() const;

  private:
    std::span<const int> script_;
    std::size_t position_ = 0;
    int x_ = 0, y_ = 0;
    int target_x_ = 0, target_y_ = 0;
    bool drag_ = false;
};

// Base-resolution scaling of one coordinate: value × screen ÷ base, truncated, in signed
// arithmetic so that points left of or above the screen stay there. No scaling unless both
// base values are non-zero.
int scale_coordinate(int value, int screen, int base_width, int base_height, int base);

}  // namespace wr
