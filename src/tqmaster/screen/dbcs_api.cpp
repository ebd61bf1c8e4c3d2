// The exported double-byte helpers, over the internal ones.
#include "tqmaster.h"
#include "text/dbcs.h"
#include "tqmaster/core/lifecycle.h"

namespace text = tq::text;

extern "C" {

short tqIsDoubleByteLanguage(void) {
    tq::LibraryCall call;
    return text::is_double_byte_language() ? 1 : 0;
}
short tqCharSize(const char *p) {
    tq::LibraryCall call;
    return static_cast<short>(text::char_size(p));
}
// The casts give the exported C signatures their non-const returns. The pointer still points into
// the caller's string.
char *tqNextChar(const char *p) {
    tq::LibraryCall call;
    return const_cast<char *>(text::next_char(p));
}
char *tqPrevChar(const char *start, const char *p) {
    tq::LibraryCall call;
    return const_cast<char *>(text::prev_char(start, p));
}
// Gives 0 when there is no previous character, that is when prev_char returns null or p itself.
short tqPrevCharSize(const char *start, const char *p) {
    tq::LibraryCall call;
    const char *previous = text::prev_char(start, p);
    if (!previous || previous == p) return 0;
    return static_cast<short>(text::char_size(previous));
}
char *tqLastChar(const char *s) {
    tq::LibraryCall call;
    return const_cast<char *>(text::last_char(s));
}
short tqcharcmp(const char *a, const char *b) {
    tq::LibraryCall call;
    return static_cast<short>(text::char_compare(a, b));
}
unsigned short tqCharUpr(const char *p) {
    tq::LibraryCall call;
    return static_cast<unsigned short>(text::char_upper(p));
}
short tqAssignChar(char *destination, const char *source) {
    tq::LibraryCall call;
    return static_cast<short>(text::assign_char(destination, source));
}
// Copies exactly one character's bytes, as sized from the source, adds no terminator, and returns
// the destination.
char *tqAssignCharNoTerm(char *destination, const char *source) {
    tq::LibraryCall call;
    auto n = text::char_size(source);
    for (std::size_t i = 0; i < n; ++i) destination[i] = source[i];
    return destination;
}
// Strips in place and returns the result of the internal strip.
char *StripSpaces(char *s) {
    tq::LibraryCall call;
    return text::strip_trailing_spaces(s);
}

}  // extern "C"
