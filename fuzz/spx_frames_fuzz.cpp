// The transport's frame reassembly at both ends: a byte stream written in pieces of any size
// (the fuzzer's choice) must come out of the master's receive requests and the agent's
// receive_frame as exactly the 512-byte frames it holds, in order, none early and none lost.
// Input: a piece length byte, then that many stream bytes, repeated; a length of 0 only polls.
//
// The two connections are made once on loopback and kept: a connection per input would fill
// the machine's ephemeral ports with closed connections. Each input ends on a frame boundary
// (the stream is padded), so the next one starts in step.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/net/ipv4_address.h"
#include "platform/net/socket_setup.h"
#include "platform/net/spx.h"
#include "platform/net/spx_connection.h"
#include "platform/net/unique_fd.h"

namespace {

using namespace tq::net;

constexpr int kDrainWaitMs = 5000;  // only a lost frame makes a drain wait this long

void check(bool condition) {
    if (!condition) std::abort();
}

void write_all(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        check(n > 0);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

struct Link {
    UniqueFd listener;
    SpxControlBlock *master = nullptr;  // the master's endpoint, connected to master_peer
    UniqueFd master_peer;               // written to, as an agent would
    UniqueFd agent_peer;                // written to, as a master would
    SpxConnection agent;                // the agent's end of agent_peer's connection
    Frame master_frame{};
    bool master_receiving = false;

    Link() {
        Ipv4Address loopback = *parse_ipv4("127.0.0.1");
        listener = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in any_port = socket_address(loopback, 0);
        check(::bind(listener.get(), reinterpret_cast<sockaddr *>(&any_port), sizeof any_port) ==
              0);
        check(::listen(listener.get(), 4) == 0);
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        check(::getsockname(listener.get(), reinterpret_cast<sockaddr *>(&bound), &length) == 0);
        std::uint16_t port = ntohs(bound.sin_port);

        // The master connects through its own calls, to node 00 00 127 0 0 1.
        std::uint16_t socket = 0;
        check(SpxAllocateControlBlock(1, 0, &master) == 0);
        check(SpxOpenSocket(master, &socket) == 0 && SpxOpenConnection(master) == 0);
        const std::uint8_t address[12] = {0, 0, 0, 0, 0, 0, 127, 0, 0, 1,
                                          static_cast<std::uint8_t>(port >> 8),
                                          static_cast<std::uint8_t>(port & 0xFF)};
        check(SpxEstablishConnection(master, address) == 0);
        master_peer = UniqueFd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        check(master_peer.valid());
        while (SpxCheckRequestComplete(master, -1) > 0) {
        }
        check(SpxRequestStatus(master) == 0);

        // The agent's end is an accepted connection, as the agent's listener hands it over.
        agent_peer = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in to = socket_address(loopback, port);
        check(::connect(agent_peer.get(), reinterpret_cast<sockaddr *>(&to), sizeof to) == 0);
        UniqueFd accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        check(accepted.valid());
        agent = SpxConnection(std::move(accepted), loopback);
    }
};

Link &link() {
    static Link *the_link = new Link;  // kept for the whole run
    return *the_link;
}

class Checker {
  public:
    explicit Checker(Link &l) : link_(l) {}

    void write(std::span<const std::uint8_t> bytes) {
        stream_.insert(stream_.end(), bytes.begin(), bytes.end());
        write_all(link_.master_peer.get(), bytes);
        write_all(link_.agent_peer.get(), bytes);
    }

    // Takes every frame that is ready at both ends, without waiting.
    void take_ready_frames() {
        while (take_master_frame(0)) {
        }
        while (take_agent_frame(0)) {
        }
    }

    // Pads the stream to a whole frame and waits until both ends have every frame.
    void finish() {
        std::size_t tail = stream_.size() % kFrameSize;
        if (tail != 0) {
            std::vector<std::uint8_t> padding(kFrameSize - tail, 0xA5);
            write(padding);
        }
        std::size_t frames = stream_.size() / kFrameSize;
        while (master_frames_ < frames) check(take_master_frame(kDrainWaitMs));  // else lost
        while (agent_frames_ < frames) check(take_agent_frame(kDrainWaitMs));
        take_ready_frames();  // and nothing beyond them
        check(master_frames_ == frames && agent_frames_ == frames);
    }

  private:
    // One frame through the master's receive request, waiting up to wait_ms; the request
    // stays pending between calls, as the session leaves it.
    bool take_master_frame(int wait_ms) {
        if (!link_.master_receiving) {
            check(SpxReceiveMessage(link_.master, {link_.master_frame.data(), kFrameSize}) == 0);
            link_.master_receiving = true;
        }
        if (SpxCheckRequestComplete(link_.master, wait_ms) > 0) return false;
        check(SpxRequestStatus(link_.master) == 0);
        link_.master_receiving = false;
        check_frame(link_.master_frame, master_frames_++);
        return true;
    }

    bool take_agent_frame(int wait_ms) {
        Frame frame{};
        NetResult result = link_.agent.receive_frame(frame, wait_ms);
        if (result.status == NetStatus::kTimedOut) return false;
        check(result.ok());
        check_frame(frame, agent_frames_++);
        return true;
    }

    // A frame that completes early, late or out of order differs from its place in the stream.
    void check_frame(const Frame &frame, std::size_t index) {
        check((index + 1) * kFrameSize <= stream_.size());
        check(std::memcmp(frame.data(), stream_.data() + index * kFrameSize, kFrameSize) == 0);
    }

    Link &link_;
    std::vector<std::uint8_t> stream_;
    std::size_t master_frames_ = 0;
    std::size_t agent_frames_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    Checker checker(link());
    while (size > 0) {
        std::size_t piece = std::min<std::size_t>(data[0], size - 1);
        checker.write({data + 1, piece});
        data += 1 + piece;
        size -= 1 + piece;
        checker.take_ready_frames();
    }
    checker.finish();
    return 0;
}
