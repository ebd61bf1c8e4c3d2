// Clip areas as lists of disjoint rectangles: what a device context may draw on once
// ancestors, children and the application's own clip rectangles are taken into account.
#pragma once

#include "platform/win/common/rect.h"

#include <vector>

namespace w32 {

using ClipRects = std::vector<Rect>;

ClipRects intersect_all(const ClipRects& area, const Rect& with);
ClipRects subtract(const ClipRects& area, const Rect& hole);
// The smallest rectangle around the area; empty for an empty area.
Rect bounding_box(const ClipRects& area);

}  // namespace w32
