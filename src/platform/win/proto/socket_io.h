// Sending and receiving whole frames, with file descriptors attached, on a SOCK_SEQPACKET
// socket; and the owning file-descriptor handle used on both sides.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace w32::wire {

class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) reset(std::exchange(o.fd_, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1);
    explicit operator bool() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

struct Datagram {
    std::vector<uint8_t> bytes;
    std::vector<UniqueFd> fds;
};

enum class IoResult { Done, WouldBlock, Closed, Failed };

// One frame out. With `nonblocking`, a full socket gives WouldBlock and nothing is sent.
IoResult send_frame(int socket, std::span<const uint8_t> frame, std::span<const int> fds,
                    bool nonblocking);
// Room for one incoming frame, allocated once per connection and never cleared: a frame is
// received into it and only its own bytes are copied out.
class ReceiveBuffer {
  public:
    ReceiveBuffer();
    std::span<uint8_t> space() { return {bytes_.get(), kCapacity}; }

  private:
    static constexpr std::size_t kCapacity = 256 * 1024;
    std::unique_ptr<uint8_t[]> bytes_;
};

// One frame in. A datagram longer than a frame may be is consumed and reported as Failed.
IoResult receive_frame(int socket, ReceiveBuffer& room, Datagram& out, bool nonblocking);
// The same with a buffer of its own, for the occasional frame (tools, hand-shakes).
IoResult receive_frame(int socket, Datagram& out, bool nonblocking);
// Lets `socket` send a whole frame of the largest size at once.
void size_send_buffer(int socket);

// A connected client socket to the desktop at `path`; -1 with errno on failure.
int connect_desktop(const char* path);

}  // namespace w32::wire
