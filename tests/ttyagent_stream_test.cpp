// The screen stream the agent sends, packet by packet: the packet rule at its edges, and
// whole screens decoded back by the test's decoder and by the master library's own.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "agent_harness/screen_decoder.h"
#include "tqmaster/screen/screen_stream.h"
#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/serve/screen_reply.h"

namespace {

using namespace tq::ttyagent;

// Reads the signed 16-bit little-endian count at offset and offset + 1. Bytes 0x30 0xF8 give
// 0xF830, which as int16 is -2000.
int count_at(const Packet &packet, std::size_t offset) {
    return static_cast<std::int16_t>(packet[offset] | packet[offset + 1] << 8);
}

// packet_, sent_ and send_ are declared before writer_, so they exist when writer_ is built over
// them. send_ keeps a copy of every packet the writer hands over.
class TerminalAgentStream : public ::testing::Test {
  protected:
    TerminalAgentStream() : writer_(packet_, send_) {}

    // Cycles through A to Z so that no two neighbouring cells are equal and no repeat run forms.
    std::vector<std::uint8_t> distinct(std::size_t n) {
        std::vector<std::uint8_t> cells(n);
        for (std::size_t i = 0; i < n; ++i) cells[i] = static_cast<std::uint8_t>('A' + i % 26);
        return cells;
    }

    Packet packet_{};
    std::vector<Packet> sent_;
    PacketSender send_ = [this](Packet &packet) {
        sent_.push_back(packet);
        return SendOutcome::kSent;
    };
    StreamWriter writer_;
};

TEST_F(TerminalAgentStream, ALiteralRunFillsBytesUpTo507AndGoesOnInTheNextPacket) {
    auto cells = distinct(600);
    // The 600-cell literal puts its count at bytes 1-2 and cells 0 to 504 in bytes 3 to 507, so
    // the packet is full and is sent with byte 508 left at 0. Cells 505 to 599 wait from byte 1 of
    // the buffer until finish sends them.
    writer_.literal(std::span(cells));
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(count_at(sent_[0], 1), 600);
    EXPECT_EQ(sent_[0][3], cells[0]);
    EXPECT_EQ(sent_[0][507], cells[504]);
    EXPECT_EQ(sent_[0][508], 0);
    writer_.finish();
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1][1], cells[505]);
    EXPECT_EQ(sent_[1][95], cells[599]);
}

TEST_F(TerminalAgentStream, ARepeatAt507KeepsItsValueInThePacket) {
    auto cells = distinct(504);
    writer_.literal(std::span(cells));  // count 1-2, data 3-506
    // The 10-cell repeat record starts at byte 507 and keeps its value byte at 509 rather than
    // moving to the next packet.
    writer_.repeat(10, 'x');
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(count_at(sent_[0], 507), -10);
    EXPECT_EQ(sent_[0][509], 'x');
}

// The attribute pass's end record at 506-507 ends at 508: the packet goes before the
// character pass begins, where the master's decoder looks for it.
TEST_F(TerminalAgentStream, APassEndingAt508SendsThePacket) {
    struct Case {
        std::size_t literal;  // cells of the literal before the end record
        std::size_t end_at;   // where the end record's count lies
        std::size_t sent_after_end;
        std::size_t repeat_packet;  // where the next record goes
        std::size_t repeat_at;
    };
    // With 502 cells the end record lies at 505-506 and ends at 507, so nothing is sent and the
    // repeat goes at 507. With 503 or 504 cells it ends at 508 or 509, so the packet goes at once
    // and the repeat starts at byte 1 of the next one.
    const std::vector<Case> cases = {
        {502, 505, 0, 0, 507},
        {503, 506, 1, 1, 1},
        {504, 507, 1, 1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.literal);
        sent_.clear();
        // The shared packet_ is cleared between cases so a stale byte from the last case cannot
        // pass as a record.
        packet_.fill(0);
        StreamWriter writer(packet_, send_);
        auto cells = distinct(c.literal);
        writer.literal(std::span(cells));
        writer.end_of_pass();
        EXPECT_EQ(sent_.size(), c.sent_after_end);
        writer.repeat(3, 'y');
        writer.finish();
        // Nothing empty follows the last record: the master would take it for the reply to
        // its next request.
        ASSERT_EQ(sent_.size(), c.repeat_packet + 1);
        EXPECT_EQ(count_at(sent_[0], c.end_at), 0);
        EXPECT_EQ(count_at(sent_[c.repeat_packet], c.repeat_at), -3);
    }
}

