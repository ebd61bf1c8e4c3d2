// Tab stops: one bit per column over 320 columns, more than any line the image holds, so
// that a column one past the image still has a bit of its own.
#pragma once

#include <bitset>

namespace tq::ttyagent {

class TabStops {
  public:
    static constexpr int kWidth = 320;

    void set_every_eighth();  // 0, 8, ..., 312
    void set(int column);
    void clear(int column);
    void clear_all() { stops_.reset(); }

    // The first stop after `column`; kWidth - 1 when there is none.
    int next_after(int column) const;

  private:
    std::bitset<kWidth> stops_;
};

}  // namespace tq::ttyagent
