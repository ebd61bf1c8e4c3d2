// Lays screen-stream records into reply packets with the session's packet rules: records in
// bytes 1-509, a record's count (and a repeat's data byte) in one packet, literal data up to
// byte 507 continuing at byte 1 of the next packet, and a packet sent as soon as the write
// position reaches 508 after any record, the end records included. The writer does not know
// the image: hand-built streams (runs beyond the image, wrong counts) go through it too.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "refslave/frame.h"

namespace tqtest::refslave {

class StreamWriter {
  public:
    StreamWriter();

    // A repeat record: count -cells, then the data byte (cells at most 32768).
    void Repeat(std::uint16_t cells, std::uint8_t value);
    // A literal record: the count as given, then the data bytes (their number is the
    // caller's business: count x attribute width in the attribute pass).
    void Literal(std::int16_t count, std::span<const std::uint8_t> data);
    // The end record of a pass (count 0).
    void End();
    // A bare count, for hostile streams (a repeat whose data byte is missing, ...).
    void Count(std::int16_t count);

    // Where the next byte goes in the current packet (1-507).
    std::size_t position() const { return position_; }
    // Ends the stream: the current packet is sent unless the last record already sent it.
    std::vector<Frame> Finish();

  private:
    void PutByte(std::uint8_t byte);
    void SendIfFull();

    std::vector<Frame> packets_;
    Frame current_{};
    std::size_t position_ = 1;
};

}  // namespace tqtest::refslave
