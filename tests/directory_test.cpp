// The directory daemon tqdird, run as a child on its own loopback address, fed crafted SAP
// datagrams from another address and queried through the client calls the master uses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/directory/directory_client.h"
#include "platform/directory/log_writer.h"
#include "platform/directory/zvcal.h"
#include "platform/net/ipx_datagram.h"
#include "platform/net/sap.h"
#include "platform/net/socket_setup.h"
#include "platform/net/unique_fd.h"
#include "support/child_process.h"
#include "support/directory_daemon.h"

namespace {

using namespace tq::directory;
using tq::net::Ipv4Address;

constexpr std::uint16_t kOtherType = 0x7777;  // a service type no other test scans for

std::string daemon_path() { return tqtest::DirectoryDaemon::program(); }

using Daemon = tqtest::DirectoryDaemon;

// Sends advertisements from its own address, as an agent's SAP sender does.
class Advertiser {
  public:
    explicit Advertiser(Ipv4Address own) : own_(own) { EXPECT_TRUE(socket_.open(own, 0).ok()); }

    void advertise(Ipv4Address destination, const std::string &name, std::uint16_t hops = 0,
                   std::uint16_t type = tq::net::kSlaveServiceType) {
        advertise_as(own_, destination, name, hops, type);
    }
    // An advertisement that names `named` as the service's address, whoever sends it.
    void advertise_as(Ipv4Address named, Ipv4Address destination, const std::string &name,
                      std::uint16_t hops = 0, std::uint16_t type = tq::net::kSlaveServiceType) {
        tq::net::SapAdvertisement advertisement;
        advertisement.service_type = type;
        advertisement.set_name(name);
        advertisement.address = tq::net::make_ipx_address(0, named, tq::net::kSapSenderSocket);
        advertisement.hops = hops;
        send_raw(destination, build_sap_datagram(advertisement));
    }
    void send_raw(Ipv4Address destination, std::span<const std::uint8_t> bytes) {
        EXPECT_TRUE(socket_.send_to(destination, kDirectoryPort, bytes).ok());
    }

  private:
    Ipv4Address own_;
    tq::net::IpxDatagramSocket socket_;
};

// Every name a full scan returns for `pattern` and `object_type`.
std::vector<std::string> scan(const char *pattern, std::uint16_t object_type = kSlaveObjectType) {
    std::uint16_t connection = 0;
    EXPECT_EQ(ZVGetDefaultConnectionID(&connection), 0);
    std::vector<std::string> names;
    std::int32_t object_id = -1;
    char name[48];
    std::uint16_t type;
    std::uint8_t has_properties, flags, security;
    while (ZVScanObject(connection, pattern, object_type, &object_id, name, &type, &has_properties,
                        &flags, &security) == 0) {
        names.emplace_back(name);
        if (names.size() > 100) break;  // a scan that never ends is a failure, not a hang
    }
    return names;
}

std::string numbered(const char *prefix, int number) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%04d", prefix, number);
    return text;
}

bool listed(const std::string &name, std::uint16_t object_type = kSlaveObjectType) {
    auto names = scan(name.c_str(), object_type);
    return names.size() == 1 && names[0] == name;
}

