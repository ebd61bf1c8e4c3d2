// Decoding screen replies in the agent tests.
#include "agent_harness/screen_decoder.h"

#include <algorithm>
#include <cstring>

namespace agenttest {
namespace {

// Reads a 16-bit value stored low byte first: bytes 0x10 0x01 give 0x0110 = 272. Callers only pass
// offsets whose second byte lies inside the packet.
int u16(const Packet &packet, std::size_t offset) {
    return packet[offset] | (packet[offset + 1] << 8);
}

}  // namespace

// Trailing spaces are cut. A row of only spaces gives the empty string, because find_last_not_of
// returns npos and npos + 1 wraps to 0. NUL cells are not trimmed, and r must lie in 0..rows-1.
std::string DecodedScreen::row(int r) const {
    std::string line =
        text.substr(static_cast<std::size_t>(r * columns), static_cast<std::size_t>(columns));
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

bool DecodedScreen::has_row(std::string_view line) const {
    for (int r = 0; r < rows; ++r)
        if (row(r) == line) return true;
    return false;
}

// Searches one row at a time, so a part that runs across a row break is not found.
bool DecodedScreen::contains(std::string_view part) const {
    for (int r = 0; r < rows; ++r)
        if (row(r).find(part) != std::string::npos) return true;
    return false;
}

// Scans upward from the bottom and decides on the first non-empty row alone. Since row() trims,
// the prompt "$ " compares as "$". An all-blank screen is not at the prompt.
bool DecodedScreen::at_prompt() const {
    for (int r = rows - 1; r >= 0; --r) {
        std::string line = row(r);
        if (!line.empty()) return line == "$";
    }
    return false;
}

std::string DecodedScreen::dump() const {
    std::string all;
    for (int r = 0; r < rows; ++r) all += "|" + row(r) + "\n";
    return all;
}

// Reads fixed offsets of the one 512-byte packet. The keyboard file name starts at byte 90 and
// ends at its first NUL or after 256 bytes. Rows is the little-endian pair at 506-507, the mark is
// byte 508 and columns is the pair at 509-510.
DecodedScreen decode_header(const Packet &header) {
    DecodedScreen screen;
    screen.cursor_column = header[2];
    screen.cursor_row = header[3];
    screen.video_mode = header[4];
    screen.slave_type = header[6];
    screen.password_refused = header[10] != 0;
    const char *name = reinterpret_cast<const char *>(&header[90]);
    screen.keyboard_file.assign(name, strnlen(name, 256));
    screen.rows = u16(header, 506);
    screen.mark = static_cast<char>(header[508]);
    screen.columns = u16(header, 509);
    return screen;
}

std::optional<DecodedScreen> decode_screen(const Packet &header,
                                           const std::function<std::optional<Packet>()> &next,
                                           std::string &error) {
    DecodedScreen screen = decode_header(header);
    // Each side must be 1..256, so cells is at most 65536 and every run below is checked against a
    // bounded screen.
    if (screen.rows <= 0 || screen.columns <= 0 || screen.rows > 256 || screen.columns > 256) {
        error = "bad size " + std::to_string(screen.rows) + " x " + std::to_string(screen.columns);
        return std::nullopt;
    }
    const std::size_t cells = static_cast<std::size_t>(screen.rows * screen.columns);
    screen.attributes.assign(cells, 0);
    screen.text.assign(cells, '\0');

    std::optional<Packet> packet;
    // p is the read position in the current packet. Stream data starts at byte 1 of every packet,
    // and receive() resets p there and counts the packet.
    std::size_t p = 1;
    auto receive = [&] {
        packet = next();
        p = 1;
        if (packet) ++screen.stream_packets;
        return packet.has_value();
    };
    // The current packet is kept while p <= 507 and the next one is fetched otherwise, so every
    // count is read from bytes at or below 508.
    auto boundary = [&] { return p <= 507 || receive(); };
    if (!receive()) {
        error = "no stream packet";
        return std::nullopt;
    }
    int pass = 0;
    std::size_t cell = 0;
    // Pass 0 fills attributes and pass 1 fills text; put writes the next cell of whichever pass is
    // running.
    auto put = [&](std::uint8_t value) {
        if (pass == 0)
            screen.attributes[cell] = value;
        else
            screen.text[cell] = static_cast<char>(value);
        ++cell;
    };
    for (;;) {
        if (p > 509) {
            error = "count read past byte 510";
            return std::nullopt;
        }
        // Counts are signed 16-bit. 0 ends the pass, a negative count -n repeats the single
        // following byte n times, and a positive n copies the next n bytes. For example, bytes FE
        // FF 20 give count -2 and two cells of 0x20.
        const int count = static_cast<std::int16_t>(u16(*packet, p));
        p += 2;
        // A pass must end exactly at the last cell. After the attribute pass the text pass
        // restarts at cell 0, and only the end of the text pass returns the screen.
        if (count == 0) {
            if (cell != cells) {
                error =
                    "pass " + std::to_string(pass) + " covers " + std::to_string(cell) + " cells";
                return std::nullopt;
            }
            if (pass == 1) return screen;
            pass = 1;
            cell = 0;
            if (!boundary()) {
                error = "stream ended after the attribute pass";
                return std::nullopt;
            }
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(count < 0 ? -count : count);
        // Checked before anything is written, so a run never writes past the end of attributes or
        // text.
        if (cell + n > cells) {
            error = "run of " + std::to_string(n) + " at cell " + std::to_string(cell) +
                    " passes the screen";
            return std::nullopt;
        }
        if (count < 0) {
            if (p > 511) {
                error = "repeat value past the packet";
                return std::nullopt;
            }
            const std::uint8_t value = (*packet)[p++];
            for (std::size_t i = 0; i < n; ++i) put(value);
        } else {
            // The boundary check comes before the literal bytes, so a count near the end of a
            // packet has its bytes in the next packet.
            if (!boundary()) {
                error = "stream ended inside a literal run";
                return std::nullopt;
            }
            std::size_t remaining = n;
            while (remaining > 0) {
                // Literal bytes use bytes p..507 of each packet. For example, 600 bytes from p = 3
                // take 505 here, fetch a packet, then take the other 95 from byte 1, leaving p =
                // 96. A chunk ending exactly at byte 507 also fetches the next packet.
                const std::size_t take = std::min(remaining, 508 - p);
                for (std::size_t i = 0; i < take; ++i) put((*packet)[p + i]);
                p += take;
                remaining -= take;
                if (!boundary()) {
                    error = "stream ended inside a literal run";
                    return std::nullopt;
                }
            }
            // The literal loop has already passed a boundary, so the check after a repeat is
            // skipped.
            continue;
        }
        if (!boundary()) {
            error = "stream ended after a repeat run";
            return std::nullopt;
        }
    }
}

}  // namespace agenttest
