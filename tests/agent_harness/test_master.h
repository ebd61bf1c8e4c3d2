// A master for the agent tests, on the transport's own master calls: connect (retrying while
// the agent is not listening yet), send requests with the session's sequence, and receive
// replies within a bound, so a silent agent fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent_harness/keyboard_file.h"
#include "agent_harness/screen_decoder.h"
#include "platform/net/ipv4_address.h"
#include "platform/net/spx.h"

namespace agenttest {

using namespace std::chrono_literals;

class TestMaster {
  public:
    explicit TestMaster(tq::net::Ipv4Address agent);
    ~TestMaster();
    TestMaster(const TestMaster &) = delete;
    TestMaster &operator=(const TestMaster &) = delete;

    // One attempt; the transport's status (0: connected).
    std::uint32_t try_connect();
    // Attempts until one succeeds or `limit` passes.
    bool connect(std::chrono::milliseconds limit = 15s);
    void disconnect();

    // Sends `request` with the next sequence in byte 0.
    bool send(Packet request);
    // The next reply packet.
    std::optional<Packet> receive(std::chrono::milliseconds limit = 10s);
    // Whether the agent closed the connection (the next receive says so within `limit`).
    bool closed_by_agent(std::chrono::milliseconds limit = 10s);

    // A request with `code` and `payload` from byte 2; its one reply.
    std::optional<Packet> request(std::uint8_t code, const std::vector<std::uint8_t> &payload = {});
    // Request 3 with `password` (without one: `password` of this master), and the screen it
    // brings; nullopt when no screen came. A refused password gives the header alone
    // (password_refused set, no text).
    std::optional<DecodedScreen> screen();
    std::optional<DecodedScreen> screen(std::string_view password);
    // Request 2 (or 4) typing `text`; the reply.
    std::optional<Packet> type(std::string_view text, std::uint8_t code = 2);
    // Fetches screens until `ready` holds for one, within `limit`.
    template <typename Ready>
    std::optional<DecodedScreen> wait_for_screen(Ready ready,
                                                 std::chrono::milliseconds limit = 15s);

    const std::string &last_error() const { return error_; }
    std::string password;  // sent with every screen request that names none
    std::uint8_t next_sequence() const { return sequence_; }

  private:
    std::uint32_t complete(std::uint32_t started, std::chrono::milliseconds limit);

    tq::net::Ipv4Address agent_;
    tq::net::SpxControlBlock *block_ = nullptr;
    std::uint8_t sequence_ = 0;
    KeyboardFile keyboard_;
    std::string error_;
};

template <typename Ready>
std::optional<DecodedScreen> TestMaster::wait_for_screen(Ready ready,
                                                         std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::optional<DecodedScreen> last;
    do {
        last = screen();
        if (!last) return std::nullopt;
        if (ready(*last)) return last;
    } while (std::chrono::steady_clock::now() < deadline);
    error_ = "screen never got ready:\n" + last->dump();
    return std::nullopt;
}

}  // namespace agenttest
