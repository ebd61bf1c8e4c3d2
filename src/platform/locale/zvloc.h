// The locale calls the master library makes, over the C library's locale and time calls.
#pragma once

#include <cstddef>
#include <ctime>

namespace tq::locale {

// Selects the environment's locale for messages and times, but keeps byte classification
// in the "C" locale: upper-casing must never turn screen frame bytes (0xC0-0xFE) into
// accented letters.
const char *ZVLsetlocale(int category, const char *locale_name);

std::size_t ZVLstrftime(char *buffer, std::size_t size, const char *format, const std::tm *time);

// True for an ASCII letter at p (one-byte characters only).
int ZVisalpha(const char *p);

// The value of the character at p: its byte, or two bytes little-endian for a double-byte
// character.
unsigned int ZVCharVal(const char *p);

}  // namespace tq::locale
