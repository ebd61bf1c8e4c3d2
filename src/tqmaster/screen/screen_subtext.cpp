// Sub-text extraction: the part of the screen or window text between a start text and an
// end text, copied into the caller's buffer.
#include <cstring>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "text/dbcs.h"

namespace tq::screen {
namespace {

bool is_space(const char *p) {
    return text::char_compare(p, text::text_state().chars.space.data()) == 0;
}

// Null when a start or end text that was asked for is missing; the buffer then stays empty.
char *sub_text(const char *source, char *buffer, short size, const char *start, const char *end) {
    if (!buffer || size < 1) return nullptr;
    buffer[0] = '\0';
    const char *from = source;
    if (start && *start) {
        const char *found = text::find_string(source, start);
        if (!found) return nullptr;
        from = found + std::strlen(start);
        while (*from && is_space(from)) from = text::next_char(from);
    }
    const char *to = from + std::strlen(from);
    if (end && *end) {
        to = text::find_string(from, end);
        if (!to) return nullptr;
    }
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(to - from),
                                          static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, from, n);
    buffer[n] = '\0';
    return text::strip_trailing_spaces(buffer);
}

}  // namespace
}  // namespace tq::screen

extern "C" {

char *tqGetScreenSubText(char *buffer, short size, const char *start, const char *end) {
    tq::LibraryCall call;
    tqSetErrno(0);
    return tq::screen::sub_text(tqGetScreenText(), buffer, size, start, end);
}

char *tqGetWindowSubText(char *buffer, short size, const char *start, const char *end) {
    tq::LibraryCall call;
    if (buffer && size > 0) buffer[0] = '\0';
    if (!tq::master().screen.window_defined) {
        tq::fail_with(31, 1031);
        return nullptr;
    }
    return tq::screen::sub_text(tqGetWindowText(), buffer, size, start, end);
}

}  // extern "C"
