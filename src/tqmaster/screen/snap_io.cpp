// The exported file helpers: a transfer of exactly the count asked for, or a report naming
// the file.
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/reporting.h"

extern "C" {

short MyRead(int fd, void *buffer, unsigned int count, const char *file_name) {
    tq::LibraryCall call;
    auto *out = static_cast<std::uint8_t *>(buffer);
    while (count > 0) {
        ssize_t n = ::read(fd, out, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return tq::fail_with(117, 1057, {file_name ? file_name : ""});
        out += n;
        count -= static_cast<unsigned>(n);
    }
    return 0;
}

short MyWrite(int fd, const void *buffer, unsigned int count, const char *file_name) {
    tq::LibraryCall call;
    const auto *bytes = static_cast<const std::uint8_t *>(buffer);
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return tq::fail_with(114, 1059, {file_name ? file_name : ""});
        bytes += n;
        count -= static_cast<unsigned>(n);
    }
    return 0;
}

short MySeek(int fd, long offset, short origin, const char *file_name) {
    tq::LibraryCall call;
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0 || ::lseek(fd, offset, whence) < 0)
        return tq::fail_with(116, 1058, {file_name ? file_name : ""});
    return 0;
}

}  // extern "C"
