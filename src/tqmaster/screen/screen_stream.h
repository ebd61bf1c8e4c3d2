// The screen stream that follows a screen reply's header: an attribute pass and a character
// pass of run-length records spread over 512-byte packets. Decoding is a pure function over
// a packet source, so it runs the same on a live session, in tests and under a fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace tq::screen {

// The next packet of the stream (512 bytes), or null when none could be received.
using NextPacket = std::function<const std::uint8_t *()>;

enum class StreamOutcome {
    kComplete,       // both passes read, every run inside the image
    kOverrun,        // both passes read, but runs reached past the image (cut there)
    kReceiveFailed,  // a packet could not be received; the image may be partly updated
};

// Decodes one stream into `attributes` (each attribute count stands for count x
// `attribute_width` bytes) and `text`. Runs are cut at the end of their buffer and the
// stream is still read to its final end record, so the session stays in step. Counts are
// taken as signed 16-bit values in wide arithmetic (-32768 is a run of 32768 cells).
StreamOutcome decode_screen_stream(const NextPacket &next_packet,
                                   std::span<std::uint8_t> attributes, unsigned attribute_width,
                                   std::span<std::uint8_t> text);

}  // namespace tq::screen
