// The remote password prompt: read from the local terminal in raw mode, never echoed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tq::ttyagent {

// Reads characters until carriage return or line feed, at most 47 of them. Backspace
// (0x08, or 0x7F as Linux terminals send it) removes the last one, or rings `bell` when
// there is none; every other byte is kept as typed. `next` gives nullopt at the end of
// input, which ends the password too.
std::string read_password(const std::function<std::optional<std::uint8_t>()> &next,
                          const std::function<void()> &bell);

inline constexpr const char *kPasswordPrompt =
    "Please enter the remote password for this slave.\r\n"
    "(Just hit return for no password)\r\n";

}  // namespace tq::ttyagent
