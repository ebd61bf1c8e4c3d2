// Formatting into the older API's 512-byte buffer.
#include "tqmaster/core/compat_text.h"

#include <array>
#include <cstdio>

namespace tq::compat {

std::string formatted(const char *format, va_list args) {
    if (!format) return {};
    std::array<char, 512> buffer{};
    if (std::vsnprintf(buffer.data(), buffer.size(), format, args) < 0) return {};
    return buffer.data();
}

}  // namespace tq::compat
