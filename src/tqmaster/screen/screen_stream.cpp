// Screen stream decoding. Records sit in bytes 1-509 of a packet; a count (and a repeat's
// data byte) never crosses a packet, literal data fills bytes up to 507 and goes on at byte
// 1 of the next packet, and once a record ends at 508 or later the next packet begins.
#include "tqmaster/screen/screen_stream.h"

#include <algorithm>
#include <cstring>

namespace tq::screen {
namespace {

constexpr std::size_t kFirstRecordByte = 1;
constexpr std::size_t kLastDataByte = 507;

class PacketReader {
  public:
    explicit PacketReader(const NextPacket &next) : next_(next) {}

    bool receive() {
        packet_ = next_();
        position_ = kFirstRecordByte;
        return packet_ != nullptr;
    }
    // After every record: past byte 507 the rest of the packet is unused.
    bool boundary() { return position_ <= kLastDataByte || receive(); }
    // The position is at most 507 here, so the count and a repeat's data byte (at most 509)
    // always lie inside the packet.
    int count() {
        auto value = static_cast<std::int16_t>(packet_[position_] | packet_[position_ + 1] << 8);
        position_ += 2;
        return value;
    }
    std::uint8_t byte() { return packet_[position_++]; }
    // Literal data available in this packet before the boundary.
    std::span<const std::uint8_t> data(std::uint64_t wanted) {
        std::size_t n = std::min<std::uint64_t>(wanted, kLastDataByte + 1 - position_);
        std::span<const std::uint8_t> chunk(packet_ + position_, n);
        position_ += n;
        return chunk;
    }

  private:
    const NextPacket &next_;
    const std::uint8_t *packet_ = nullptr;
    std::size_t position_ = kFirstRecordByte;
};

// Where a pass writes; whatever would land past the end is dropped and remembered.
class PassTarget {
  public:
    explicit PassTarget(std::span<std::uint8_t> buffer) : buffer_(buffer) {}

    void fill(std::uint64_t n, std::uint8_t value) {
        std::size_t k = room(n);
        if (k) std::memset(buffer_.data() + filled_, value, k);
        filled_ += k;
    }
    void copy(std::span<const std::uint8_t> bytes) {
        std::size_t k = room(bytes.size());
        if (k) std::memcpy(buffer_.data() + filled_, bytes.data(), k);
        filled_ += k;
    }
    bool overrun() const { return overrun_; }

  private:
    std::size_t room(std::uint64_t wanted) {
        std::size_t left = buffer_.size() - filled_;
        if (wanted > left) overrun_ = true;
        return static_cast<std::size_t>(std::min<std::uint64_t>(wanted, left));
    }

    std::span<std::uint8_t> buffer_;
    std::size_t filled_ = 0;
    bool overrun_ = false;
};

}  // namespace

StreamOutcome decode_screen_stream(const NextPacket &next_packet,
                                   std::span<std::uint8_t> attributes, unsigned attribute_width,
                                   std::span<std::uint8_t> text) {
    PacketReader reader(next_packet);
    PassTarget attribute_pass(attributes);
    PassTarget text_pass(text);
    PassTarget *target = &attribute_pass;
    std::uint64_t multiplier = attribute_width;
    if (!reader.receive()) return StreamOutcome::kReceiveFailed;

    for (;;) {
        int count = reader.count();
        if (count == 0) {
            if (target == &text_pass) break;
            target = &text_pass;
            multiplier = 1;
            if (!reader.boundary()) return StreamOutcome::kReceiveFailed;
            continue;
        }
        if (count < 0) {
            std::uint64_t bytes = static_cast<std::uint64_t>(-count) * multiplier;
            target->fill(bytes, reader.byte());
            if (!reader.boundary()) return StreamOutcome::kReceiveFailed;
            continue;
        }
        if (!reader.boundary()) return StreamOutcome::kReceiveFailed;
        for (std::uint64_t left = static_cast<std::uint64_t>(count) * multiplier; left > 0;) {
            auto chunk = reader.data(left);
            target->copy(chunk);
            left -= chunk.size();
            if (!reader.boundary()) return StreamOutcome::kReceiveFailed;
        }
    }
    bool overrun = attribute_pass.overrun() || text_pass.overrun();
    return overrun ? StreamOutcome::kOverrun : StreamOutcome::kComplete;
}

}  // namespace tq::screen
