// Locale stand-in: environment locale for everything but character classification.
#include "platform/locale/zvloc.h"

#include <clocale>

#include "text/dbcs.h"

namespace tq::locale {

const char *ZVLsetlocale(int category, const char *locale_name) {
    const char *result = std::setlocale(category, locale_name);
    // Runs after every call, whatever the category, so even a request for LC_ALL or LC_CTYPE ends
    // with classification in "C".
    std::setlocale(LC_CTYPE, "C");
    return result;
}

std::size_t ZVLstrftime(char *buffer, std::size_t size, const char *format, const std::tm *time) {
    if (!buffer || size == 0) return 0;
    std::size_t n = std::strftime(buffer, size, format, time);
    // strftime returns 0 when the text does not fit and leaves the buffer's contents undefined.
    // The terminator hands callers an empty string instead.
    if (n == 0) buffer[0] = '\0';
    return n;
}

int ZVisalpha(const char *p) {
    // A null pointer, or a character that char_size reports as longer than one byte, gives 0.
    if (!p || tq::text::char_size(p) != 1) return 0;
    unsigned char c = static_cast<unsigned char>(*p);
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

unsigned int ZVCharVal(const char *p) { return p ? tq::text::char_value(p) : 0; }

}  // namespace tq::locale
