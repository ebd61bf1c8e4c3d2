// wsprintf/wvsprintf: printf-style formatting into a caller's buffer, capped at 1024 bytes
// with the terminator. The format's "l" size prefix means a 32-bit LONG/DWORD here, which
// the C library would read as a 64-bit long, so conversions are rewritten before formatting.
#include <stdio.h>
#include <windows.h>

#include <cstring>
#include <string>

namespace {

constexpr int kFormatOutputLimit = 1024;

bool is_flag(char c) {
    return c != '\0' && std::strchr("-+ #0", c) != nullptr;
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The format with every conversion made to read the argument widths this ABI passes.
std::string native_format(const char *format) {
    std::string out;
    out.reserve(std::strlen(format) + 8);
    const char *p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const std::size_t conversion_start = out.size();
        const char *const conversion_text = p + 1;
        out += *p++;
        if (*p == '%') {
            out += *p++;
            continue;
        }
        while (is_flag(*p)) out += *p++;
        if (*p == '*') {
            out += *p++;
        } else {
            while (is_digit(*p)) out += *p++;
        }
        if (*p == '.') {
            out += *p++;
            if (*p == '*') {
                out += *p++;
            } else {
                while (is_digit(*p)) out += *p++;
            }
        }
        // Size prefixes: "l" is 32-bit (dropped), "h" is kept, "I64" and "ll" are 64-bit.
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            out += "ll";
            p += 3;
        } else if (p[0] == 'l' && p[1] == 'l') {
            out += "ll";
            p += 2;
        } else if (*p == 'l') {
            ++p;
        } else if (*p == 'h') {
            out += *p++;
        } else if (*p == 'z') {
            out += *p++;
        }
        if (*p == '\0' || std::strchr("diouxXcspeEfgG", *p) == nullptr) {
            // Not a conversion this formatter knows (nor "%n"): the text is printed as is.
            out.resize(conversion_start);
            out += "%%";
            p = conversion_text;
            continue;
        }
        out += *p++;
    }
    return out;
}

}  // namespace

int wvsprintf(LPSTR out, LPCSTR format, va_list args) {
    if (out == nullptr || format == nullptr) return -1;
    const std::string native = native_format(format);
    const int written = vsnprintf(out, kFormatOutputLimit, native.c_str(), args);
    if (written < 0) {
        out[0] = '\0';
        return -1;
    }
    return written < kFormatOutputLimit ? written : kFormatOutputLimit - 1;
}

int wsprintf(LPSTR out, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    const int written = wvsprintf(out, format, args);
    va_end(args);
    return written;
}
