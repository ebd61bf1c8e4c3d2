// Formatting a catalogue text with the library's typed arguments. A text is only ever used
// as a format when each of its conversions fits the argument in its place; otherwise the
// message is printed neutrally as "message N: args".
#pragma once

#include <string>
#include <string_view>

#include "text/message_arg.h"

namespace tq::catalogue {

// True when every conversion of `text` fits the argument kinds in `signature` (see
// message_signatures.h); fewer conversions than arguments is fine. A signature of "-"
// (data, never a format) always fits.
bool text_fits_signature(std::string_view text, const char *signature);

// The text formatted with `args`, or the neutral form when it does not fit them.
std::string format_message(int number, std::string_view text, MessageArgs args);

std::string format_neutral(int number, MessageArgs args);

}  // namespace tq::catalogue
