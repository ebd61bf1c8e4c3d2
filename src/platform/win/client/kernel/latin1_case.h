// Case mapping of Latin-1 text: ASCII letters and the accented letters of 0xC0-0xFE
// (not the multiplication and division signs, nor ß and ÿ, whose other case is outside
// Latin-1).
#pragma once

namespace w32::kernel {

constexpr unsigned char latin1_upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 0x20);
    return c;
}

constexpr unsigned char latin1_lower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    return c;
}

}  // namespace w32::kernel
