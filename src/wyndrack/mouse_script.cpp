#include "wyndrack/mouse_script.h"

#include <algorithm>
#include <cstdint>

namespace wr {
namespace {

constexpr int kEnd = -1;
constexpr int kGlide = 0;
constexpr int kMove = 0x200;
constexpr int kLeftDown = 0x201, kLeftUp = 0x202;
constexpr int kRightDown = 0x204, kRightUp = 0x205;
constexpr int kMiddleDown = 0x207, kMiddleUp = 0x208;

constexpr int kLeftPress[] = {kMove, kLeftDown, kEnd};
constexpr int kLeftClick[] = {kMove, kLeftDown, kLeftUp, kEnd};
constexpr int kLeftRelease[] = {kLeftUp, kEnd};
constexpr int kLeftDouble[] = {kMove, kLeftDown, kLeftUp, kLeftDown, kLeftUp, kEnd};
constexpr int kMiddlePress[] = {kMove, kMiddleDown, kEnd};
constexpr int kMiddleClick[] = {kMove, kMiddleDown, kMiddleUp, kEnd};
constexpr int kMiddleRelease[] = {kMiddleUp, kEnd};
constexpr int kMiddleDouble[] = {kMove, kMiddleDown, kMiddleUp, kMiddleDown, kMiddleUp, kEnd};
constexpr int kRightPress[] = {kMove, kRightDown, kEnd};
constexpr int kRightClick[] = {kMove, kRightDown, kRightUp, kEnd};
constexpr int kRightRelease[] = {kRightUp, kEnd};
constexpr int kRightDouble[] = {kMove, kRightDown, kRightUp, kRightDown, kRightUp, kEnd};
constexpr int kMoveOnly[] = {kMove, kEnd};

constexpr std::span<const int> kOperations[] = {
    kLeftPress,   kLeftClick,   kLeftRelease,   kLeftDouble,  kMiddlePress, kMiddleClick,
    kMiddleRelease, kMiddleDouble, kRightPress, kRightClick, kRightRelease, kRightDouble,
    kMoveOnly,
};

constexpr int kLeftDrag[] = {kMove, kLeftDown, kGlide, kLeftUp, kEnd};
constexpr int kMiddleDrag[] = {kMove, kMiddleDown, kGlide, kMiddleUp, kEnd};
constexpr int kRightDrag[] = {kMove, kRightDown, kGlide, kRightUp, kEnd};

// One glide step on one axis, never past the target.
int step_toward(int from, int to) {
    return from < to ? std::min(from + kGlideStep, to) : std::max(from - kGlideStep, to);
}

}  // namespace

bool MousePlayer::start_operation(int operation, int x, int y) {
    if (operation < 1 || operation > 13) return false;
    script_ = kOperations[operation - 1];
    position_ = 0;
    x_ = target_x_ = x;
    y_ = target_y_ = y;
    drag_ = false;
    return true;
}

bool MousePlayer::start_drag(int button, int x1, int y1, int x2, int y2) {
    switch (button) {
    case 14: script_ = kLeftDrag; break;
    case 15: script_ = kMiddleDrag; break;
    case 16: script_ = kRightDrag; break;
    default: return false;
    }
    position_ = 0;
    x_ = x1;
    y_ = y1;
    target_x_ = x2;
    target_y_ = y2;
    drag_ = true;
    return true;
}

bool MousePlayer::ended() const { return position_ >= script_.size() || script_[position_] == kEnd; }

MouseEvent MousePlayer::current() const {
    if (ended()) return {static_cast<uint32_t>(kMove), x_, y_};
    const int entry = script_[position_];
    return {static_cast<uint32_t>(entry == kGlide ? kMove : entry), x_, y_};
}

bool MousePlayer::skip() {
    if (ended()) return true;
    if (script_[position_] == kGlide && drag_ && (x_ != target_x_ || y_ != target_y_)) {
        x_ = step_toward(x_, target_x_);
        y_ = step_toward(y_, target_y_);
    } else {
        ++position_;
    }
    return ended();
}

int scale_coordinate(int value, int screen, int base_width, int base_height, int base) {
    if (base_width == 0 || base_height == 0 || base == 0) return value;
    return static_cast<int>(static_cast<int64_t>(value) * screen / base);
}

}  // namespace wr
