// Rectangle-list clip arithmetic.
#include "platform/win/common/clip_rects.h"

#include "platform/win/common/pixel_view.h"

#include <algorithm>

namespace w32 {

// Each rectangle of `area` is cut down to its overlap with `with`, and only non-empty overlaps are
// kept. An empty `area` gives an empty list, and disjoint input stays disjoint because each output
// piece lies inside one input rectangle.
ClipRects intersect_all(const ClipRects& area, const Rect& with) {
    ClipRects out;
    for (const Rect& r : area)
        if (Rect i = intersect(r, with); !i.empty()) out.push_back(i);
    return out;
}

// The pieces never overlap. The top and bottom bands take r's full width, while the side pieces
// take only the hole's rows. Example: r {0,0,10,10} minus hole {3,3,5,5} gives {0,0,10,3},
// {0,5,10,10}, {0,3,3,5} and {5,3,10,5}.
ClipRects subtract(const ClipRects& area, const Rect& hole) {
    ClipRects out;
    for (const Rect& r : area) {
        // Clipping the hole to r first keeps every piece inside r, even when the hole sticks out
        // past r's edges.
        Rect cut = intersect(r, hole);
        if (cut.empty()) {
            out.push_back(r);
            continue;
        }
        // Up to four pieces: the bands above and below the hole, then its left and right.
        if (r.top < cut.top) out.push_back({r.left, r.top, r.right, cut.top});
        if (cut.bottom < r.bottom) out.push_back({r.left, cut.bottom, r.right, r.bottom});
        if (r.left < cut.left) out.push_back({r.left, cut.top, cut.left, cut.bottom});
        if (cut.right < r.right) out.push_back({cut.right, cut.top, r.right, cut.bottom});
    }
    return out;
}

Rect bounding_box(const ClipRects& area) {
    Rect box{};
    bool first = true;
    for (const Rect& r : area) {
        // Empty rectangles are skipped so they cannot stretch the box. With none left, the box
        // stays value-initialised.
        if (r.empty()) continue;
        if (first) {
            box = r;
            first = false;
            continue;
        }
        box = {std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
               std::max(box.bottom, r.bottom)};
    }
    return box;
}

}  // namespace w32
