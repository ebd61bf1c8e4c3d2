// The master's SPX calls over TCP against a real listener on loopback: whole frames, failing
// establishes, lost connections and the interrupt the Ctrl+C shutdown relies on.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <future>
#include <span>
#include <vector>

#include "net_loopback.h"
#include "platform/net/socket_setup.h"
#include "platform/net/spx_listener.h"
#include "platform/net/unique_fd.h"
#include "support/child_process.h"

namespace {

using namespace tq::net;
using nettest::Master;
using nettest::numbered_frame;

constexpr std::uint32_t kRefused = kStatusErrnoBase | ECONNREFUSED;

// Listener plus the connection it accepted from `master`.
struct Agent {
    SpxListener listener;
    SpxConnection connection;

    explicit Agent(Ipv4Address address) { EXPECT_TRUE(listener.listen(address).ok()); }
    void accept_master() { ASSERT_TRUE(listener.accept(connection, 10000).ok()); }
};

TEST(SpxFrames, TravelWholeBothWays) {
    const auto address = Ipv4Address::from_octets(127, 21, 1, 1);
    Agent agent(address);
    Master master;
    ASSERT_EQ(master.connect(address), 0u);
    agent.accept_master();

    for (std::uint8_t round = 0; round < 3; ++round) {
        Frame request = numbered_frame(round);
        ASSERT_EQ(master.send(request), 0u);
        Frame received{};
        ASSERT_TRUE(agent.connection.receive_frame(received, 10000).ok());
        EXPECT_EQ(received, request);

        Frame reply = numbered_frame(static_cast<std::uint8_t>(100 + round));
        ASSERT_TRUE(agent.connection.send_frame(reply).ok());
        Frame answer{};
        ASSERT_EQ(master.receive(answer), 0u);
        EXPECT_EQ(answer, reply);
    }
}

TEST(SpxFrames, ReceiveWaitsForTheWholeFrame) {
    const auto address = Ipv4Address::from_octets(127, 21, 1, 2);
    Agent agent(address);
    Master master;
    ASSERT_EQ(master.connect(address), 0u);
    agent.accept_master();

    Frame sent = numbered_frame(9);
    Frame received{};
    ASSERT_EQ(SpxReceiveMessage(master.block(), {received.data(), received.size()}), 0u);
    ASSERT_EQ(::send(agent.connection.fd(), sent.data(), 200, MSG_NOSIGNAL), 200);
    // 200 bytes cannot complete a 512-byte frame, however long the wait.
    EXPECT_GT(SpxCheckRequestComplete(master.block(), 20), 0);
    ASSERT_EQ(::send(agent.connection.fd(), sent.data() + 200, 312, MSG_NOSIGNAL), 312);
    while (SpxCheckRequestComplete(master.block(), -1) > 0) {
    }
    EXPECT_EQ(SpxRequestStatus(master.block()), 0u);
    EXPECT_EQ(received, sent);
}

// A reply of several frames written at once: the master reads what arrived in one go and must
// still hand it out frame by frame, in order, the last one only once it is whole.
TEST(SpxFrames, FramesWrittenTogetherAreReceivedOneByOneInOrder) {
    const auto address = Ipv4Address::from_octets(127, 21, 1, 21);
    Agent agent(address);
    Master master;
    ASSERT_EQ(master.connect(address), 0u);
    agent.accept_master();

    constexpr std::size_t kFrames = 40;  // more than one read takes at a time
    std::vector<std::uint8_t> stream;
    for (std::size_t i = 0; i < kFrames; ++i) {
        Frame frame = numbered_frame(static_cast<std::uint8_t>(i));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    const std::size_t held_back = 100;  // the last frame's tail comes later
    ASSERT_TRUE(agent.connection
                    .send_frames(std::span(stream).first(stream.size() - kFrameSize))
                    .ok());
    ASSERT_EQ(::send(agent.connection.fd(), stream.data() + stream.size() - kFrameSize,
                     kFrameSize - held_back, MSG_NOSIGNAL),
              static_cast<ssize_t>(kFrameSize - held_back));

    for (std::size_t i = 0; i + 1 < kFrames; ++i) {
        Frame received{};
        ASSERT_EQ(master.receive(received), 0u);
        EXPECT_EQ(received, numbered_frame(static_cast<std::uint8_t>(i))) << "frame " << i;
    }
    Frame last{};
    ASSERT_EQ(SpxReceiveMessage(master.block(), {last.data(), last.size()}), 0u);
    EXPECT_GT(SpxCheckRequestComplete(master.block(), 20), 0);
    ASSERT_EQ(::send(agent.connection.fd(), stream.data() + stream.size() - held_back, held_back,
                     MSG_NOSIGNAL),
              static_cast<ssize_t>(held_back));
    while (SpxCheckRequestComplete(master.block(), -1) > 0) {
    }
    EXPECT_EQ(SpxRequestStatus(master.block()), 0u);
    EXPECT_EQ(last, numbered_frame(static_cast<std::uint8_t>(kFrames - 1)));
}

// Frames read ahead on one connection belong to it: the next connection of the same endpoint
// starts with what its own peer sends.
TEST(SpxFrames, ANewConnectionDoesNotSeeWhatTheLastOneLeftUnread) {
    const auto address = Ipv4Address::from_octets(127, 21, 1, 22);
    Agent agent(address);
    Master master;
    ASSERT_EQ(master.connect(address), 0u);
    agent.accept_master();
    std::vector<std::uint8_t> two(2 * kFrameSize, 0xEE);
    ASSERT_TRUE(agent.connection.send_frames(two).ok());
    Frame first{};
    ASSERT_EQ(master.receive(first), 0u);

    ASSERT_EQ(master.connect(address), 0u);
    agent.accept_master();
    Frame fresh = numbered_frame(77);
    ASSERT_TRUE(agent.connection.send_frame(fresh).ok());
    Frame received{};
    ASSERT_EQ(master.receive(received), 0u);
    EXPECT_EQ(received, fresh);
}

// Before its first request a master learns, without waiting, whether the agent has already
// dropped the connection; a reply still to be read is not an end.
TEST(SpxConnection, APeerThatEndedIsSeenWithoutWaiting) {
    const auto address = Ipv4Address::from_octets(127, 21, 1, 23);
    Agent agent(address);
    Master master;
    EXPECT_FALSE(SpxPeerEnded(master.block()));  // no connection yet
    ASSERT_EQ(master.connect(address), 0u);
    agent.accept_master();
    EXPECT_FALSE(SpxPeerEnded(master.block()));
    agent.connection.close();
    EXPECT_TRUE(tqtest::wait_until([&] { return SpxPeerEnded(master.block()); }));

    ASSERT_EQ(master.connect(address), 0u);
    agent.accept_master();
    Frame last = numbered_frame(3);
    ASSERT_TRUE(agent.connection.send_frame(last).ok());
    agent.connection.close();
    Frame received{};
    EXPECT_FALSE(SpxPeerEnded(master.block()));
    ASSERT_EQ(master.receive(received), 0u);
    EXPECT_EQ(received, last);
    EXPECT_TRUE(tqtest::wait_until([&] { return SpxPeerEnded(master.block()); }));
}

TEST(SpxEstablish, FailuresReportAStatusThatIsNotConnectionGone) {
    struct Case {
        const char *what;
        IpxAddress address;
        std::uint32_t status;
    };
    IpxAddress ipx_node = make_ipx_address(0, Ipv4Address::from_octets(127, 21, 1, 3), 0x9021);
    ipx_node[kIpxNodeOffset] = 0x02;  // a real IPX node: 02 00 7F 15 01 03
    const std::vector<Case> cases = {
        {"nobody listens", make_ipx_address(0, Ipv4Address::from_octets(127, 21, 1, 3), 0x9021),
         kRefused},
        {"node not of the 00 00 form", ipx_node, kStatusBadNode},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Master master;
        EXPECT_EQ(master.connect_to(c.address), c.status);
        // The session turns the status into its error number: never one of the library's own.
        EXPECT_TRUE((c.status & 0xFFFF) < 1004 || (c.status & 0xFFFF) > 1149);
    }
}

TEST(SpxEstablish, IsBoundedWhenTheHostNeverAnswers) {
    // A listener whose queue is full drops further connection requests, as a dead host does.
    const auto address = Ipv4Address::from_octets(127, 21, 1, 4);
    UniqueFd full(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in local = socket_address(address, kSlaveSocket);
    ASSERT_EQ(::bind(full.get(), reinterpret_cast<sockaddr *>(&local), sizeof local), 0);
    ASSERT_EQ(::listen(full.get(), 0), 0);
    UniqueFd queued(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::connect(queued.get(), reinterpret_cast<sockaddr *>(&local), sizeof local), 0);

    Master master;
    SpxSetEstablishTimeout(master.block(), 200);
    EXPECT_EQ(master.connect(address), kStatusErrnoBase | ETIMEDOUT);
}

TEST(SpxConnection, LostConnectionIsConnectionGone) {
    enum class Loss { kCloseMidFrame, kReset, kSendAfterClose };
    struct Case {
        const char *what;
        Loss loss;
        std::uint8_t last_octet;
    };
    const std::vector<Case> cases = {
        {"peer closes after half a frame", Loss::kCloseMidFrame, 10},
        {"peer resets", Loss::kReset, 11},
        {"sending to a closed peer (no SIGPIPE)", Loss::kSendAfterClose, 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto address = Ipv4Address::from_octets(127, 21, 1, c.last_octet);
        Agent agent(address);
        Master master;
        ASSERT_EQ(master.connect(address), 0u);
        agent.accept_master();
        Frame frame = numbered_frame(1);

        switch (c.loss) {
            case Loss::kCloseMidFrame:
                ASSERT_EQ(::send(agent.connection.fd(), frame.data(), 256, MSG_NOSIGNAL), 256);
                agent.connection.close();
                EXPECT_EQ(master.receive(frame), kStatusConnectionGone);
                break;
            case Loss::kReset: {
                linger abort_on_close{1, 0};
                setsockopt(agent.connection.fd(), SOL_SOCKET, SO_LINGER, &abort_on_close,
                           sizeof abort_on_close);
                agent.connection.close();
                EXPECT_EQ(master.receive(frame), kStatusConnectionGone);
                break;
            }
            case Loss::kSendAfterClose: {
                agent.connection.close();
                // The first frames may still be taken by the kernel; the reset ends it soon.
                std::uint32_t status = 0;
                for (int i = 0; i < 1000 && status == 0; ++i) status = master.send(frame);
                EXPECT_EQ(status, kStatusConnectionGone);
                break;
            }
        }
    }
}

TEST(SpxConnection, InterruptEndsABlockedReceiveAndTheEndpointConnectsAgain) {
    const auto address = Ipv4Address::from_octets(127, 21, 1, 20);
    Agent agent(address);
    Master master;
    ASSERT_EQ(master.connect(address), 0u);
    agent.accept_master();

    Frame frame{};
    ASSERT_EQ(SpxReceiveMessage(master.block(), {frame.data(), frame.size()}), 0u);
    auto blocked = std::async(std::launch::async, [&] {
        while (SpxCheckRequestComplete(master.block(), -1) > 0) {
        }
        return SpxRequestStatus(master.block());
    });
    SpxInterrupt(master.block());
    ASSERT_EQ(blocked.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(blocked.get(), kStatusConnectionGone);

    // The interrupt ended that connection only: the same endpoint serves the next one.
    Frame ignored{};
    EXPECT_EQ(agent.connection.receive_frame(ignored, 10000).status, NetStatus::kDisconnected);
    ASSERT_EQ(master.connect(address), 0u);
    agent.accept_master();
    Frame request = numbered_frame(5);
    ASSERT_EQ(master.send(request), 0u);
    Frame received{};
    ASSERT_TRUE(agent.connection.receive_frame(received, 10000).ok());
    EXPECT_EQ(received, request);
}

}  // namespace
