// The agent side of the transport: one master at a time, frames that arrive in pieces,
// disconnects, the SAP advertisement bytes, and the address rules taken from the environment.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "net_loopback.h"
#include "support/scoped_environment.h"
#include "platform/net/ipx_datagram.h"
#include "platform/net/sap.h"
#include "platform/net/socket_setup.h"
#include "platform/net/spx_listener.h"

namespace {

using namespace tq::net;
using nettest::Master;
using nettest::numbered_frame;

// The listener takes the slave port on its own address. Closing it while a connection is served is
// what makes the second master fail at once.
TEST(SpxListener, ServesOneMasterAtATimeAndListensAgain) {
    const auto address = Ipv4Address::from_octets(127, 21, 4, 1);
    SpxListener listener;
    ASSERT_TRUE(listener.listen(address).ok());
    ASSERT_EQ(listener.port(), kSlaveSocket);

    Master first;
    ASSERT_EQ(first.connect(address), 0u);
    SpxConnection connection;
    ASSERT_TRUE(listener.accept(connection, 10000).ok());
    EXPECT_EQ(connection.peer(), kLoopbackAddress);
    listener.close();

    // While the first is served a second master is refused at once, not parked in a backlog.
    Master second;
    // An errno from the connect is reported OR'd into kStatusErrnoBase.
    EXPECT_EQ(second.connect(address), kStatusErrnoBase | ECONNREFUSED);

    // The agent ends the session first, so its side of the old connection lingers in
    // TIME_WAIT on the very address it must listen on again.
    connection.close();
    Frame frame{};
    // The master sees the agent's close as kStatusConnectionGone, not as an error status.
    EXPECT_EQ(first.receive(frame), kStatusConnectionGone);
    // Listening again has to succeed even though the agent's end of the old connection is still in
    // TIME_WAIT on this address.
    ASSERT_TRUE(listener.listen(address).ok());
    // The refused master object can connect again without being rebuilt.
    ASSERT_EQ(second.connect(address), 0u);
    ASSERT_TRUE(listener.accept(connection, 10000).ok());
}

TEST(SpxListener, RefusesAnAddressAnotherAgentHolds) {
    const auto address = Ipv4Address::from_octets(127, 21, 4, 2);
    SpxListener first;
    ASSERT_TRUE(first.listen(address).ok());
    SpxListener second;
    // A second listen on a held address reports kError with EADDRINUSE, and the listener is left
    // not listening.
    NetResult result = second.listen(address);
    EXPECT_EQ(result.status, NetStatus::kError);
    EXPECT_EQ(result.error, EADDRINUSE);
    EXPECT_FALSE(second.is_listening());
}

TEST(SpxListener, AcceptTimesOutWithoutAMaster) {
    SpxListener listener;
    ASSERT_TRUE(listener.listen(Ipv4Address::from_octets(127, 21, 4, 3)).ok());
    SpxConnection connection;
    // A time-out of 0 returns kTimedOut at once and leaves the connection unopened.
    EXPECT_EQ(listener.accept(connection, 0).status, NetStatus::kTimedOut);
    EXPECT_FALSE(connection.is_open());
}

TEST(SpxConnectionAgent, KeepsAPartFrameAcrossATimedOutReceive) {
    const auto address = Ipv4Address::from_octets(127, 21, 4, 4);
    SpxListener listener;
    ASSERT_TRUE(listener.listen(address).ok());
    // A raw TCP socket plays the master so the test decides how the 512-byte frame is split: 300
    // bytes now, 212 later.
    UniqueFd master(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in remote = socket_address(address, kSlaveSocket);
    ASSERT_EQ(::connect(master.get(), reinterpret_cast<sockaddr *>(&remote), sizeof remote), 0);
    SpxConnection connection;
    ASSERT_TRUE(listener.accept(connection, 10000).ok());

    Frame sent = numbered_frame(3);
    ASSERT_EQ(::send(master.get(), sent.data(), 300, MSG_NOSIGNAL), 300);
    // Waiting until the 300 bytes are readable makes sure the zero-wait receive really reads them
    // rather than finding nothing.
    pollfd readable{connection.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 10000), 1);
    Frame received{};
    EXPECT_FALSE(connection.holds_part_frame());
    // 300 bytes cannot make a frame: the receive gives up, but must keep what it read.
    EXPECT_EQ(connection.receive_frame(received, 0).status, NetStatus::kTimedOut);
    EXPECT_TRUE(connection.holds_part_frame());
    ASSERT_EQ(::send(master.get(), sent.data() + 300, 212, MSG_NOSIGNAL), 212);
    // The last 212 bytes complete the frame. It equals what was sent, and the part-frame state is
    // cleared.
    ASSERT_TRUE(connection.receive_frame(received, 10000).ok());
    EXPECT_EQ(received, sent);
    EXPECT_FALSE(connection.holds_part_frame());
}

TEST(SpxConnectionAgent, NoticesTheMasterGoing) {
    enum class Going { kTerminate, kReset };
    struct Case {
        const char *what;
        Going going;
        std::uint8_t last_octet;
    };
    // Each case has its own last octet so the two listeners never share an address.
    const std::vector<Case> cases = {
        {"master terminates", Going::kTerminate, 10},
        {"master resets", Going::kReset, 11},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto address = Ipv4Address::from_octets(127, 21, 4, c.last_octet);
        SpxListener listener;
        ASSERT_TRUE(listener.listen(address).ok());
        Master master;
        ASSERT_EQ(master.connect(address), 0u);
        SpxConnection connection;
        ASSERT_TRUE(listener.accept(connection, 10000).ok());

        if (c.going == Going::kReset) {
            // A reply the master never reads turns its close into a reset.
            Frame reply = numbered_frame(1);
            ASSERT_TRUE(connection.send_frame(reply).ok());
        }
        ASSERT_EQ(master.terminate(), 0u);
        Frame frame{};
        // Both a plain close and a reset reach the agent as kDisconnected.
        EXPECT_EQ(connection.receive_frame(frame, 10000).status, NetStatus::kDisconnected);

        // Replying to a master that is gone is the disconnect event, never a SIGPIPE.
        NetResult sent;
        // Up to 1000 sends, because the kernel may accept the first ones before the failure shows;
        // the loop stops at the first result that is not ok.
        for (int i = 0; i < 1000 && sent.ok(); ++i) sent = connection.send_frame(frame);
        EXPECT_EQ(sent.status, NetStatus::kDisconnected);
    }
}

TEST(SapAdvertisement, HasTheSixtySixByteLayout) {
    SapAdvertisement advertisement;
    const std::string long_name(60, 'N');  // longer than the field: cut to 48, no spill
    advertisement.set_name(long_name);
    advertisement.address =
        make_ipx_address(0x01020304, Ipv4Address::from_octets(127, 21, 4, 20), kSapSenderSocket);
    advertisement.hops = kSapHopsWithdraw;
    SapDatagram bytes = build_sap_datagram(advertisement);

    const std::vector<std::pair<std::size_t, std::uint8_t>> expected = {
        {0, 0x00},  {1, 0x02},  {2, 0x02},  {3, 0x22},  {4, 'N'},   {51, 'N'},
        {52, 0x01}, {55, 0x04}, {56, 0x00}, {57, 0x00}, {58, 127},  {59, 21},
        {60, 4},    {61, 20},   {62, 0x90}, {63, 0x22}, {64, 0x00}, {65, 16},
    };
    for (auto [offset, value] : expected) EXPECT_EQ(bytes[offset], value) << "offset " << offset;

    auto parsed = parse_sap_datagram(bytes);
    ASSERT_TRUE(parsed);
    // The cut to 48 bytes survives the round trip.
    EXPECT_EQ(parsed->name_text(), std::string(48, 'N'));
    EXPECT_EQ(parsed->address, advertisement.address);
    EXPECT_EQ(parsed->hops, 16);
}

TEST(SapAdvertisement, ParseRefusesWhatIsNotAnAdvertisement) {
    SapDatagram valid = build_sap_datagram(SapAdvertisement{});
    // Parsing takes exactly 66 bytes with the response value in byte 1: 65 bytes, 67 bytes and
    // byte 1 set to 1 are all refused.
    std::vector<std::uint8_t> shorter(valid.begin(), valid.end() - 1);
    std::vector<std::uint8_t> longer(valid.begin(), valid.end());
    longer.push_back(0);
    SapDatagram query = valid;
    query[1] = 1;  // a request, not a response
    EXPECT_FALSE(parse_sap_datagram(shorter));
    EXPECT_FALSE(parse_sap_datagram(longer));
    EXPECT_FALSE(parse_sap_datagram(query));
    EXPECT_TRUE(parse_sap_datagram(valid));
}

TEST(IpxAddresses, IdentifierTextAndNodes) {
    IpxAddress address = make_ipx_address(0, kLoopbackAddress, kSlaveSocket);
    // The text is 8 hex digits of network, '/', and 12 of node. An IPv4 node is two zero bytes
    // then the four octets, and parsing also takes lower-case hex.
    EXPECT_EQ(identifier_text(address.data()), "00000000/00007F000001");
    EXPECT_EQ(parse_identifier("00000000/00007f000001", kSlaveSocket), address);
    EXPECT_EQ(ipv4_from_node(address.data() + kIpxNodeOffset), kLoopbackAddress);

    // Refused in turn: a 7-digit network, a wrong separator, a non-hex digit, a 13-digit node, and
    // empty text.
    for (const char *bad : {"0000000/00007F000001", "00000000-00007F000001",
                            "00000000/00007F00000G", "00000000/00007F0000011", ""})
        EXPECT_FALSE(parse_identifier(bad, kSlaveSocket)) << bad;
    // A node whose first two bytes are not zero has no IPv4 address.
    const std::uint8_t ipx_node[6] = {0x02, 0x60, 0x8C, 0x01, 0x02, 0x03};
    EXPECT_FALSE(ipv4_from_node(ipx_node));
}

TEST(LocalAddress, RulesFromTheEnvironment) {
    struct Case {
        const char *ipx_address;
        const char *sap_destination;
        std::optional<Ipv4Address> own;
        std::optional<Ipv4Address> destination;
    };
    const auto agent = Ipv4Address::from_octets(127, 21, 4, 30);
    const auto daemon = Ipv4Address::from_octets(127, 21, 4, 31);
    const auto lan = Ipv4Address::from_octets(10, 1, 2, 3);
    // A loopback own address broadcasts on loopback, others on the limited broadcast, and
    // TQ_SAP_DESTINATION overrides both. A malformed own address gives nothing, and a destination
    // that is not a dotted address gives no destination while the own address still resolves.
    const std::vector<Case> cases = {
        {"127.21.4.30", nullptr, agent, kLoopbackBroadcast},
        {"10.1.2.3", nullptr, lan, kLimitedBroadcast},
        {"127.21.4.30", "127.21.4.31", agent, daemon},
        // No own address: the one the system would send from toward the destination.
        {nullptr, "127.21.4.31", kLoopbackAddress, daemon},
        {"127.21.4", nullptr, std::nullopt, std::nullopt},
        {"127.21.4.30", "daemon", agent, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.ipx_address ? c.ipx_address : "-") + " / " +
                     (c.sap_destination ? c.sap_destination : "-"));
        tqtest::ScopedEnvironment address("TQ_IPX_ADDRESS", c.ipx_address);
        tqtest::ScopedEnvironment destination("TQ_SAP_DESTINATION", c.sap_destination);
        auto own = own_ipv4_address();
        EXPECT_EQ(own, c.own);
        // The destination is checked only when an own address resolved, which the "127.21.4" case
        // never does.
        if (own) {
            EXPECT_EQ(sap_destination(*own), c.destination);
        }
    }

