// Bytes read from a connection ahead of the frame being received. The frames of a reply
// arrive together; reading all that has arrived in one call and handing it out frame by frame
// saves a system call and a wake-up per frame.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tq::net {

class ReadAhead {
  public:
    static constexpr std::size_t kCapacity = 32 * 512;  // a full 80 x 25 screen reply is 9 frames

    // Copies up to destination.size() buffered bytes out; returns how many.
    std::size_t take(std::span<std::uint8_t> destination) {
        std::size_t n = std::min(destination.size(), end_ - start_);
        if (n == 0) return 0;
        std::memcpy(destination.data(), bytes_.data() + start_, n);
        start_ += n;
        if (start_ == end_) clear();
        return n;
    }
    bool empty() const { return start_ == end_; }
    // Room for the next read; only offered while nothing is buffered, so it is always whole.
    std::span<std::uint8_t> space() { return std::span(bytes_).subspan(end_); }
    void filled(std::size_t count) { end_ += count; }
    // The connection ended or was replaced: what it sent is not for the next one.
    void clear() { start_ = end_ = 0; }

  private:
    std::array<std::uint8_t, kCapacity> bytes_{};
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

}  // namespace tq::net