TEST(DirectoryDaemon, ScansByPatternAndType) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 2, 1);
    Daemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    Advertiser agent(Ipv4Address::from_octets(127, 21, 2, 101));
    agent.advertise(daemon_address, "ALPHA_ONE");
    agent.advertise(daemon_address, "alpha_two");  // kept upper-case
    agent.advertise(daemon_address, "BETA");
    agent.advertise(daemon_address, "ALPHA_OTHER", 0, kOtherType);
    ASSERT_TRUE(tqtest::wait_until([] { return scan("*", kAnyObjectType).size() == 4; }));

    struct Case {
        const char *pattern;
        std::uint16_t object_type;
        std::vector<std::string> names;  // in the order they were added
    };
    const std::vector<Case> cases = {
        {"*", kSlaveObjectType, {"ALPHA_ONE", "ALPHA_TWO", "BETA"}},
        {"alpha*", kSlaveObjectType, {"ALPHA_ONE", "ALPHA_TWO"}},
        {"ALPHA_?WO", kSlaveObjectType, {"ALPHA_TWO"}},
        {"?ETA", kSlaveObjectType, {"BETA"}},
        {"*_O*E", kSlaveObjectType, {"ALPHA_ONE"}},
        {"ALPHA", kSlaveObjectType, {}},
        {"GAMMA*", kSlaveObjectType, {}},
        {"ALPHA*", kAnyObjectType, {"ALPHA_ONE", "ALPHA_TWO", "ALPHA_OTHER"}},
        {"*", static_cast<std::uint16_t>((kOtherType >> 8) | (kOtherType << 8)), {"ALPHA_OTHER"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(scan(c.pattern, c.object_type), c.names);
    }
}

TEST(DirectoryDaemon, AnswersTheAddressPropertyAndNamesById) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 2, 2);
    Daemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    const auto agent_address = Ipv4Address::from_octets(127, 21, 2, 102);
    Advertiser agent(agent_address);
    agent.advertise(daemon_address, "SLAVE_P");
    ASSERT_TRUE(tqtest::wait_until([] { return listed("SLAVE_P"); }));

    std::uint16_t connection = 0;
    ASSERT_EQ(ZVGetDefaultConnectionID(&connection), 0);
    std::int32_t sequence = -1;
    char property[16];
    std::uint8_t flags, security, has_value, more;
    ASSERT_EQ(ZVScanProperty(connection, "slave_p", kSlaveObjectType, "NET_ADDRESS", &sequence,
                             property, &flags, &security, &has_value, &more),
              0);
    EXPECT_STREQ(property, "NET_ADDRESS");
    EXPECT_EQ(has_value, 1);
    EXPECT_EQ(more, 0);
    // One property only: the scan goes no further.
    EXPECT_NE(ZVScanProperty(connection, "SLAVE_P", kSlaveObjectType, "NET_ADDRESS", &sequence,
                             property, &flags, &security, &has_value, &more),
              0);

    std::uint8_t value[128];
    std::memset(value, 0xEE, sizeof value);
    ASSERT_EQ(ZVReadPropertyValue(connection, "SLAVE_P", kSlaveObjectType, "NET_ADDRESS", 1, value,
                                  &more, &flags),
              0);
    auto expected = tq::net::make_ipx_address(0, agent_address, tq::net::kSapSenderSocket);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), value));
    EXPECT_TRUE(std::all_of(value + 12, value + 128, [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ(tq::net::identifier_text(value), "00000000/00007F150266");

    EXPECT_NE(ZVReadPropertyValue(connection, "SLAVE_P", kSlaveObjectType, "NET_ADDRESS", 2, value,
                                  &more, &flags),
              0);
    EXPECT_NE(ZVReadPropertyValue(connection, "NOBODY", kSlaveObjectType, "NET_ADDRESS", 1, value,
                                  &more, &flags),
              0);
    EXPECT_NE(ZVScanProperty(connection, "SLAVE_P", kSlaveObjectType, "PASSWORD", nullptr, property,
                             &flags, &security, &has_value, &more),
              0);

    std::int32_t object_id = -1;
    char name[48];
    std::uint16_t type;
    std::uint8_t has_properties, object_flags;
    ASSERT_EQ(ZVScanObject(connection, "SLAVE_P", kSlaveObjectType, &object_id, name, &type,
                           &has_properties, &object_flags, &security),
              0);
    EXPECT_EQ(type, kSlaveObjectType);
    std::uint32_t returned_id = 0;
    ASSERT_EQ(ZVGetObjectName(connection, static_cast<std::uint32_t>(object_id), name, &type,
                              &returned_id),
              0);
    EXPECT_STREQ(name, "SLAVE_P");
    EXPECT_EQ(returned_id, static_cast<std::uint32_t>(object_id));
}

TEST(DirectoryDaemon, KeysNamesCutTo47AndRefreshesInPlace) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 2, 3);
    Daemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    Advertiser first(Ipv4Address::from_octets(127, 21, 2, 103));
    Advertiser second(Ipv4Address::from_octets(127, 21, 2, 104));
    // 48 characters fill the field with no NUL; the 48th is not part of the name.
    const std::string full_field = std::string(46, 'L') + "XY";
    const std::string stored = full_field.substr(0, 47);
    first.advertise(daemon_address, full_field);
    ASSERT_TRUE(tqtest::wait_until([&] { return listed(stored); }));

    // The same name from another address is the same entry, now at the new address.
    second.advertise(daemon_address, stored + "Z");
    std::uint16_t connection = 1;
    std::uint8_t value[128], more, flags;
    ASSERT_TRUE(tqtest::wait_until([&] {
        return ZVReadPropertyValue(connection, stored.c_str(), kSlaveObjectType, "NET_ADDRESS", 1,
                                   value, &more, &flags) == 0 &&
               value[9] == 104;
    }));
    EXPECT_EQ(scan("*"), std::vector<std::string>{stored});
}

