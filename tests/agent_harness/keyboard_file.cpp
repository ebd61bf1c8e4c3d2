// Reading STANDARD.TQK and building key records.
#include "agent_harness/keyboard_file.h"

#include <fstream>
#include <iterator>

namespace agenttest {

KeyboardFile::KeyboardFile() {
    std::ifstream file(std::string(TQ_TEST_BIN_DIR) + "/STANDARD.TQK", std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    // A file of any other size leaves the table empty, so every record falls back to the character
    // code.
    if (bytes.size() == 2800) table_ = std::move(bytes);
}

std::array<std::uint8_t, 4> KeyboardFile::record(unsigned code) const {
    // A line feed is sent as a carriage return.
    if (code == 10) code = 13;
    std::uint8_t character = 0, scan = 0;
    if (2 * code + 1 < table_.size()) {
        character = table_[2 * code];
        scan = table_[2 * code + 1];
    }
    // A code whose entry is all zero, or that lies outside the table, becomes its own character
    // with scan 0; codes of 256 and up give an all-zero record.
    if (character == 0 && scan == 0 && code < 256) character = static_cast<std::uint8_t>(code);
    return {character, scan, 0, 0};
}

std::vector<std::uint8_t> KeyboardFile::records(std::string_view text) const {
    std::vector<std::uint8_t> bytes;
    for (char c : text) {
        auto one = record(static_cast<unsigned char>(c));
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    // Ends with the record for code 0, so "A" gives eight bytes: the record for 65, then the
    // record for 0.
    auto last = record(0);
    bytes.insert(bytes.end(), last.begin(), last.end());
    return bytes;
}

}  // namespace agenttest
