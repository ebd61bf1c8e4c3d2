// The older API formats a caller's text into a 512-byte buffer before it hands it on.
#pragma once

#include <cstdarg>
#include <string>

namespace tq::compat {

// The text the format and arguments produce, cut to 511 characters; "" for a null format.
std::string formatted(const char *format, va_list args);

}  // namespace tq::compat