TEST(DirectoryDaemon, WithdrawalAndAgeingRemoveEntries) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 2, 4);
    Daemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    Advertiser agent(Ipv4Address::from_octets(127, 21, 2, 105));
    agent.advertise(daemon_address, "WITHDRAWN");
    agent.advertise(daemon_address, "AGEING");
    ASSERT_TRUE(tqtest::wait_until([] { return scan("*").size() == 2; }));

    agent.advertise(daemon_address, "WITHDRAWN", tq::net::kSapHopsWithdraw);
    ASSERT_TRUE(tqtest::wait_until([] { return !listed("WITHDRAWN"); }));
    // Not heard for three one-second periods.
    EXPECT_TRUE(tqtest::wait_until([] { return !listed("AGEING"); }, std::chrono::seconds(20)));
    EXPECT_TRUE(scan("*").empty());
}

TEST(DirectoryDaemon, IgnoresMalformedDatagrams) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 2, 5);
    Daemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    Advertiser agent(Ipv4Address::from_octets(127, 21, 2, 106));

    tq::net::SapAdvertisement base;
    base.set_name("MALFORMED");
    tq::net::SapDatagram good = build_sap_datagram(base);
    std::vector<std::vector<std::uint8_t>> bad;
    bad.emplace_back(good.begin(), good.end() - 1);  // 65 bytes
    bad.emplace_back(good.begin(), good.end());
    bad.back().push_back(0);  // 67 bytes
    bad.emplace_back(good.begin(), good.end());
    bad.back()[1] = 1;  // a query, not a response
    bad.emplace_back(good.begin(), good.end());
    std::fill(bad.back().begin() + 4, bad.back().begin() + 52, 0);  // empty name
    bad.emplace_back(good.begin(), good.end());
    bad.back()[6] = '\n';  // control character in the name
    auto request = encode_request({});
    bad.emplace_back(request.begin(), request.end());
    bad.back()[0] = 'X';  // request with a wrong mark
    bad.emplace_back(request.begin(), request.end());
    bad.back()[8] = 9;                                     // unknown operation
    bad.emplace_back(request.begin(), request.end() - 1);  // short request
    bad.emplace_back();                                    // empty datagram
    bad.emplace_back(4096, 0xFF);                          // oversized datagram
    for (const auto &datagram : bad) agent.send_raw(daemon_address, datagram);

    base.set_name("WELL_FORMED");
    agent.send_raw(daemon_address, build_sap_datagram(base));
    // Datagrams are handled in order: once the last is in, the others were seen and dropped.
    ASSERT_TRUE(tqtest::wait_until([] { return !scan("*", kAnyObjectType).empty(); }));
    EXPECT_EQ(scan("*", kAnyObjectType), std::vector<std::string>{"WELL_FORMED"});
}

TEST(DirectoryDaemon, HearsBroadcastAdvertisements) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 2, 6);
    Daemon daemon(daemon_address, {});
    ASSERT_TRUE(daemon.ready());
    Advertiser agent(Ipv4Address::from_octets(127, 21, 2, 107));
    // Every daemon on the host hears a broadcast; the type keeps it out of other tests' scans.
    const std::string name = "BROADCAST_" + std::to_string(::getpid());
    agent.advertise(tq::net::kLoopbackBroadcast, name, 0, kOtherType);
    EXPECT_TRUE(tqtest::wait_until([&] { return listed(name, kOtherType); }));
    agent.advertise(tq::net::kLoopbackBroadcast, name, tq::net::kSapHopsWithdraw, kOtherType);
}

TEST(DirectoryDaemon, LogsChangesAndStopsCleanlyOnSignals) {
    for (int stop_signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(stop_signal);
        const auto daemon_address =
            Ipv4Address::from_octets(127, 21, 2, static_cast<std::uint8_t>(10 + stop_signal));
        Daemon daemon(daemon_address);
        ASSERT_TRUE(daemon.ready());
        Advertiser agent(Ipv4Address::from_octets(127, 21, 2, 108));
        agent.advertise(daemon_address, "LOGGED");
        ASSERT_TRUE(tqtest::wait_until([] { return listed("LOGGED"); }));
        agent.advertise(daemon_address, "LOGGED", tq::net::kSapHopsWithdraw);
        ASSERT_TRUE(tqtest::wait_until([] { return !listed("LOGGED"); }));

        daemon.child().send_signal(stop_signal);
        tqtest::ChildResult result = daemon.child().wait();
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_NE(result.out.find("added id 1 type 0222 \"LOGGED\" at 00000000/00007F15026C"),
                  std::string::npos)
            << result.out;
        EXPECT_NE(result.out.find("removed (withdrawn) id 1"), std::string::npos) << result.out;
    }
}

