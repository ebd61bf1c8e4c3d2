// AnsiUpper/AnsiLower, CharUpper/CharLower and their buffer forms, in place on Latin-1
// text. A "pointer" below 0x10000 is a single character: it is converted and returned.
#include <windows.h>

#include <cstdint>

#include "latin1_case.h"

namespace {

using w32::kernel::latin1_lower;
using w32::kernel::latin1_upper;

// IS_INTRESOURCE is true for values below 0x10000. The low byte is then converted and returned as
// the "pointer", so (LPSTR)'a' gives 'A'. Otherwise the text is converted in place up to its NUL,
// and the same pointer is returned.
template <unsigned char (*Convert)(unsigned char)>
LPSTR convert_text_or_character(LPSTR text) {
    const auto value = reinterpret_cast<uintptr_t>(text);
    if (IS_INTRESOURCE(text))
        return reinterpret_cast<LPSTR>(uintptr_t(Convert(static_cast<unsigned char>(value))));
    for (char *p = text; *p; ++p) *p = static_cast<char>(Convert(static_cast<unsigned char>(*p)));
    return text;
}

// Converts exactly `length` bytes, stopping at no NUL, and returns `length`. A null buffer gives
// 0.
template <unsigned char (*Convert)(unsigned char)>
DWORD convert_buffer(LPSTR text, DWORD length) {
    if (text == nullptr) return 0;
    for (DWORD i = 0; i < length; ++i)
        text[i] = static_cast<char>(Convert(static_cast<unsigned char>(text[i])));
    return length;
}

constexpr unsigned char upper(unsigned char c) {
    return latin1_upper(c);
}
constexpr unsigned char lower(unsigned char c) {
    return latin1_lower(c);
}

}  // namespace

LPSTR CharUpper(LPSTR text) {
    return convert_text_or_character<upper>(text);
}
LPSTR CharLower(LPSTR text) {
    return convert_text_or_character<lower>(text);
}
LPSTR AnsiUpper(LPSTR text) {
    return convert_text_or_character<upper>(text);
}
LPSTR AnsiLower(LPSTR text) {
    return convert_text_or_character<lower>(text);
}
DWORD CharUpperBuff(LPSTR text, DWORD length) {
    return convert_buffer<upper>(text, length);
}
DWORD CharLowerBuff(LPSTR text, DWORD length) {
    return convert_buffer<lower>(text, length);
}