    tqtest::ScopedEnvironment network("TQ_IPX_NETWORK", "0a0B0c0D");
    // The network number is read as hex in either case: "0a0B0c0D" gives 0x0A0B0C0D. Nine
    // characters ending in 'Z' give none.
    EXPECT_EQ(own_network_number(), 0x0A0B0C0Du);
    tqtest::ScopedEnvironment bad_network("TQ_IPX_NETWORK", "12345678Z");
    EXPECT_FALSE(own_network_number());
}

TEST(IpxDatagram, SendsToUnicastAndBroadcastAddresses) {
    IpxDatagramSocket sender;
    // Opened without a port, the sender sends from kSapSenderSocket, as the source port checked
    // below shows.
    ASSERT_TRUE(sender.open(Ipv4Address::from_octets(127, 21, 4, 40)).ok());
    IpxDatagramSocket receiver;
    const auto receiver_address = Ipv4Address::from_octets(127, 21, 4, 41);
    ASSERT_TRUE(receiver.open(receiver_address, kSapSocket).ok());

    SapDatagram datagram = build_sap_datagram(SapAdvertisement{});
    ASSERT_TRUE(sender.send_to(receiver_address, kSapSocket, datagram).ok());
    // The buffer is larger than the 66-byte datagram, so length shows the whole datagram arrived.
    std::array<std::uint8_t, 128> buffer{};
    std::size_t length = 0;
    Ipv4Address source;
    std::uint16_t source_port = 0;
    ASSERT_TRUE(receiver.receive(buffer, length, source, source_port, 10000).ok());
    EXPECT_EQ(length, datagram.size());
    EXPECT_EQ(source, Ipv4Address::from_octets(127, 21, 4, 40));
    EXPECT_EQ(source_port, kSapSenderSocket);

    // Linux refuses broadcasts from a socket without SO_BROADCAST; this one has it. The port
    // is one no directory daemon listens on, so no other test hears it.
    EXPECT_TRUE(sender.send_to(kLoopbackBroadcast, 9, datagram).ok());
}

}  // namespace
