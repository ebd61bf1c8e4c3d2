// The screen reply to request 3: a header packet (cursor, video mode, slave type, size,
// keyboard file), then the screen stream: run-length records of the attribute pass and the
// character pass, spread over 512-byte packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/serve/key_records.h"

namespace tq::ttyagent {

enum class SendOutcome {
    kSent,
    kGone,    // the master went away: the disconnect event
    kFailed,  // the connection failed otherwise
};

// Sends one packet: writes the send sequence into byte 0 and sends all 512 bytes.
using PacketSender = std::function<SendOutcome(Packet &)>;

inline constexpr std::uint8_t kVideoMode = 7;
inline constexpr std::uint8_t kSlaveTypeTerminal = 10;
inline constexpr std::uint8_t kCellAttribute = 7;
inline constexpr std::size_t kPasswordFlagOffset = net::frame::header::kPasswordFlag;

// Writes records into `packet` from byte 1. Packet rule, applied after every record and
// inside literal runs: once the write position reaches 508 the packet is sent, bytes 1-511
// are cleared and writing goes on at byte 1. So a record's count and a repeat's value stay
// in one packet, literal data never passes byte 507, and a pass's end record that ends at
// 508 is sent before the next pass begins, as the master's decoder expects.
class StreamWriter {
  public:
    StreamWriter(Packet &packet, const PacketSender &send) : packet_(packet), send_(send) {}

    void repeat(int count, std::uint8_t value);
    void literal(std::span<const std::uint8_t> cells);
    void end_of_pass();
    // After the character pass: sends what has not been sent yet, and leaves it in the
    // packet.
    SendOutcome finish();
    // The first failed send; nothing is written after it.
    SendOutcome outcome() const { return outcome_; }

  private:
    void put_count(int count);
    void packet_rule();
    void send_packet();

    Packet &packet_;
    const PacketSender &send_;
    std::size_t position_ = 1;
    SendOutcome outcome_ = SendOutcome::kSent;
};

// One pass over `cells`: runs of 4 or more equal values become repeat records, the cells
// between them literal records; an end record closes the pass.
void encode_pass(std::span<const std::uint8_t> cells, StreamWriter &writer);

// The header of a screen reply for `screen` into a cleared `packet` (byte 0 is the sender's).
void fill_screen_header(const ScreenBlock &screen, bool password_needed, Packet &packet);

// The whole reply, built from one copy of the block taken first, so the header and the
// stream show the same moment. With a password needed only the header goes (byte 10 = 1).
// `packet` is the session's send buffer; it holds the last packet sent afterwards.
SendOutcome send_screen_reply(const ScreenBlock &screen, bool password_needed, Packet &packet,
                              const PacketSender &send);

}  // namespace tq::ttyagent
