// The plain screen encoder: maximal runs of equal cells become repeat records, everything
// else literal records, both cut at the 16-bit count limit.
#include "refslave/screen_encoder.h"

#include <algorithm>

namespace tqtest::refslave {

namespace {

// 32767 is the largest positive int16, so a literal count fits its signed field and a repeat's
// count -n fits as well.
constexpr std::size_t kMaxRecordCells = 32767;

// A repeat record carries a single data byte, so only cells whose bytes all equal the first can be
// repeated.
bool Uniform(std::span<const std::uint8_t> cell) {
    return std::ranges::all_of(cell, [&](std::uint8_t b) { return b == cell[0]; });
}

// Splits into records of at most 32767 cells: 40000 cells become 32767 then 7233; an empty span
// writes nothing.
void EmitLiteral(StreamWriter &writer, std::span<const std::uint8_t> bytes, unsigned width) {
    std::size_t cells = bytes.size() / width;
    while (cells > 0) {
        const std::size_t n = std::min(cells, kMaxRecordCells);
        writer.Literal(static_cast<std::int16_t>(n), bytes.first(n * width));
        bytes = bytes.subspan(n * width);
        cells -= n;
    }
}

}  // namespace

void EncodePass(StreamWriter &writer, std::span<const std::uint8_t> bytes, unsigned width) {
    const std::size_t cells = bytes.size() / width;
    auto cell = [&](std::size_t i) { return bytes.subspan(i * width, width); };
    std::size_t literal_start = 0;
    std::size_t i = 0;
    // Trace with width 1 and "AAB": i=0 finds j=2, an empty literal is skipped, repeat 2 'A'
    // follows and literal_start becomes 2; i=2 gives a run of one, left pending; the final
    // EmitLiteral writes 'B'.
    while (i < cells) {
        std::size_t j = i + 1;
        while (j < cells && j - i < kMaxRecordCells && std::ranges::equal(cell(j), cell(i))) ++j;
        if (j - i >= 2 && Uniform(cell(i))) {
            EmitLiteral(writer, bytes.subspan(literal_start * width, (i - literal_start) * width),
                        width);
            writer.Repeat(static_cast<std::uint16_t>(j - i), cell(i)[0]);
            literal_start = j;
        }
        // A run that was not emitted (single or non-uniform) stays inside the pending literal
        // span.
        i = j;
    }
    EmitLiteral(writer, bytes.subspan(literal_start * width, (cells - literal_start) * width),
                width);
    writer.End();
}

std::vector<Frame> EncodeStream(const RefScreen &screen) {
    // Without a stream the header packet is the whole reply.
    if (!screen.HasStream()) return {};
    const auto rows = static_cast<std::size_t>(screen.ImageRows());
    const auto columns = static_cast<std::size_t>(screen.ImageColumns());
    const unsigned width = screen.StreamAttributeWidth();
    StreamWriter writer;

    if (width == 0) {
        // Records of zero-byte cells: only the counts matter to the decoder.
        for (std::size_t left = rows * columns; left > 0;) {
            // With zero-byte cells 2000 cells make one repeat of 2000; 70000 make 32767, 32767 and
            // 4466.
            const std::size_t n = std::min(left, kMaxRecordCells);
            writer.Repeat(static_cast<std::uint16_t>(n), 0);
            left -= n;
        }
        writer.End();
    } else {
        std::vector<std::uint8_t> attributes;
        attributes.reserve(rows * columns * width);
        for (std::size_t r = 0; r < rows; ++r) {
            for (std::size_t c = 0; c < columns; ++c) {
                const std::uint32_t a = screen.Attribute(static_cast<int>(r), static_cast<int>(c));
                for (unsigned b = 0; b < width; ++b) {
                    // Attribute bytes go low byte first, with bytes past the fourth zero: 0x0770
                    // at width 2 gives 70 07.
                    attributes.push_back(b < 4 ? static_cast<std::uint8_t>(a >> (8 * b)) : 0);
                }
            }
        }
        EncodePass(writer, attributes, width);
    }

    std::vector<std::uint8_t> characters;
    characters.reserve(rows * columns);
    for (std::size_t r = 0; r < rows; ++r) {
        for (char ch : screen.Row(static_cast<int>(r))) {
            characters.push_back(static_cast<std::uint8_t>(ch));
        }
    }
    EncodePass(writer, characters, 1);
    // Finish sends the partly filled last packet unless the final record already sent it.
    return writer.Finish();
}

std::vector<Frame> EncodeScreenReply(const RefScreen &screen) {
    std::vector<Frame> packets{screen.Header()};
    for (Frame &f : EncodeStream(screen)) packets.push_back(f);
    return packets;
}

}  // namespace tqtest::refslave