TEST(DirectoryDaemon, KeepsABoundedTableAndSaysOnceWhenItIsFull) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 5, 1);
    Daemon daemon(daemon_address, {"--no-broadcast", "--max-entries", "3"});
    ASSERT_TRUE(daemon.ready());
    Advertiser agent(Ipv4Address::from_octets(127, 21, 5, 101));
    for (int i = 1; i <= 5; ++i) agent.advertise(daemon_address, numbered("FULL-", i));
    agent.advertise(daemon_address, numbered("FULL-", 1));  // a refresh still counts
    agent.advertise(daemon_address, numbered("FULL-", 1), tq::net::kSapHopsWithdraw);
    agent.advertise(daemon_address, numbered("FULL-", 4));  // room again
    ASSERT_TRUE(tqtest::wait_until([] { return listed("FULL-0004"); }));
    EXPECT_EQ(scan("*"), (std::vector<std::string>{"FULL-0002", "FULL-0003", "FULL-0004"}));

    daemon.child().send_signal(SIGTERM);
    tqtest::ChildResult result = daemon.child().wait();
    EXPECT_EQ(result.exit_status, 0);
    const std::string full_line = "table full (3 entries)";
    auto first = result.out.find(full_line);
    EXPECT_NE(first, std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(full_line, first + 1), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("first refused: type 0222 \"FULL-0004\""), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("added id 4 type 0222 \"FULL-0004\""), std::string::npos)
        << result.out;
    EXPECT_EQ(result.out.find("FULL-0005"), std::string::npos) << result.out;
}

TEST(DirectoryDaemon, TakesABurstOfAdvertisementsFromOneHostWhileBusy) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 5, 2);
    Daemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    Advertiser lab(Ipv4Address::from_octets(127, 21, 5, 102));
    // A lab's agents start together while the daemon is not running to read them: the kernel
    // must keep the whole burst until it runs again.
    constexpr int kBurst = 500;
    daemon.child().send_signal(SIGSTOP);
    for (int i = 0; i < kBurst; ++i) lab.advertise(daemon_address, numbered("BURST-", i));
    daemon.child().send_signal(SIGCONT);
    EXPECT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("*") >= kBurst; }));
    EXPECT_EQ(tqtest::listed_slaves("*"), kBurst);
}

TEST(DirectoryDaemon, TakesAWithdrawalOnlyFromTheAddressItNames) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 5, 3);
    Daemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    const auto agent_address = Ipv4Address::from_octets(127, 21, 5, 103);
    const auto other_address = Ipv4Address::from_octets(127, 21, 5, 104);
    Advertiser agent(agent_address);
    Advertiser other(other_address);
    agent.advertise(daemon_address, "VICTIM");
    ASSERT_TRUE(tqtest::wait_until([] { return listed("VICTIM"); }));

    // Another host withdraws it naming the agent's address, then naming its own.
    other.advertise_as(agent_address, daemon_address, "VICTIM", tq::net::kSapHopsWithdraw);
    other.advertise(daemon_address, "VICTIM", tq::net::kSapHopsWithdraw);
    other.advertise(daemon_address, "MARKER");  // handled after the two withdrawals
    ASSERT_TRUE(tqtest::wait_until([] { return listed("MARKER"); }));
    EXPECT_TRUE(listed("VICTIM"));

    agent.advertise(daemon_address, "VICTIM", tq::net::kSapHopsWithdraw);
    EXPECT_TRUE(tqtest::wait_until([] { return !listed("VICTIM"); }));

    daemon.child().send_signal(SIGTERM);
    tqtest::ChildResult result = daemon.child().wait();
    EXPECT_NE(result.out.find("ignored withdrawal of type 0222 \"VICTIM\" at 00000000/00007F150567"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("ignored withdrawal of type 0222 \"VICTIM\" at 00000000/00007F150568"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("removed (withdrawn) id 1 type 0222 \"VICTIM\""), std::string::npos)
        << result.out;
}

TEST(DirectoryDaemon, KeepsAnsweringWhileNobodyReadsItsLog) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 5, 4);
    Daemon daemon(daemon_address);  // its output is read only when it has ended
    ASSERT_TRUE(daemon.ready());
    Advertiser agent(Ipv4Address::from_octets(127, 21, 5, 105));
    // Far more log lines than a pipe holds.
    constexpr int kNames = 1500;
    for (int i = 0; i < kNames; ++i) {
        agent.advertise(daemon_address, numbered("QUIET-", i));
        if (i % 250 == 249) {  // in portions, so that none is lost on the way
            ASSERT_TRUE(tqtest::wait_until([&] { return listed(numbered("QUIET-", i)); })) << i;
        }
    }
    EXPECT_TRUE(listed(numbered("QUIET-", kNames - 1)));
}

