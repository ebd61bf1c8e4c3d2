// w32ctl's connection to a desktop: a control client that sends one request at a time and
// waits, bounded, for the answer with the same sequence number.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/proto/socket_io.h"
#include "platform/win/proto/wire.h"

namespace w32::ctl {

struct Answer {
    wire::Status status = wire::Status::Ok;
    std::vector<uint8_t> payload;  // what follows the status field
    std::vector<wire::UniqueFd> fds;  // descriptors that came with the answer
    wire::Reader reader() const { return wire::Reader(std::span<const uint8_t>(payload)); }
};

class ControlLink {
  public:
    // Connects and greets the desktop; nothing, with `error` set, when that fails.
    static std::optional<ControlLink> open(const std::string& socket_path, std::string& error);

    // Sends the request built by `build` (given the frame's sequence number) and waits up to
    // `limit` for its answer; nothing, with `error` set, when the desktop goes or is silent.
    template <typename Build>
    std::optional<Answer> call(wire::Op op, Build build, std::chrono::milliseconds limit,
                               std::string& error) {
        wire::Writer request(op, next_seq_);
        build(request);
        return exchange(request, limit, error);
    }
    std::optional<Answer> call(wire::Op op, std::chrono::milliseconds limit, std::string& error) {
        return call(op, [](wire::Writer&) {}, limit, error);
    }

    // Waits up to `limit` for the desktop to close the connection (it does when it ends).
    bool wait_closed(std::chrono::milliseconds limit);

  private:
    explicit ControlLink(wire::UniqueFd socket) : socket_(std::move(socket)) {}
    std::optional<Answer> exchange(wire::Writer& request, std::chrono::milliseconds limit,
                                   std::string& error);
    wire::UniqueFd socket_;
    uint32_t next_seq_ = 1;
};

// A status as a person reads it.
const char* status_text(wire::Status status);

}  // namespace w32::ctl
