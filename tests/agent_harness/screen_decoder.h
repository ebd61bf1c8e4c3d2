// A small decoder of the agent's screen replies for the tests: the header fields and the two
// passes of the stream, every bound checked and every pass required to cover the screen
// exactly, so a wrong stream fails the test with a reason instead of a crash.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agenttest {

using Packet = std::array<std::uint8_t, 512>;

struct DecodedScreen {
    int cursor_column = 0;
    int cursor_row = 0;
    int video_mode = 0;
    int slave_type = 0;
    bool password_refused = false;
    std::string keyboard_file;
    char mark = 0;
    int rows = 0;
    int columns = 0;
    std::vector<std::uint8_t> attributes;
    std::string text;  // rows x columns, row-major
    int stream_packets = 0;

    // Row r without trailing blanks.
    std::string row(int r) const;
    bool has_row(std::string_view line) const;
    bool contains(std::string_view part) const;
    // The last row that is not blank is the shell's prompt "$ ": it waits for a command.
    bool at_prompt() const;
    std::string dump() const;  // every row, for failure messages
};

// The header fields of a screen reply.
DecodedScreen decode_header(const Packet &header);

// Decodes the stream that follows `header`; `next` gives the next packet or nullopt. On a
// malformed stream returns nullopt with the reason in `error`.
std::optional<DecodedScreen> decode_screen(const Packet &header,
                                           const std::function<std::optional<Packet>()> &next,
                                           std::string &error);

}  // namespace agenttest