TEST(DirectoryLog, DropsWhatABlockedOutputCannotTakeAndSaysHowMuch) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    tq::net::UniqueFd reader(ends[0]), writer(ends[1]);
    // Fill the pipe, then let the log writer block on it.
    const std::string filler(4096, 'f');
    std::size_t filled = 0;
    for (ssize_t n; (n = ::write(writer.get(), filler.data(), filler.size())) > 0;) filled += n;
    ASSERT_EQ(::fcntl(writer.get(), F_SETFL, 0), 0);
    {
        LogWriter log(writer.get(), 64);
        for (int i = 0; i < 100; ++i) log.line(numbered("line ", i));  // returns at once
        // Read the filler and the rest; the writer goes on once there is room.
        std::string out;
        char buffer[4096];
        ASSERT_EQ(::fcntl(reader.get(), F_SETFL, O_NONBLOCK), 0);
        ASSERT_TRUE(tqtest::wait_until([&] {
            for (ssize_t n; (n = ::read(reader.get(), buffer, sizeof buffer)) > 0;) out.append(buffer, n);
            return out.find("log lines dropped") != std::string::npos;
        })) << out.substr(filled);
        out.erase(0, filled);
        EXPECT_EQ(out.substr(0, 10), "line 0000\n");
        EXPECT_NE(out.find("tqdird: "), std::string::npos) << out;
        auto said = std::stoul(out.substr(out.find("tqdird: ") + 8));
        EXPECT_EQ(said + std::count(out.begin(), out.end(), '\n') - 1, 100u) << out;
    }
}

TEST(DirectoryDaemon, ASecondDaemonOnTheSameAddressFails) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 2, 7);
    Daemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    tqtest::ChildResult second =
        tqtest::run_child({daemon_path(), "--listen", tq::net::to_text(daemon_address)});
    EXPECT_EQ(second.exit_status, 1);
    EXPECT_NE(second.err.find("cannot bind"), std::string::npos) << second.err;
}

TEST(DirectoryDaemon, RefusesBadOptions) {
    for (std::vector<std::string> arguments : {std::vector<std::string>{"--expire", "0"},
                                               {"--expire", "ten"},
                                               {"--listen", "host"},
                                               {"--port", "70000"},
                                               {"--bogus"},
                                               {"stray"}}) {
        arguments.insert(arguments.begin(), daemon_path());
        tqtest::ChildResult result = tqtest::run_child(arguments);
        EXPECT_EQ(result.exit_status, 2) << arguments[1];
        EXPECT_NE(result.err.find("Usage:"), std::string::npos);
    }
}

TEST(DirectoryClient, AnUnreachableDaemonIsNoObject) {
    // Nothing at the first address; at the second a socket that takes requests and never
    // answers (a daemon that hangs).
    const auto silent_address = Ipv4Address::from_octets(127, 21, 3, 2);
    tq::net::IpxDatagramSocket silent;
    ASSERT_TRUE(silent.open(silent_address, kDirectoryPort).ok());
    for (const char *directory : {"127.21.3.1", "127.21.3.2", "127.21.3.2:1106"}) {
        SCOPED_TRACE(directory);
        ::setenv("TQ_DIRECTORY", directory, 1);
        std::uint16_t connection = 0;
        ASSERT_EQ(ZVGetDefaultConnectionID(&connection), 0);
        std::int32_t object_id = -1;
        char name[48];
        std::uint16_t type;
        std::uint8_t has_properties, flags, security;
        EXPECT_EQ(ZVScanObject(connection, "*", kSlaveObjectType, &object_id, name, &type,
                               &has_properties, &flags, &security),
                  kNoSuchObject);
        EXPECT_EQ(object_id, -1);
    }
    for (const char *bad : {"localhost", "127.0.0.1:", "127.0.0.1:99999", "127.0.0.1:12x"}) {
        ::setenv("TQ_DIRECTORY", bad, 1);
        std::uint16_t connection = 0;
        EXPECT_NE(ZVGetDefaultConnectionID(&connection), 0) << bad;
    }
}

}  // namespace