TEST_F(TerminalAgentStream, FinishSendsNothingWhenTheLastRecordFilledThePacket) {
    // 503 cells put the end record at 506-507, filling the packet to 508, so end_of_pass sends it
    // and finish has nothing left to send.
    auto cells = distinct(503);
    writer_.literal(std::span(cells));
    writer_.end_of_pass();
    ASSERT_EQ(sent_.size(), 1u);
    writer_.finish();
    EXPECT_EQ(sent_.size(), 1u);
}

TEST_F(TerminalAgentStream, PassesFollowTheRunRules) {
    struct Case {
        std::string cells;
        std::vector<int> counts;  // the records' counts, in order, end record included
    };
    // A run of four or more equal bytes becomes a repeat record with a negative count and one
    // value byte, zero bytes included. Shorter runs and unequal bytes gather into literal records
    // with a positive count, and a count of 0 ends the pass.
    const std::vector<Case> cases = {
        {"aaaa", {-4, 0}},
        {"aaa", {3, 0}},
        {"abbbb", {1, -4, 0}},
        {"aaaabc", {-4, 2, 0}},
        {"aaaaabbbbb", {-5, -5, 0}},
        {"abcabc", {6, 0}},
        {std::string(3, '\0') + "x", {4, 0}},
        {std::string(4, '\0'), {-4, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cells);
        sent_.clear();
        packet_.fill(0);
        StreamWriter writer(packet_, send_);
        std::vector<std::uint8_t> cells(c.cells.begin(), c.cells.end());
        encode_pass(std::span(cells), writer);
        writer.finish();
        ASSERT_EQ(sent_.size(), 1u);
        // Walks the records from byte 1: a repeat takes 2 + 1 bytes, a literal 2 + count, and the
        // end record 2.
        std::size_t p = 1;
        std::vector<int> counts;
        for (;;) {
            int count = count_at(sent_[0], p);
            counts.push_back(count);
            p += 2 + (count < 0 ? 1 : static_cast<std::size_t>(count));
            if (count == 0) break;
        }
        EXPECT_EQ(counts, c.counts);
    }
}

// Screens through the whole reply, decoded back by the test's decoder and by the decoder of
// the master library, which must agree with the agent on every packet boundary.
TEST(TerminalAgentScreenReply, WholeScreensComeBackUnchanged) {
    // A fixed seed keeps the random screens the same from run to run.
    std::mt19937 random(2024);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> screens;
    screens.push_back({"blank", std::vector<std::uint8_t>(kCells, ' ')});
    std::vector<std::uint8_t> cells(kCells);
    for (int i = 0; i < kCells; ++i) cells[i] = static_cast<std::uint8_t>(0x20 + i % 95);
    screens.push_back({"no runs", cells});
    // Values below 32 are included, so control codes must come back as plain cell data.
    for (int i = 0; i < kCells; ++i) cells[i] = static_cast<std::uint8_t>(random() % 128);
    screens.push_back({"random 7-bit", cells});
    // Run lengths around the rule's edges, so records end on every byte of a packet.
    for (int seed = 0; seed < 40; ++seed) {
        std::size_t i = 0;
        while (i < cells.size()) {
            // Runs of 1 to 9 cells drawn from three letters mix literal and repeat records of many
            // lengths.
            std::size_t run = 1 + random() % 9;
            std::uint8_t value = static_cast<std::uint8_t>('a' + random() % 3);
            for (std::size_t k = 0; k < run && i < cells.size(); ++k) cells[i++] = value;
        }
        screens.push_back({"runs " + std::to_string(seed), cells});
    }

    for (const auto &[name, image] : screens) {
        SCOPED_TRACE(name);
        ScreenBlock block{};
        block.last_row = kRows - 1;
        block.last_column = kColumns - 1;
        // Column 80 lies one past the last column, and the header must carry 80 and 24 as they
        // stand.
        block.cursor_row = 24;
        block.cursor_column = 80;  // wrap pending on the last row
        std::memcpy(block.characters.data(), image.data(), kCells);
        Packet buffer{};
        std::vector<Packet> sent;
        std::uint8_t sequence = 0;
        // The callback stamps byte 0 with a running sequence, as the port does, before keeping the
        // packet.
        SendOutcome outcome = send_screen_reply(block, false, buffer, [&](Packet &packet) {
            packet[0] = sequence++;
            sent.push_back(packet);
            return SendOutcome::kSent;
        });
        ASSERT_EQ(outcome, SendOutcome::kSent);
        EXPECT_EQ(sent[0][2], 80);
        EXPECT_EQ(sent[0][3], 24);

        std::size_t next = 1;
        std::string error;
        auto screen = agenttest::decode_screen(
            sent[0],
            [&]() -> std::optional<Packet> {
                if (next >= sent.size()) return std::nullopt;
                return sent[next++];
            },
            error);
        ASSERT_TRUE(screen) << error;
        EXPECT_EQ(next, sent.size());
        EXPECT_EQ(screen->text, std::string(image.begin(), image.end()));
        EXPECT_EQ(screen->attributes, std::vector<std::uint8_t>(kCells, 7));

        std::size_t master_next = 1;
        std::vector<std::uint8_t> attributes(kCells), text(kCells);
        // The master library's decoder reads raw packet pointers, starting after the header, and
        // takes nullptr as the end of the reply.
        auto outcome_master = tq::screen::decode_screen_stream(
            [&]() -> const std::uint8_t * {
                return master_next < sent.size() ? sent[master_next++].data() : nullptr;
            },
            attributes, 1, text);
        EXPECT_EQ(outcome_master, tq::screen::StreamOutcome::kComplete);
        // Both decoders must stop on exactly the last packet sent, or a leftover packet would be
        // read as a later reply.
        EXPECT_EQ(master_next, sent.size());
        EXPECT_EQ(text, image);
    }
}

TEST(TerminalAgentScreenReply, ABlankScreenIsOneRecordAPassInOnePacket) {
    ScreenBlock block{};
    block.last_row = kRows - 1;
    block.last_column = kColumns - 1;
    block.characters.fill(' ');
    Packet buffer{};
    std::vector<Packet> sent;
    send_screen_reply(block, false, buffer, [&](Packet &packet) {
        sent.push_back(packet);
        return SendOutcome::kSent;
    });
    // The header plus a single stream packet.
    ASSERT_EQ(sent.size(), 2u);
    const Packet &stream = sent[1];
    // The attribute repeat of 2000 sevens fills bytes 1-3 and its end record 4-5. The character
    // repeat of 2000 blanks fills 6-8 and its end record 9-10, with zeros from byte 11 on.
    EXPECT_EQ(count_at(stream, 1), -2000);
    EXPECT_EQ(stream[3], 7);
    EXPECT_EQ(count_at(stream, 4), 0);
    EXPECT_EQ(count_at(stream, 6), -2000);
    EXPECT_EQ(stream[8], ' ');
    EXPECT_EQ(count_at(stream, 9), 0);
    for (std::size_t i = 11; i < stream.size(); ++i) ASSERT_EQ(stream[i], 0) << i;
    // The buffer keeps the last packet sent.
    EXPECT_EQ(buffer, stream);
}

TEST(TerminalAgentScreenReply, AnImpossibleBlockStaysInsideTheImage) {
    ScreenBlock block{};
    block.last_row = 1000;
    block.last_column = -5;
    block.cursor_row = -3;
    block.cursor_column = 4000;
    Packet buffer{};
    std::vector<Packet> sent;
    send_screen_reply(block, false, buffer, [&](Packet &packet) {
        sent.push_back(packet);
        return SendOutcome::kSent;
    });
    ASSERT_FALSE(sent.empty());
    auto header = agenttest::decode_header(sent[0]);
    // Each field is clamped: rows to 25, columns to at least 1, the cursor row to at least 0 and
    // the cursor column to 255.
    EXPECT_EQ(header.rows, 25);
    EXPECT_EQ(header.columns, 1);
    EXPECT_EQ(header.cursor_row, 0);
    EXPECT_EQ(header.cursor_column, 255);
}

}  // namespace
