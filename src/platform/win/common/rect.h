// A rectangle in pixels with the desktop's convention: left and top inside, right and bottom
// just outside.
#pragma once

namespace w32 {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const Rect &, const Rect &) = default;
};

}  // namespace w32
