// Key records as the master builds them (character, scan code, shift low, shift high) from
// the generated keyboard file STANDARD.TQK, so the agent tests type the way a test program
// does.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace agenttest {

class KeyboardFile {
  public:
    // The build's STANDARD.TQK; empty() when it could not be read whole.
    KeyboardFile();
    bool empty() const { return table_.empty(); }

    // The record of key code `code` (10 is looked up as 13; an empty entry below 256 sends
    // the code itself as the character).
    std::array<std::uint8_t, 4> record(unsigned code) const;
    // The records of `text` and the closing record of key code 0.
    std::vector<std::uint8_t> records(std::string_view text) const;

  private:
    std::vector<std::uint8_t> table_;
};

}  // namespace agenttest
