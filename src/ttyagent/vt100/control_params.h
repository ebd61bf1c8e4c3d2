// The numeric parameters of a control sequence. Any program's output reaches the parser, so
// the list is bounded: the first ten parameters are kept, later ones are read to the final
// byte and dropped, and a long digit string saturates instead of overflowing.
#pragma once

#include <array>

namespace tq::ttyagent {

class Params {
  public:
    static constexpr int kMaxCount = 10;
    static constexpr int kNotGiven = -1;
    static constexpr int kLargest = 65535;

    // One parameter, not given: what a control sequence introducer leaves.
    void start() {
        values_[0] = kNotGiven;
        count_ = 1;
        dropping_ = false;
    }

    void add_digit(int digit) {
        if (dropping_ || count_ == 0) return;
        int &value = values_[count_ - 1];
        int grown = (value == kNotGiven ? 0 : value) * 10 + digit;
        value = grown > kLargest ? kLargest : grown;
    }

    void next() {
        if (count_ == kMaxCount) {
            dropping_ = true;
            return;
        }
        values_[count_++] = kNotGiven;
    }

    int count() const { return count_; }

    // Parameter `index`, or kNotGiven past the end of the list.
    int operator[](int index) const {
        return index >= 0 && index < count_ ? values_[index] : kNotGiven;
    }

    // The count the movement and editing sequences take: the first parameter when above 0.
    int count_or_one() const { return values_[0] > 0 && count_ > 0 ? values_[0] : 1; }

  private:
    std::array<int, kMaxCount> values_{};
    int count_ = 0;
    bool dropping_ = false;
};

}  // namespace tq::ttyagent
