// Tab stop bookkeeping (see tabs.h).
#include "ttyagent/vt100/tabs.h"

namespace tq::ttyagent {

namespace {
bool inside(int column) {
    return column >= 0 && column < TabStops::kWidth;
}
}  // namespace

void TabStops::set_every_eighth() {
    stops_.reset();
    for (int column = 0; column < kWidth; column += 8) stops_.set(column);
}

void TabStops::set(int column) {
    if (inside(column)) stops_.set(column);
}

void TabStops::clear(int column) {
    if (inside(column)) stops_.reset(column);
}

int TabStops::next_after(int column) const {
    for (int next = column < 0 ? 0 : column + 1; next < kWidth; ++next)
        if (stops_.test(next)) return next;
    return kWidth - 1;
}

}  // namespace tq::ttyagent
