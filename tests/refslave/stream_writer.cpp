// StreamWriter: the packet rules of the screen stream, applied after every record so that a
// sender and the master's decoder (which moves on once its position passes 507) stay in step.
#include "refslave/stream_writer.h"

#include <algorithm>
#include <utility>

namespace tqtest::refslave {

namespace {
constexpr std::size_t kFullAt = 508;  // a record ending here or later sends the packet
}

StreamWriter::StreamWriter() = default;

void StreamWriter::PutByte(std::uint8_t byte) {
    current_.at(position_++) = byte;
}

void StreamWriter::SendIfFull() {
    if (position_ < kFullAt) return;
    packets_.push_back(current_);
    current_ = Frame{};
    position_ = 1;
}

void StreamWriter::Count(std::int16_t count) {
    const auto bits = static_cast<std::uint16_t>(count);
    PutByte(static_cast<std::uint8_t>(bits & 0xFF));
    PutByte(static_cast<std::uint8_t>(bits >> 8));
    SendIfFull();
}

void StreamWriter::Repeat(std::uint16_t cells, std::uint8_t value) {
    const auto bits = static_cast<std::uint16_t>(-static_cast<int>(cells));
    // Count and data byte stay together: a count at 507-508 has its byte at 509.
    PutByte(static_cast<std::uint8_t>(bits & 0xFF));
    PutByte(static_cast<std::uint8_t>(bits >> 8));
    PutByte(value);
    SendIfFull();
}

void StreamWriter::Literal(std::int16_t count, std::span<const std::uint8_t> data) {
    Count(count);
    while (!data.empty()) {
        const std::size_t n = std::min(data.size(), kFullAt - position_);
        std::copy_n(data.begin(), n, current_.begin() + static_cast<std::ptrdiff_t>(position_));
        position_ += n;
        data = data.subspan(n);
        SendIfFull();
    }
}

void StreamWriter::End() {
    Count(0);
}

std::vector<Frame> StreamWriter::Finish() {
    if (position_ > 1) {
        packets_.push_back(current_);
        current_ = Frame{};
        position_ = 1;
    }
    return std::exchange(packets_, {});
}

}  // namespace tqtest::refslave
