// The exported file helpers: a transfer of exactly the count asked for, or a report naming
// the file.
#include <unistd.h>

#include <cstdint>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/exact_transfer.h"

extern "C" {

// Reads exactly `count` bytes from the descriptor's current position. A short or failed read
// reports message 117 with error 1057, naming the file (empty text for a null name), and returns
// that report's result.
short MyRead(int fd, void *buffer, unsigned int count, const char *file_name) {
    tq::LibraryCall call;
    if (!tq::screen::transfer_exactly(
            static_cast<std::uint8_t *>(buffer), count,
            [fd](std::uint8_t *at, std::size_t n, std::size_t) { return ::read(fd, at, n); }))
        return tq::fail_with(117, 1057, {file_name ? file_name : ""});
    return 0;
}

// The same for writing, with message 114 and error 1059.
short MyWrite(int fd, const void *buffer, unsigned int count, const char *file_name) {
    tq::LibraryCall call;
    if (!tq::screen::transfer_exactly(static_cast<const std::uint8_t *>(buffer), count,
                                      [fd](const std::uint8_t *at, std::size_t n, std::size_t) {
                                          return ::write(fd, at, n);
                                      }))
        return tq::fail_with(114, 1059, {file_name ? file_name : ""});
    return 0;
}

short MySeek(int fd, long offset, short origin, const char *file_name) {
    tq::LibraryCall call;
    // Origins 0, 1 and 2 map to SEEK_SET, SEEK_CUR and SEEK_END. Any other origin gets the same
    // message 116 and error 1058 as a failed lseek.
    const int whence = origin == 0   ? SEEK_SET
                       : origin == 1 ? SEEK_CUR
                       : origin == 2 ? SEEK_END
                                     : -1;
    if (whence < 0 || ::lseek(fd, offset, whence) < 0)
        return tq::fail_with(116, 1058, {file_name ? file_name : ""});
    return 0;
}

}  // extern "C"
