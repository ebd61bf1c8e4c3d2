// The screen reply's header and the run-length stream encoder.
#include "ttyagent/serve/screen_reply.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/net/byte_order.h"

namespace tq::ttyagent {
namespace {

// Every record starts before this position, so a 3-byte repeat written at 507 ends at 509, inside
// the 512-byte packet.
constexpr std::size_t kPacketRuleLimit = 508;
constexpr std::string_view kKeyboardFile = "STANDARD.TQK";

// The field is stored little-endian.
void put_u16(Packet &packet, std::size_t offset, int value) {
    net::store_le16(&packet[offset], static_cast<std::uint16_t>(value));
}

// Byte 0 is left untouched, because the sender writes the sequence there.
void clear_payload(Packet &packet) {
    std::fill(packet.begin() + 1, packet.end(), 0);
}

// The block is another process's memory: keep every size and position in range.
int rows_of(const ScreenBlock &screen) {
    // For example, a last_row of -5 gives 1 row, and a huge last_row gives kRows.
    return std::clamp(screen.last_row + 1, 1, kRows);
}

int columns_of(const ScreenBlock &screen) {
    return std::clamp(screen.last_column + 1, 1, kColumns);
}

std::uint8_t position_byte(std::int32_t value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

void StreamWriter::put_count(int count) {
    // The count is written as a 16-bit two's complement value, low byte first. For example, a
    // repeat of 5 writes -5 as FB FF, a literal of 5 writes 05 00, and the end record writes 00
    // 00.
    const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(count));
    packet_[position_++] = static_cast<std::uint8_t>(value & 0xFF);
    packet_[position_++] = static_cast<std::uint8_t>(value >> 8);
}

void StreamWriter::packet_rule() {
    if (position_ < kPacketRuleLimit) return;
    send_packet();
    clear_payload(packet_);
    position_ = 1;
}

void StreamWriter::send_packet() {
    // Once a send fails, no further packet is sent, and outcome_ keeps that first failure.
    if (outcome_ == SendOutcome::kSent) outcome_ = send_(packet_);
}

void StreamWriter::repeat(int count, std::uint8_t value) {
    if (outcome_ != SendOutcome::kSent) return;
    put_count(-count);
    packet_[position_++] = value;
    packet_rule();
}

void StreamWriter::literal(std::span<const std::uint8_t> cells) {
    if (outcome_ != SendOutcome::kSent) return;
    // The count is written and the packet rule applied before the data, so a literal's count can
    // end one packet while its cells start the next.
    put_count(static_cast<int>(cells.size()));
    packet_rule();
    // Up to the packet rule's limit at a time: the same bytes as one at a time, in blocks.
    while (!cells.empty()) {
        if (outcome_ != SendOutcome::kSent) return;
        // For example, at position 500 with 20 cells, 8 are copied to reach 508. The rule then
        // sends the packet, and the remaining 12 go from byte 1.
        std::size_t room = std::min(cells.size(), kPacketRuleLimit - position_);
        std::memcpy(&packet_[position_], cells.data(), room);
        position_ += room;
        cells = cells.subspan(room);
        packet_rule();
    }
}

void StreamWriter::end_of_pass() {
    if (outcome_ != SendOutcome::kSent) return;
    put_count(0);
    packet_rule();
}

// The last packet stays in the buffer as sent: later replies are built on it.
SendOutcome StreamWriter::finish() {
    // A position of 1 means the last packet rule already sent everything, so nothing is sent
    // twice.
    if (position_ > 1) send_packet();
    return outcome_;
}

// pending counts cells seen since the last record while outside a run. At the fourth equal cell,
// those four are taken off and the rest goes out as a literal. For example, A B C C C C C D gives
// pending 6 at the fourth C, so a literal A B, then repeat 5 C once D differs, then a literal D at
// the end. A first cell equal to the initial previous of 0 still starts a run of 1.
void encode_pass(std::span<const std::uint8_t> cells, StreamWriter &writer) {
    std::uint8_t previous = 0;
    int run = 0;
    int pending = 0;
    bool in_run = false;
    std::size_t send_position = 0;
    for (std::uint8_t value : cells) {
        if (value == previous) {
            ++run;
        } else {
            if (in_run) {
                writer.repeat(run, previous);
                send_position += static_cast<std::size_t>(run);
                in_run = false;
            }
            run = 1;
        }
        if (!in_run && run < 5) ++pending;
        previous = value;
        if (run == 4) {
            pending = std::max(0, pending - 4);
            if (pending > 0) {
                writer.literal(cells.subspan(send_position, static_cast<std::size_t>(pending)));
                send_position += static_cast<std::size_t>(pending);
            }
            pending = 0;
            in_run = true;
        }
    }
    if (in_run) {
        writer.repeat(run, previous);
    } else if (pending > 0) {
        writer.literal(cells.subspan(send_position, static_cast<std::size_t>(pending)));
    }
    writer.end_of_pass();
}

void fill_screen_header(const ScreenBlock &screen, bool password_needed, Packet &packet) {
    clear_payload(packet);
    namespace field = net::frame::header;
    packet[field::kStatus] = 0;
    packet[field::kCursorColumn] = position_byte(screen.cursor_column);  // may be 80: wrap pending
    packet[field::kCursorRow] = position_byte(screen.cursor_row);
    packet[field::kVideoMode] = kVideoMode;
    packet[field::kSlaveType] = kSlaveTypeTerminal;
    packet[field::kPasswordFlag] = password_needed ? 1 : 0;
    std::memcpy(&packet[field::kKeyboardFile], kKeyboardFile.data(), kKeyboardFile.size());
    put_u16(packet, field::kRows, rows_of(screen));
    packet[field::kMark] = '2';
    put_u16(packet, field::kColumns, columns_of(screen));
}

SendOutcome send_screen_reply(const ScreenBlock &screen, bool password_needed, Packet &packet,
                              const PacketSender &send) {
    ScreenBlock snapshot;
    std::memcpy(&snapshot, &screen, sizeof snapshot);  // the output process goes on writing

    fill_screen_header(snapshot, password_needed, packet);
    SendOutcome outcome = send(packet);
    // A failed header send, or a needed password, ends the reply after the header.
    if (outcome != SendOutcome::kSent || password_needed) return outcome;

    const std::size_t cells = static_cast<std::size_t>(rows_of(snapshot)) *
                              static_cast<std::size_t>(columns_of(snapshot));
    // Every attribute is the same, so for 4 or more cells the attribute pass is a single repeat
    // record. For example, 2000 cells give repeat 2000 of 7, then the end record.
    std::array<std::uint8_t, kCells> attributes;
    attributes.fill(kCellAttribute);

    // The stream starts in a zeroed packet, with the writer at byte 1 after the header's bytes.
    clear_payload(packet);
    StreamWriter writer(packet, send);
    encode_pass(std::span(attributes).first(cells), writer);
    encode_pass(std::span(snapshot.characters).first(cells), writer);
    return writer.finish();
}

}  // namespace tq::ttyagent
