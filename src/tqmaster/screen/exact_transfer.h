// One loop for every transfer that must move exactly the count asked for: it goes on after
// a short transfer and after an interruption, and gives up at an error or the file's end.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace tq::screen {

// `step(bytes, count, done)` moves up to `count` bytes at `bytes`, `done` bytes into the
// transfer, and returns what it moved (as read, write, pread and pwrite do).
template <typename Byte, typename Step>
bool transfer_exactly(Byte *bytes, std::size_t count, Step step) {
    std::size_t done = 0;
    while (done < count) {
        ssize_t n = step(bytes + done, count - done, done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace tq::screen
