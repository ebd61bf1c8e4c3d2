// Scroll-bar arithmetic: the range's reachable positions and the parts of the bar.
#include "platform/win/common/scroll_geometry.h"

#include <algorithm>
#include <cstdint>

namespace w32 {

namespace {

// A track shorter than this shows no thumb, and a proportional thumb is never shorter than this
// unless the track itself is.
constexpr int kSmallestThumb = 8;

int along_start(const Rect &r, bool vertical) { return vertical ? r.top : r.left; }
int along_length(const Rect &r, bool vertical) { return vertical ? r.height() : r.width(); }

Rect span(const Rect &bar, bool vertical, int from, int to) {
    return vertical ? Rect{bar.left, from, bar.right, to} : Rect{from, bar.top, to, bar.bottom};
}

// Thumb length for a track of `track` pixels: proportional to the page, square without one.
int thumb_length(const ScrollRange &range, int track, int thickness) {
    // With no page the thumb is as long as the bar is thick, but never longer than the track.
    if (range.page == 0) return std::min(thickness, track);
    // 64-bit arithmetic keeps max - min + 1 and track × page from overflowing. For example, min 0,
    // max 99, page 10 and track 200 give 100 lines and a thumb of 200 × 10 / 100 = 20.
    int64_t lines = static_cast<int64_t>(range.max) - range.min + 1;
    int64_t length = lines > 0 ? static_cast<int64_t>(track) * range.page / lines : track;
    return static_cast<int>(std::clamp<int64_t>(length, std::min(kSmallestThumb, track), track));
}

}  // namespace

int ScrollRange::last_pos() const {
    // For example, max 99 with page 10 gives 90, so a page covering 90..99 ends at max. A page
    // larger than the range falls back to min rather than going below it.
    int64_t last = static_cast<int64_t>(max) - (page > 0 ? static_cast<int64_t>(page) - 1 : 0);
    return static_cast<int>(std::max<int64_t>(last, min));
}

int ScrollRange::clamp(int position) const {
    // An empty range pins every position to min.
    if (empty()) return min;
    return std::clamp(position, min, last_pos());
}

ScrollLayout scroll_layout(const Rect &bar, bool vertical, const ScrollRange &range) {
    ScrollLayout layout;
    layout.vertical = vertical;
    int start = along_start(bar, vertical), length = along_length(bar, vertical);
    int thickness = vertical ? bar.width() : bar.height();
    // Each arrow is as long as the bar is thick, but it takes at most half the bar so the arrows
    // never overlap. For example, a 16-wide, 20-tall vertical bar gets two 10-pixel arrows and a
    // 0-pixel track.
    int arrow = std::min(thickness, length / 2);
    layout.up_arrow = span(bar, vertical, start, start + arrow);
    layout.down_arrow = span(bar, vertical, start + length - arrow, start + length);
    layout.track = span(bar, vertical, start + arrow, start + length - arrow);
    int track = length - 2 * arrow;
    // With no thumb, layout.thumb stays empty; scroll_part_at and scroll_pos_for_thumb both test
    // for that.
    if (range.empty() || track < kSmallestThumb) return layout;
    int thumb = thumb_length(range, track, thickness);
    int64_t spread = static_cast<int64_t>(range.last_pos()) - range.min;
    // The thumb moves over the free track in proportion to the position, rounded to the nearest
    // pixel. For example, track 200, thumb 20, min 0, last_pos 90 and pos 45 give (180 × 45 + 45)
    // / 90 = 90. A spread of 0 leaves the thumb at the track start.
    int64_t offset = spread > 0 ? (static_cast<int64_t>(track - thumb) * (range.clamp(range.pos) - range.min) + spread / 2) / spread : 0;
    int thumb_start = start + arrow + static_cast<int>(offset);
    layout.thumb = span(bar, vertical, thumb_start, thumb_start + thumb);
    return layout;
}

ScrollPart scroll_part_at(const ScrollLayout &layout, int x, int y) {
    if (layout.up_arrow.contains(x, y)) return ScrollPart::LineUp;
    if (layout.down_arrow.contains(x, y)) return ScrollPart::LineDown;
    if (!layout.track.contains(x, y)) return ScrollPart::None;
    // A track without a thumb does not page.
    if (layout.thumb.empty()) return ScrollPart::None;
    if (layout.thumb.contains(x, y)) return ScrollPart::Thumb;
    int along = layout.vertical ? y : x;
    return along < along_start(layout.thumb, layout.vertical) ? ScrollPart::PageUp : ScrollPart::PageDown;
}

// This inverts scroll_layout's mapping. Clamping the offset to 0..room makes a drag past either
// end read min or last_pos. For example, offset 90 with room 180 and spread 90 gives (8100 + 90) /
// 180 = 45.
int scroll_pos_for_thumb(const ScrollLayout &layout, const ScrollRange &range, int thumb_start) {
    if (layout.thumb.empty()) return range.clamp(range.pos);
    int room = along_length(layout.track, layout.vertical) - along_length(layout.thumb, layout.vertical);
    if (room <= 0) return range.min;
    int64_t offset = std::clamp(thumb_start - along_start(layout.track, layout.vertical), 0, room);
    int64_t spread = static_cast<int64_t>(range.last_pos()) - range.min;
    return range.clamp(static_cast<int>(range.min + (offset * spread + room / 2) / room));
}

}  // namespace w32
