// OutputDebugString: the text goes to standard error, in one write so that lines from
// several threads or processes do not interleave.
#include <unistd.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

void OutputDebugString(LPCSTR text) {
    if (text == nullptr) return;
    const char *p = text;
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, p, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += written;
        left -= std::size_t(written);
    }
}
