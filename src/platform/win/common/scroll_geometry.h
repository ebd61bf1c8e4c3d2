// A scroll bar's range and where its parts lie: the two arrows, the track and the thumb, for
// a bar of any length and thickness. The window scroll bars, the ScrollBar control, their
// painting and their mouse tracking all take the parts from here, so they always agree.
#pragma once

#include "platform/win/common/rect.h"

namespace w32 {

struct ScrollRange {
    int min = 0;
    int max = 0;
    unsigned page = 0;  // 0: no page, the thumb is square
    int pos = 0;

    // The largest position the thumb can reach: max, less the page beyond its first line.
    int last_pos() const;
    int clamp(int position) const;
    bool empty() const { return max <= min; }
};

enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };

struct ScrollLayout {
    bool vertical = true;
    Rect up_arrow;    // left arrow of a horizontal bar
    Rect down_arrow;  // right arrow of a horizontal bar
    Rect track;       // between the arrows
    Rect thumb;       // empty when the range is empty or the track too short
};

ScrollLayout scroll_layout(const Rect &bar, bool vertical, const ScrollRange &range);
ScrollPart scroll_part_at(const ScrollLayout &layout, int x, int y);
// The position the thumb stands for when its leading edge is at `thumb_start` (an offset
// along the bar, in the bar's coordinates).
int scroll_pos_for_thumb(const ScrollLayout &layout, const ScrollRange &range, int thumb_start);

}  // namespace w32
