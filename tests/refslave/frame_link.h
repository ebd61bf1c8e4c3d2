// The slave side's TCP sockets: the listener on (address, 36897), accepted connections, and
// whole 512-byte frames read and written over them (TCP keeps no message boundaries).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "refslave/frame.h"
#include "refslave/unique_fd.h"

namespace tqtest::refslave {

// Bound with SO_REUSEADDR (a restart must not wait for TIME_WAIT); throws std::system_error.
UniqueFd OpenListener(const std::string &ipv4, std::uint16_t port);
// A non-blocking connection with TCP_NODELAY; an invalid fd when nothing was pending.
UniqueFd AcceptConnection(int listener);

// Collects one frame from a non-blocking connection across partial reads.
class FrameReader {
  public:
    enum class Result { kFrame, kPending, kClosed };
    Result Read(int fd, Frame &frame);
    void Reset() { have_ = 0; }

  private:
    Frame buffer_{};
    std::size_t have_ = 0;
};

// Writes all bytes, waiting for room as needed; false when the peer is gone or `abort` was
// set meanwhile (checked at least every 50 ms).
bool WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::atomic<bool> &abort);

}  // namespace tqtest::refslave
