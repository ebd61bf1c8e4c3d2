// The control connection: greeting, request and answer, and waiting for the desktop's end.
#include "platform/win/tools/control_link.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace w32::ctl {
namespace {

using Clock = std::chrono::steady_clock;

// Waits until the socket has something to read or the deadline passes.
bool readable_before(int fd, Clock::time_point deadline) {
    // Recomputes the time left on each pass, so a poll interrupted by a signal never waits past
    // the deadline. poll also reports a hung-up socket as ready, which lets the caller's read see
    // the close.
    for (;;) {
        // The time left is truncated to whole milliseconds: with 0.9 ms left, poll gets 0 and
        // checks only once.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() < 0) return false;
        pollfd p{fd, POLLIN, 0};
        int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

// readlink writes no terminating NUL, so its count sets the length. On failure the path is empty.
std::string executable_path() {
    char path[4096];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? static_cast<size_t>(n) : 0);
}

}  // namespace

const char* status_text(wire::Status status) {
    switch (status) {
    case wire::Status::Ok: return "ok";
    case wire::Status::BadFrame: return "malformed request";
    case wire::Status::NoWindow: return "no such window";
    case wire::Status::NotFound: return "not found";
    case wire::Status::Exists: return "already exists";
    case wire::Status::Refused: return "refused";
    case wire::Status::TargetGone: return "the target ended";
    case wire::Status::TimedOut: return "timed out";
    case wire::Status::Unknown: return "request not known to this desktop";
    case wire::Status::Quota: return "a quota is used up";
    }
    // Reached for a value outside the named statuses.
    return "unknown status";
}

// Returns nothing when the socket cannot be reached or the greeting is not answered with Ok.
std::optional<ControlLink> ControlLink::open(const std::string& socket_path, std::string& error) {
    int fd = wire::connect_desktop(socket_path.c_str());
    if (fd < 0) {
        error = "cannot reach the desktop at " + socket_path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    ControlLink link{wire::UniqueFd(fd)};
    // The greeting carries the control role, the calling thread's id and this program's path, and
    // must be answered within five seconds.
    auto answer = link.call(
        wire::Op::Hello,
        [](wire::Writer& w) {
            w.u32(static_cast<uint32_t>(wire::Role::Control))
                .i32(static_cast<int32_t>(::syscall(SYS_gettid)))
                .str(executable_path());
        },
        std::chrono::seconds(5), error);
    if (!answer) return std::nullopt;
    if (answer->status != wire::Status::Ok) {
        error = std::string("the desktop refused the connection: ") + status_text(answer->status);
        return std::nullopt;
    }
    return link;
}

std::optional<Answer> ControlLink::exchange(wire::Writer& request, std::chrono::milliseconds limit,
                                            std::string& error) {
    // call() wrote next_seq_ into the header before this increment, so seq is the number the reply
    // must carry.
    const uint32_t seq = next_seq_++;
    if (wire::send_frame(socket_.get(), request.finish(), {}, false) != wire::IoResult::Done) {
        error = "the desktop closed the connection";
        return std::nullopt;
    }
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (!readable_before(socket_.get(), deadline)) {
            error = "the desktop did not answer in time";
            return std::nullopt;
        }
        // Descriptors that come with a frame (the greeting's) close with the datagram.
        wire::Datagram frame;
        auto result = wire::receive_frame(socket_.get(), frame, false);
        if (result == wire::IoResult::Closed) {
            error = "the desktop closed the connection";
            return std::nullopt;
        }
        if (result != wire::IoResult::Done) {
            error = std::string("the connection to the desktop failed: ") + std::strerror(errno);
            return std::nullopt;
        }
        wire::Header header;
        // Frames that do not parse, or that answer another request such as one that timed out
        // earlier, are dropped. The same deadline still bounds the wait.
        if (!wire::parse_header(frame.bytes, header)) continue;
        if (header.op != static_cast<uint16_t>(wire::Op::Reply) || header.reply_to != seq)
            continue;
        wire::Reader reader(std::span<const uint8_t>(frame.bytes).subspan(wire::kHeaderSize));
        Answer answer;
        // The status is the first u32 after the header; the payload is everything after those four
        // bytes.
        answer.status = static_cast<wire::Status>(reader.u32());
        if (!reader.ok()) {
            error = "the desktop sent a malformed answer";
            return std::nullopt;
        }
        answer.payload.assign(frame.bytes.begin() + wire::kHeaderSize + 4, frame.bytes.end());
        answer.fds = std::move(frame.fds);
        return answer;
    }
}

// Returns true once a read yields anything but a frame, a close or an error alike, and false when
// the deadline passes first.
bool ControlLink::wait_closed(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (!readable_before(socket_.get(), deadline)) return false;
        wire::Datagram frame;
        // Frames that still arrive are of no interest; the end of the stream is.
        if (wire::receive_frame(socket_.get(), frame, false) != wire::IoResult::Done) return true;
    }
}

}  // namespace w32::ctl
