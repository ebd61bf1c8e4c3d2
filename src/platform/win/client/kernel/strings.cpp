// lstr* string functions and CharNext/CharPrev on single-byte text. As the originals do,
// they treat a null string as empty instead of crashing.
#include <windows.h>

#include <cstring>

#include "latin1_case.h"

namespace {

const char *or_empty(LPCSTR text) {
    return text ? text : "";
}

// Reduces any comparison result to -1, 0 or 1; for example, a strcmp result of 5 gives 1.
int sign(int value) {
    return (value > 0) - (value < 0);
}

}  // namespace

int lstrlen(LPCSTR text) {
    return text ? int(std::strlen(text)) : 0;
}

LPSTR lstrcpy(LPSTR to, LPCSTR from) {
    if (to == nullptr) return nullptr;
    return std::strcpy(to, or_empty(from));
}

LPSTR lstrcpyn(LPSTR to, LPCSTR from, int max_length) {
    if (to == nullptr) return nullptr;
    // A zero or negative length leaves the destination untouched, without even a terminator.
    if (max_length <= 0) return to;
    const char *source = or_empty(from);
    int i = 0;
    // max_length counts the terminator: a length of 4 and "hello" store "hel" followed by '\0'.
    for (; i < max_length - 1 && source[i]; ++i) to[i] = source[i];
    to[i] = '\0';
    return to;
}

LPSTR lstrcat(LPSTR to, LPCSTR from) {
    if (to == nullptr) return nullptr;
    return std::strcat(to, or_empty(from));
}

int lstrcmp(LPCSTR a, LPCSTR b) {
    return sign(std::strcmp(or_empty(a), or_empty(b)));
}

// Compares with Latin-1 case folding, so 'É' equals 'é', while ß and ÿ equal only themselves.
int lstrcmpi(LPCSTR a, LPCSTR b) {
    const auto *p = reinterpret_cast<const unsigned char *>(or_empty(a));
    const auto *q = reinterpret_cast<const unsigned char *>(or_empty(b));
    for (;; ++p, ++q) {
        const int difference =
            int(w32::kernel::latin1_lower(*p)) - int(w32::kernel::latin1_lower(*q));
        // Testing only *p is enough: a difference of 0 means *q folds to the same byte, and only
        // '\0' folds to '\0'.
        if (difference != 0 || *p == '\0') return sign(difference);
    }
}

LPSTR CharNext(LPCSTR text) {
    if (text == nullptr) return nullptr;
    // At the terminator the pointer stays where it is instead of moving past the end.
    return const_cast<LPSTR>(*text ? text + 1 : text);
}

LPSTR CharPrev(LPCSTR start, LPCSTR current) {
    if (current == nullptr) return nullptr;
    // Never moves before start: when current is at or before start, the result is start.
    return const_cast<LPSTR>(current > start ? current - 1 : start);
}
