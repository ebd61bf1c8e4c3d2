// The reference slave's plain screen encoder: turns a RefScreen into its screen reply (the
// header packet, then the attribute pass and the character pass). Every run of two or more
// equal cells becomes a repeat record; the other cells gather into literal records.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "refslave/frame.h"
#include "refslave/ref_screen.h"
#include "refslave/stream_writer.h"

namespace tqtest::refslave {

// One pass over `cells` cells of `width` bytes each (the attribute pass with the attribute
// width, the character pass with width 1), ending with the end record. A repeat record can
// only stand for cells whose bytes are all equal (its data byte fills every byte), so other
// multi-byte cells go into literal records. The width is at least 1.
void EncodePass(StreamWriter &writer, std::span<const std::uint8_t> bytes, unsigned width);

// The stream packets of the screen (empty when the header is the whole reply).
std::vector<Frame> EncodeStream(const RefScreen &screen);
// The header packet followed by the stream packets.
std::vector<Frame> EncodeScreenReply(const RefScreen &screen);

}  // namespace tqtest::refslave
