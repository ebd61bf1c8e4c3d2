// Frame encoding and the bounds-checked field reader.
#include "platform/win/proto/wire.h"

namespace w32::wire {

// The header's room is reserved first. Bytes 0 to 3 stay zero until finish() writes the length,
// and flags is written as Header's default of zero.
Writer::Writer(Op op, uint32_t seq, uint32_t reply_to) {
    buffer_.resize(kHeaderSize);
    Header h;
    h.op = static_cast<uint16_t>(op);
    h.seq = seq;
    h.reply_to = reply_to;
    std::memcpy(buffer_.data() + 4, &h.op, 2);
    std::memcpy(buffer_.data() + 6, &h.flags, 2);
    std::memcpy(buffer_.data() + 8, &h.seq, 4);
    std::memcpy(buffer_.data() + 12, &h.reply_to, 4);
}

Writer& Writer::raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    buffer_.insert(buffer_.end(), b, b + n);
    return *this;
}

Writer& Writer::str(std::string_view s) {
    // Cut before the prefix is written, so the prefix always matches the bytes that follow; a
    // 200,000-byte string goes out as 131,072 bytes with that count.
    if (s.size() > kMaxText) s = s.substr(0, kMaxText);
    u32(static_cast<uint32_t>(s.size()));
    return raw(s.data(), s.size());
}

Writer& Writer::bytes(std::span<const uint8_t> b) {
    if (b.size() > kMaxText) b = b.first(kMaxText);
    u32(static_cast<uint32_t>(b.size()));
    return raw(b.data(), b.size());
}

std::vector<uint8_t>& Writer::finish() {
    auto length = static_cast<uint32_t>(buffer_.size());
    // The length covers the header too, so a Reply carrying one u32 status is 20. The buffer is
    // returned by reference so the caller can move the frame out.
    std::memcpy(buffer_.data(), &length, 4);
    return buffer_;
}

std::string Reader::str(std::size_t max) {
    uint32_t n = u32();
    // ok_ is tested after the u32 because a failed read yields 0. The size test compares n against
    // what is left rather than computing pos_ + n, which cannot wrap.
    if (!ok_ || n > max || n > data_.size() - pos_) {
        ok_ = false;
        return {};
    }
    std::string s(reinterpret_cast<const char*>(data_.data() + pos_), n);
    pos_ += n;
    return s;
}

std::vector<uint8_t> Reader::bytes(std::size_t max) {
    uint32_t n = u32();
    if (!ok_ || n > max || n > data_.size() - pos_) {
        ok_ = false;
        return {};
    }
    std::vector<uint8_t> b(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                           data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return b;
}

bool parse_header(std::span<const uint8_t> frame, Header& out) {
    // Both size bounds are checked before any field is copied, so all five reads stay inside the
    // frame.
    if (frame.size() < kHeaderSize || frame.size() > kMaxFrame) return false;
    std::memcpy(&out.length, frame.data(), 4);
    std::memcpy(&out.op, frame.data() + 4, 2);
    std::memcpy(&out.flags, frame.data() + 6, 2);
    std::memcpy(&out.seq, frame.data() + 8, 4);
    std::memcpy(&out.reply_to, frame.data() + 12, 4);
    return out.length == frame.size();
}

}  // namespace w32::wire
