// The older API formats a caller's text into a 512-byte buffer before it hands it on.
#pragma once

#include <cstdarg>
#include <string>

namespace tq::compat {

// The text the format and arguments produce, cut to 511 characters; "" for a null format.
std::string formatted(const char *format, va_list args);

}  // namespace tq::compat

// In a function taking a format and then arguments after its parameter `last`: declares the
// string `text` holding the formatted text.
#define TQ_COMPAT_FORMATTED(text, format, last)                  \
    std::string text;                                            \
    do {                                                         \
        va_list tq_compat_args;                                  \
        va_start(tq_compat_args, last);                          \
        text = tq::compat::formatted(format, tq_compat_args);    \
        va_end(tq_compat_args);                                  \
    } while (0)
