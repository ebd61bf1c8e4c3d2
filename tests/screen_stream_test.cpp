// The screen stream decoder and the screen header on hand-built packets: the packet rules
// at their boundaries, and hostile shapes that must neither overrun nor lose step.
#include "tqmaster/screen/screen_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tqmaster/screen/screen_header.h"

namespace {

using Packet = std::array<std::uint8_t, 512>;
using tq::screen::StreamOutcome;

// Builds packets by byte offset, exactly as they travel.
struct PacketBuilder {
    // Starts with one zeroed packet, so a test writes into packet 0 at once, and `next()` appends
    // another zeroed one; offsets not written stay 0.
    std::vector<Packet> packets{Packet{}};
    Packet &current() { return packets.back(); }
    void next() { packets.emplace_back(); }
    // Writes a 16-bit count little-endian at `at` and `at + 1`; a negative value goes in as its
    // two's-complement bytes, so -2000 becomes 0x30 0xF8 and -32768 becomes 0x00 0x80.
    void count(std::size_t at, int value) {
        current()[at] = static_cast<std::uint8_t>(value & 0xFF);
        current()[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    }
    // Fills `from` through `to` inclusive with `first`, `first + 1`, …, cut to a byte, so a long
    // run wraps every 256 values: `bytes(3, 507, 0)` gives cell i the value i & 0xFF.
    void bytes(std::size_t from, std::size_t to, std::uint8_t first) {
        for (std::size_t i = from; i <= to; ++i)
            current()[i] = static_cast<std::uint8_t>(first + (i - from));
    }
};

// The result of one decode: the outcome, both filled buffers and how many packets the decoder
// asked for.
struct Decoded {
    StreamOutcome outcome;
    std::vector<std::uint8_t> attributes;
    std::string text;
    std::size_t packets_read = 0;
};

// The defaults, 2000 cells and width 1, hold one 25 x 80 screen with one attribute byte per cell.
Decoded decode(const std::vector<Packet> &packets, std::size_t cells = 2000, unsigned width = 1) {
    Decoded d;
    // Cells the decoder never writes keep 0xEE in the attributes and '.' in the text, so the
    // checks below can see where a fill stopped.
    d.attributes.assign(cells * width, 0xEE);
    std::vector<std::uint8_t> text(cells, '.');
    std::size_t next = 0;
    // Counts each packet handed out and returns null once the list is used up, which the decoder
    // sees as a failed receive.
    tq::screen::NextPacket source = [&]() -> const std::uint8_t * {
        if (next >= packets.size()) return nullptr;
        ++d.packets_read;
        return packets[next++].data();
    };
    d.outcome = tq::screen::decode_screen_stream(source, d.attributes, width, text);
    d.text.assign(text.begin(), text.end());
    return d;
}

// A negative count is a repeat of that many cells from one data byte, and a zero count ends a
// pass; attributes come first, then characters, so the whole 2000-cell screen fits in eleven bytes
// of packet 0.
TEST(ScreenStream, TwoThousandEqualCellsTravelInOnePacket) {
    PacketBuilder b;
    b.count(1, -2000);
    b.current()[3] = 0x07;
    b.count(4, 0);
    b.count(6, -2000);
    b.current()[8] = 'A';
    b.count(9, 0);
    Decoded d = decode(b.packets);
    EXPECT_EQ(d.outcome, StreamOutcome::kComplete);
    EXPECT_EQ(d.packets_read, 1u);
    EXPECT_EQ(d.attributes, std::vector<std::uint8_t>(2000, 0x07));
    EXPECT_EQ(d.text, std::string(2000, 'A'));
}

// Each case ends the attribute pass at a different place in the first packet; the character
// pass must then start where the packet rules put it.
struct BoundaryCase {
    const char *name;
    void (*build)(PacketBuilder &);
    std::size_t literal_cells;  // attribute cells from the literal at the start
    std::size_t repeat_cells;   // attribute cells from a repeat after it
    std::uint8_t repeat_value;
};

// The literal values are i & 0xFF per cell, so a byte read from the wrong offset shows up as a
// wrong cell number.
TEST(ScreenStream, PacketBoundaries) {
    const BoundaryCase cases[] = {
        {"literal of 600 from byte 3 goes on at byte 1 of the next packet",
         [](PacketBuilder &b) {
             b.count(1, 600);
             b.bytes(3, 507, 0);  // 505 bytes here
             b.next();
             // Starts at 505 & 0xFF so the second packet carries on the same numbering as cell
             // 505.
             b.bytes(1, 95, 505 & 0xFF);  // and 95 there
             b.count(96, -1400);
             b.current()[98] = 0x70;
             b.count(99, 0);
             b.count(101, -2000);
             b.current()[103] = 'T';
             b.count(104, 0);
         },
         600, 1400, 0x70},
        {"repeat whose count starts at 507 has its data byte at 509",
         [](PacketBuilder &b) {
             b.count(1, 504);
             b.bytes(3, 506, 0);
             // The repeat count takes bytes 507-508 and its data byte is 509, all in packet 0; the
             // attribute pass then ends at byte 1 of the next packet.
             b.count(507, -1496);
             b.current()[509] = 0x1F;
             b.next();
             b.count(1, 0);
             b.count(3, -2000);
             b.current()[5] = 'T';
             b.count(6, 0);
         },
         504, 1496, 0x1F},
        {"end record at 506-507 sends the packet",
         [](PacketBuilder &b) {
             b.count(1, 503);
             b.bytes(3, 505, 0);
             // Bytes 508 and 509 still hold 0xFF; if the decoder read them as a count the
             // character pass would go wrong, so a correct result shows they were skipped.
             b.count(506, 0);
             b.current()[508] = 0xFF;  // unused bytes after a full packet are never read
             b.current()[509] = 0xFF;
             b.next();
             b.count(1, -2000);
             b.current()[3] = 'T';
             b.count(4, 0);
         },
         503, 0, 0},
        {"end record at 507-508 sends the packet",
         [](PacketBuilder &b) {
             b.count(1, 504);
             b.bytes(3, 506, 0);
             b.count(507, 0);
             b.next();
             b.count(1, -2000);
             b.current()[3] = 'T';
             b.count(4, 0);
         },
         504, 0, 0},
        {"repeat ending at byte 507 sends the packet",
         [](PacketBuilder &b) {
             b.count(1, 502);
             b.bytes(3, 504, 0);
             b.count(505, -2);
             b.current()[507] = 0x70;  // a repeat record 505-507
             b.next();
             b.count(1, 0);  // attribute pass ends; characters follow
             b.count(3, -2000);
             b.current()[5] = 'T';
             b.count(6, 0);
         },
         502, 2, 0x70},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PacketBuilder b;
        c.build(b);
        Decoded d = decode(b.packets);
        EXPECT_EQ(d.outcome, StreamOutcome::kComplete);
        // The decoder has to take every built packet and stop on the last one's end record,
        // neither short nor past it.
        EXPECT_EQ(d.packets_read, b.packets.size());
        for (std::size_t i = 0; i < c.literal_cells; ++i)
            ASSERT_EQ(d.attributes[i], static_cast<std::uint8_t>(i)) << "cell " << i;
        for (std::size_t i = 0; i < c.repeat_cells; ++i)
            ASSERT_EQ(d.attributes[c.literal_cells + i], c.repeat_value) << "cell " << i;
        EXPECT_EQ(d.text, std::string(2000, 'T'));
    }
}

// A literal count at 507-508 leaves no room for its data, so even though byte 509 exists the three
// data bytes must come from bytes 1-3 of packet 1. After them, count 0 at 4 ends the attributes
// and count 0 at 6 ends an empty character pass.
TEST(ScreenStream, LiteralCountAt507StartsItsDataInTheNextPacket) {
    PacketBuilder b;
    b.count(1, 504);
    b.bytes(3, 506, 0);
    b.count(507, 3);
    b.current()[509] = 0xEE;  // past the count: never data
    b.next();
    b.bytes(1, 3, 0xA1);
    b.count(4, 0);
    b.count(6, 0);
    Decoded d = decode(b.packets, 507);
    EXPECT_EQ(d.outcome, StreamOutcome::kComplete);
    // Cell 503 is the last byte of the packet-0 literal, 503 & 0xFF = 247; cells 504-506 are
    // 0xA1-0xA3.
    EXPECT_EQ(d.attributes[503], 503 & 0xFF);
    EXPECT_EQ(d.attributes[504], 0xA1);
    EXPECT_EQ(d.attributes[506], 0xA3);
}

// With width w a literal of two cells carries 2w bytes and a repeat of three cells fills 3w bytes
// from its one data byte; the character pass is still one byte per cell.
TEST(ScreenStream, WideAttributesCountCellsTimesTheWidth) {
    for (unsigned width : {2u, 4u}) {
        SCOPED_TRACE(width);
        PacketBuilder b;
        b.count(1, 2);  // two cells: 2 x width bytes
        b.bytes(3, 2 + 2 * width, 0x10);
        // For width 2 this is offset 7: literal bytes 3-6, repeat count 7-8, data 9, end 10, text
        // repeat count 12-13, 'w' at 14, end 15.
        std::size_t at = 3 + 2 * width;
        b.count(at, -3);  // three cells of one repeated byte
        b.current()[at + 2] = 0x55;
        b.count(at + 3, 0);
        b.count(at + 5, -5);
        b.current()[at + 7] = 'w';
        b.count(at + 8, 0);
        Decoded d = decode(b.packets, 5, width);
        EXPECT_EQ(d.outcome, StreamOutcome::kComplete);
        for (unsigned i = 0; i < 2 * width; ++i) EXPECT_EQ(d.attributes[i], 0x10 + i);
        for (unsigned i = 2 * width; i < 5 * width; ++i) EXPECT_EQ(d.attributes[i], 0x55);
        EXPECT_EQ(d.text, "wwwww");
    }
}

TEST(ScreenStream, HostileRunsAreCutAndTheStreamIsStillReadToItsEnd) {
    struct Case {
        const char *name;
        int attribute_count;  // repeat count of the attribute pass
        std::size_t cells;
        std::size_t expected_fill;
        StreamOutcome outcome;
    };
    const Case cases[] = {
        {"run beyond the image", -3000, 2000, 2000, StreamOutcome::kOverrun},
        {"count -32768 is 32768 cells", -32768, 40000, 32768, StreamOutcome::kComplete},
        {"count -32768 beyond a 2000-cell image", -32768, 2000, 2000, StreamOutcome::kOverrun},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PacketBuilder b;
        // The attribute repeat is the case's count; the character pass after it is a 600-byte
        // literal, 500 bytes in packet 0 (8-507) and 100 in packet 1, so reading both packets
        // shows the decoder followed the records after cutting the run.
        b.count(1, c.attribute_count);
        b.current()[3] = 0x42;
        b.count(4, 0);
        b.count(6, 600);  // a character literal running into a second packet
        b.bytes(8, 507, 'a');
        b.next();
        b.bytes(1, 100, 'b');
        b.count(101, 0);
        // -32768 is read as 32768 cells, not zero or a wrapped length: with 40000 cells exactly
        // 32768 get 0x42 and the rest keep 0xEE.
        Decoded d = decode(b.packets, c.cells);
        EXPECT_EQ(d.outcome, c.outcome);
        EXPECT_EQ(d.packets_read, 2u);
        std::size_t filled = 0;
        while (filled < d.attributes.size() && d.attributes[filled] == 0x42) ++filled;
        EXPECT_EQ(filled, c.expected_fill);
    }
}

// Five text bytes against a three-cell image: only the first three are kept and the outcome
// reports the overrun.
TEST(ScreenStream, TextRunPastTheImageIsCutAtItsEnd) {
    PacketBuilder b;
    b.count(1, 0);
    b.count(3, 5);
    b.bytes(5, 9, 'a');
    b.count(10, 0);
    Decoded d = decode(b.packets, 3);
    EXPECT_EQ(d.outcome, StreamOutcome::kOverrun);
    EXPECT_EQ(d.text, "abc");
}

// Empty buffers and width 3 still make the decoder walk all records: 600 attribute bytes across
// two packets, then a text repeat and the end record in packet 1.
TEST(ScreenStream, SkippingWithoutBuffersStillFollowsTheRecords) {
    // Width 3 is refused, but the stream is read with it so the session stays in step.
    PacketBuilder b;
    b.count(1, 200);  // 600 attribute bytes: 505 here, 95 in the next packet
    b.next();
    b.count(96, 0);
    b.count(98, -2000);
    b.current()[100] = 'x';
    b.count(101, 0);
    b.next();  // a packet that belongs to the next reply
    std::size_t next = 0;
    std::size_t read = 0;
    // This source has no end check; the test relies on the decoder stopping after packet 1, and
    // the read count proves the third packet was left alone.
    tq::screen::NextPacket source = [&]() -> const std::uint8_t * {
        ++read;
        return b.packets[next++].data();
    };
    EXPECT_EQ(tq::screen::decode_screen_stream(source, {}, 3, {}), StreamOutcome::kOverrun);
    EXPECT_EQ(read, 2u);
}

TEST(ScreenStream, ConnectionDroppedMidStreamFailsTheReception) {
    PacketBuilder b;
    b.count(1, 600);
    Decoded d = decode(b.packets);  // the second packet never arrives
    EXPECT_EQ(d.outcome, StreamOutcome::kReceiveFailed);
    // With no packet at all the first request already returns null.
    EXPECT_EQ(decode({}).outcome, StreamOutcome::kReceiveFailed);
}

// ---- header -------------------------------------------------------------------------------

Packet header_packet(std::uint8_t type, std::uint16_t rows, std::uint16_t columns,
                     const char *machine = "IBM", std::uint8_t width = 1) {
    Packet p{};
    p[6] = type;
    p[4] = 7;
    // The machine type text is stored from byte 360; it and the width byte at 505 decide the
    // attribute width.
    for (std::size_t i = 0; machine[i]; ++i) p[360 + i] = static_cast<std::uint8_t>(machine[i]);
    p[505] = width;
    // Rows sit little-endian at 506-507 and columns at 509-510, so 65535 rows fit the field but
    // must be refused by the geometry check.
    p[506] = rows & 0xFF;
    p[507] = rows >> 8;
    p[508] = '2';
    p[509] = columns & 0xFF;
    p[510] = columns >> 8;
    return p;
}

// Only slave type 2 reads the width byte, and not for an "ibm" machine; widths 1, 2 and 4 pass, 0
// and 3 are refused. An empty text from `geometry_problem` means accepted. Rows 0 gives 25 x 80
// whatever the columns say.
TEST(ScreenHeader, GeometryAndItsLimits) {
    struct Case {
        const char *name;
        Packet packet;
        unsigned rows, columns, width;
        bool accepted;
    };
    const Case cases[] = {
        {"rows and columns 0 mean 25 x 80", header_packet(10, 0, 0), 25, 80, 1, true},
        {"rows 0 alone means 25 x 80", header_packet(10, 0, 132), 25, 80, 1, true},
        {"132 columns", header_packet(2, 43, 132), 43, 132, 1, true},
        {"256 x 256 is the largest", header_packet(2, 256, 256), 256, 256, 1, true},
        {"65535 rows refused", header_packet(2, 65535, 80), 65535, 80, 1, false},
        {"257 columns refused", header_packet(2, 25, 257), 25, 257, 1, false},
        {"an IBM workstation's width byte is not used", header_packet(2, 25, 80, "ibm", 3), 25, 80,
         1, true},
        {"PC98 width 2", header_packet(2, 25, 80, "PC98", 2), 25, 80, 2, true},
        {"PC98 width 4", header_packet(2, 25, 80, "PC98", 4), 25, 80, 4, true},
        {"width 3 refused", header_packet(2, 25, 80, "PS55", 3), 25, 80, 3, false},
        {"width 0 refused", header_packet(2, 25, 80, "DOSV", 0), 25, 80, 0, false},
        {"other slave types have width 1", header_packet(10, 25, 80, "PC98", 4), 25, 80, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto header = tq::screen::parse_screen_header(c.packet);
        auto geometry = tq::screen::image_geometry(header);
        EXPECT_EQ(geometry.rows, c.rows);
        EXPECT_EQ(geometry.columns, c.columns);
        EXPECT_EQ(geometry.attribute_width, c.width);
        EXPECT_EQ(tq::screen::geometry_problem(geometry).empty(), c.accepted);
    }
}

TEST(ScreenHeader, TextsEndAtTheirFieldWhenTheNulIsMissing) {
    Packet p = header_packet(3, 25, 80);
    // Fills every text field with 'x' so no field has a NUL; byte 508 is set back to the value
    // `header_packet` writes, leaving only the texts changed.
    for (std::size_t i = 7; i < 512; ++i) p[i] = 'x';
    p[508] = '2';
    auto header = tq::screen::parse_screen_header(p);
    EXPECT_EQ(header.network_message.size(), 83u);  // 7..89
    EXPECT_EQ(header.keyboard_file.size(), 256u);   // 90..345
    EXPECT_FALSE(header.keyboard_file_terminated);
    EXPECT_EQ(header.machine_type.size(), 40u);         // 360..399
    EXPECT_EQ(header.console_screen_name.size(), 80u);  // 401..480
    EXPECT_EQ(header.console_module_name.size(), 19u);  // 481..499; the engine follows
}

// Text modes are 0, 3, 7 and 34, 35, 39 among those checked; slave types 5, 6 and 9 send no stream
// after the header, while type 10 does.
TEST(ScreenHeader, VideoModesAndSlavesWithoutStream) {
    for (int mode : {0, 3, 7, 34, 35, 39}) EXPECT_TRUE(tq::screen::is_text_mode(mode)) << mode;
    for (int mode : {8, 0x12, 33, 36, 40}) EXPECT_FALSE(tq::screen::is_text_mode(mode)) << mode;
    for (int type : {5, 6, 9}) {
        auto header = tq::screen::parse_screen_header(header_packet(type, 25, 80));
        EXPECT_FALSE(tq::screen::stream_follows(header)) << type;
    }
    auto unix_host = tq::screen::parse_screen_header(header_packet(10, 25, 80));
    EXPECT_TRUE(tq::screen::stream_follows(unix_host));
}

}  // namespace
