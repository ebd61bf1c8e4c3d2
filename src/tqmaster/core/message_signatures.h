// The argument list the library passes with each numbered message. A catalogue text must
// fit its list (checked when the catalogue is loaded); one that does not is printed
// neutrally. Numbers with bit 0x8000 are messages of the utility catalogue.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tq::catalogue {

// Argument kinds, one letter each, in order:
//   'd'  int (16-bit and character values are passed as int)
//   'l'  long (sizes, 32-bit values)
//   's'  text (const char *)
// The single kind "-" marks a text the library copies as data (keywords, characters,
// answer words) and never uses as a format.
struct MessageSignature {
    std::uint16_t number;
    const char *args;
};

// Every message number the library uses, with its arguments ("" for none); sorted by number.
std::span<const MessageSignature> message_signatures();

// The argument list of a message, or nullptr when the library never uses the number.
const char *message_args(std::uint16_t number);

}  // namespace tq::catalogue
