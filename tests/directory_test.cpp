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
#include "platform/directory/directory_store.h"
#include "platform/directory/name_pattern.h"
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
    const auto agent_address = Ipv4Address::from_octets(127, 21, 2, 103);
    Advertiser agent(agent_address);
    // 48 characters fill the field with no NUL; the 48th is not part of the name.
    const std::string full_field = std::string(46, 'L') + "XY";
    const std::string stored = full_field.substr(0, 47);
    agent.advertise(daemon_address, full_field);
    ASSERT_TRUE(tqtest::wait_until([&] { return listed(stored); }));

    // The same name from the same host is the same entry, now with the address it names.
    agent.advertise_as(Ipv4Address::from_octets(127, 21, 2, 104), daemon_address, stored + "Z");
    std::uint16_t connection = 1;
    std::uint8_t value[128], more, flags;
    ASSERT_TRUE(tqtest::wait_until([&] {
        return ZVReadPropertyValue(connection, stored.c_str(), kSlaveObjectType, "NET_ADDRESS", 1,
                                   value, &more, &flags) == 0 &&
               value[9] == 104;
    }));
    EXPECT_EQ(scan("*"), std::vector<std::string>{stored});

    daemon.child().send_signal(SIGTERM);
    tqtest::ChildResult result = daemon.child().wait();
    EXPECT_NE(result.out.find("added id 1 type 0222 \"" + stored +
                              "\" at 00000000/00007F150267 (advertised with 48 characters: the "
                              "name is its first 47)"),
              std::string::npos)
        << result.out;
}

// The address a name is first heard from holds it until it withdraws it or it expires:
// another host can neither move it (and have masters connect there and present their
// passwords) nor withdraw it. Every refusal is logged with the number so far.
TEST(DirectoryDaemon, ANameBelongsToTheAddressThatHoldsIt) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 5, 5);
    Daemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    const auto agent_address = Ipv4Address::from_octets(127, 21, 5, 106);
    const auto thief_address = Ipv4Address::from_octets(127, 21, 5, 107);
    Advertiser agent(agent_address);
    Advertiser thief(thief_address);
    // The last byte of the address the directory gives for `name`, 0 when not listed.
    auto listed_at = [](const char *name) -> int {
        std::uint8_t value[128], more, flags;
        if (ZVReadPropertyValue(1, name, kSlaveObjectType, "NET_ADDRESS", 1, value, &more,
                                &flags) != 0)
            return 0;
        return value[9];
    };
    agent.advertise(daemon_address, "OWNED");
    ASSERT_TRUE(tqtest::wait_until([&] { return listed_at("OWNED") == 106; }));

    // Datagrams are handled in order: once a marker is listed, what was sent before it was seen.
    int markers = 0;
    auto after_marker = [&](Advertiser &sender) {
        const std::string marker = numbered("MARKER-", ++markers);
        sender.advertise(daemon_address, marker);
        return tqtest::wait_until([&] { return listed(marker); });
    };
    thief.advertise(daemon_address, "OWNED");  // naming its own address
    ASSERT_TRUE(after_marker(thief));
    EXPECT_EQ(listed_at("OWNED"), 106);
    thief.advertise(daemon_address, "OWNED", tq::net::kSapHopsWithdraw);  // then withdrawing it
    ASSERT_TRUE(after_marker(thief));
    EXPECT_EQ(listed_at("OWNED"), 106);
    // Naming the agent's address changes nothing either.
    thief.advertise_as(agent_address, daemon_address, "OWNED");
    thief.advertise_as(agent_address, daemon_address, "OWNED", tq::net::kSapHopsWithdraw);
    ASSERT_TRUE(after_marker(thief));
    EXPECT_EQ(listed_at("OWNED"), 106);
    agent.advertise_as(Ipv4Address::from_octets(127, 21, 5, 109), daemon_address, "OWNED");
    ASSERT_TRUE(after_marker(agent));
    EXPECT_EQ(listed_at("OWNED"), 109);  // the holder may change the address it gives
    agent.advertise(daemon_address, "OWNED");
    ASSERT_TRUE(after_marker(agent));
    EXPECT_EQ(listed_at("OWNED"), 106);
    EXPECT_EQ(scan("OWNED"), std::vector<std::string>{"OWNED"});

    // Once the holder withdraws it, the name is free for whoever advertises it next.
    agent.advertise(daemon_address, "OWNED", tq::net::kSapHopsWithdraw);
    ASSERT_TRUE(tqtest::wait_until([&] { return listed_at("OWNED") == 0; }));
    thief.advertise(daemon_address, "OWNED");
    ASSERT_TRUE(tqtest::wait_until([&] { return listed_at("OWNED") == 107; }));
    // And once it expires (three one-second periods unheard).
    agent.advertise(daemon_address, "EXPIRING");
    ASSERT_TRUE(tqtest::wait_until([&] { return listed_at("EXPIRING") == 106; }));
    thief.advertise(daemon_address, "EXPIRING");
    EXPECT_TRUE(tqtest::wait_until(
        [&] {
            thief.advertise(daemon_address, "EXPIRING");
            return listed_at("EXPIRING") == 107;
        },
        std::chrono::seconds(20)));

    daemon.child().send_signal(SIGTERM);
    tqtest::ChildResult result = daemon.child().wait();
    const std::string refused = "refused advertisement of type 0222 \"OWNED\" at 00000000/";
    for (const std::string &line :
         {refused + "00007F15056B from 127.21.5.107: the name is held by 127.21.5.106 until it "
                    "withdraws it or it expires (1 name conflict so far)",
          refused + "00007F15056A from 127.21.5.107: the name is held by 127.21.5.106 until it "
                    "withdraws it or it expires (2 name conflicts so far)",
          std::string("ignored withdrawal of type 0222 \"OWNED\" at 00000000/00007F15056B from "
                      "127.21.5.107: the name is held by 127.21.5.106 (1 ignored withdrawal so "
                      "far)"),
          std::string("ignored withdrawal of type 0222 \"OWNED\" at 00000000/00007F15056A from "
                      "127.21.5.107: not sent from the address it names (2 ignored withdrawals "
                      "so far)"),
          std::string("removed (withdrawn) id 1 type 0222 \"OWNED\" at 00000000/00007F15056A"),
          std::string("type 0222 \"OWNED\" at 00000000/00007F15056B\n")}) {
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    }
}

// Names the directory cannot key are refused, each with a log line that shows the name
// harmlessly and counts the refusals.
TEST(DirectoryDaemon, LogsTheNamesItRefuses) {
    const auto daemon_address = Ipv4Address::from_octets(127, 21, 5, 6);
    Daemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    Advertiser agent(Ipv4Address::from_octets(127, 21, 5, 108));
    struct Case {
        std::string name;    // as advertised
        std::string shown;   // in the log line
        const char *reason;
    };
    const std::vector<Case> cases = {
        {"LINE\nBREAK", "LINE\\x0ABREAK", "the name has control characters"},
        {"DEL\x7F", "DEL\\x7F", "the name has control characters"},
        {"\x1B[2J\"Q\"", "\\x1B[2J\\x22Q\\x22", "the name has control characters"},
        {std::string(46, 'C') + "\t", std::string(46, 'C') + "\\x09",
         "the name has control characters"},
        {"", "", "the name is empty"},
    };
    for (const Case &c : cases) agent.advertise(daemon_address, c.name);
    // The 48th character is cut off, so a control character there is no refusal.
    agent.advertise(daemon_address, std::string(47, 'K') + "\n");
    agent.advertise(daemon_address, "REFUSAL-MARKER");
    ASSERT_TRUE(tqtest::wait_until([] { return listed("REFUSAL-MARKER"); }));
    EXPECT_TRUE(listed(std::string(47, 'K')));
    EXPECT_EQ(scan("*").size(), 2u);

    daemon.child().send_signal(SIGTERM);
    tqtest::ChildResult result = daemon.child().wait();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string line = "refused advertisement of type 0222 \"" + cases[i].shown +
                                 "\" at 00000000/00007F15056C from 127.21.5.108: " +
                                 cases[i].reason + " (" + std::to_string(i + 1) +
                                 (i == 0 ? " refused name so far)\n" : " refused names so far)\n");
        EXPECT_NE(result.out.find(line), std::string::npos) << line << "\n" << result.out;
    }
    std::size_t refusals = 0;
    for (std::size_t at = 0; (at = result.out.find("refused advertisement", at)) != std::string::npos;
         ++at)
        ++refusals;
    EXPECT_EQ(refusals, cases.size()) << result.out;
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

// The table's scan goes through its name index for a pattern with a literal beginning: the
// answers must be those of a walk over every entry in id order, whatever the entries' names,
// ids and history.
class DirectoryIndex : public ::testing::Test {
  protected:
    static constexpr auto kAge = std::chrono::seconds(180);
    const Ipv4Address holder_ = Ipv4Address::from_octets(10, 0, 0, 1);
    Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
    DirectoryStore store_{kAge};
    std::int32_t last_id_ = 0;

    void advertise(const std::string &name, std::uint16_t hops = 0,
                   std::uint16_t type = tq::net::kSlaveServiceType) {
        auto event = store_.advertise(type, name, tq::net::make_ipx_address(0, holder_, 1), hops,
                                      holder_, now_);
        if (event && event->change == EntryChange::kAdded) last_id_ = event->entry.id;
    }
    // Every name a scan from the start returns, through the index.
    std::vector<std::string> scan(std::string_view pattern,
                                  std::uint16_t type = tq::net::kSlaveServiceType) const {
        std::vector<std::string> names;
        for (std::int32_t after = -1;
             const DirectoryEntry *entry = store_.next_matching(after, pattern, type);
             after = entry->id) {
            names.push_back(entry->name);
            if (names.size() > 100) break;  // a scan that never ends is a failure, not a hang
        }
        return names;
    }
    // The same, walking every id.
    std::vector<std::string> walk(std::string_view pattern,
                                  std::uint16_t type = tq::net::kSlaveServiceType) const {
        std::vector<std::string> names;
        for (std::int32_t id = 1; id <= last_id_; ++id) {
            const DirectoryEntry *entry = store_.find(id);
            if (entry && (type == kAnyServiceType || entry->service_type == type) &&
                name_matches(pattern, entry->name))
                names.push_back(entry->name);
        }
        return names;
    }
};

TEST_F(DirectoryIndex, ScansGiveTheIdOrderWhateverThePattern) {
    // Added out of name order; some names begin others.
    for (const char *name : {"LAB-B2", "LAB-A1", "LAB", "LAB-B1", "LAB-", "LAC", "LA*B", "LA",
                             "XLAB-B", "LAB-B10", "LAB-B"})
        advertise(name);
    advertise("LAB-OTHER", 0, 0x7777);
    // Many names with the beginning, so that the walk along the ids ends first too.
    for (int i = 0; i < 40; ++i) advertise(numbered("LAB-C", i));
    struct Case {
        const char *pattern;
        std::vector<std::string> names;  // at first; when empty, only compared with the walk
    };
    const std::vector<Case> cases = {
        {"LAB-B1", {"LAB-B1"}},                                   // exact
        {"lab-b1", {"LAB-B1"}},                                   // case
        {"LAB", {"LAB"}},                                         // a beginning of others
        {"LAB-B*", {"LAB-B2", "LAB-B1", "LAB-B10", "LAB-B"}},     // prefix, in id order
        {"LAB-B?", {"LAB-B2", "LAB-B1"}},
        {"LAB-?1", {"LAB-A1", "LAB-B1"}},
        {"LA*", {}},                                              // the walk ends first
        {"LAB-C003?", {}},
        {"*B1", {"LAB-B1"}},                                      // leading wildcard
        {"?AB-B2", {"LAB-B2"}},
        {"*", {}},
        {"LA/*B", {"LA*B"}},                                      // an escaped wildcard
        {"LA/*", {}},
        {"LAB-B1\tX", {}},                                       // a tab matches nothing
        {"", {}},
        {"LAB-Z*", {}},
        {"ZZZ", {}},
        {"LAB-OTHER", {}},                                        // another type
    };
    auto check_all = [&](bool at_first) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.pattern);
            EXPECT_EQ(scan(c.pattern), walk(c.pattern));
            if (at_first && !c.names.empty()) EXPECT_EQ(scan(c.pattern), c.names);
            EXPECT_EQ(scan(c.pattern, kAnyServiceType), walk(c.pattern, kAnyServiceType));
        }
    };
    check_all(true);
    EXPECT_EQ(scan("LAB-O*", kAnyServiceType), std::vector<std::string>{"LAB-OTHER"});
    EXPECT_FALSE(scan("LA*").empty());

    // A refresh keeps the entry's place; a withdrawal and a new advertisement put it last.
    advertise("LAB-B2");
    EXPECT_EQ(scan("LAB-B?"), (std::vector<std::string>{"LAB-B2", "LAB-B1"}));
    advertise("LAB-B2", tq::net::kSapHopsWithdraw);
    EXPECT_EQ(scan("LAB-B?"), (std::vector<std::string>{"LAB-B1"}));
    EXPECT_TRUE(scan("LAB-B2").empty());
    advertise("LAB-B2");
    EXPECT_EQ(scan("LAB-B?"), (std::vector<std::string>{"LAB-B1", "LAB-B2"}));
    EXPECT_EQ(scan("LAB-B2"), std::vector<std::string>{"LAB-B2"});
    check_all(false);

    // Expiry leaves only what was heard since: here the entries heard again below.
    now_ += kAge / 2;
    advertise("LAB-A1");
    advertise("LAB-C0007");
    advertise("LAB-NEW");
    now_ += kAge / 2 + std::chrono::seconds(1);
    store_.expire(now_);
    EXPECT_EQ(scan("LAB-*"), (std::vector<std::string>{"LAB-A1", "LAB-C0007", "LAB-NEW"}));
    EXPECT_EQ(scan("LAB-C0007"), std::vector<std::string>{"LAB-C0007"});
    EXPECT_TRUE(scan("LAB-B1").empty());
    EXPECT_EQ(scan("*1"), std::vector<std::string>{"LAB-A1"});
    check_all(false);
}

// A scan resumed after an id the index finds only some matches beyond.
TEST_F(DirectoryIndex, AScanResumesAfterAnyId) {
    for (int i = 0; i < 30; ++i) advertise(numbered(i % 2 ? "ODD-" : "EVEN-", i));
    for (const char *pattern : {"ODD-*", "EVEN-001?", "ODD-0013", "*-0013"}) {
        SCOPED_TRACE(pattern);
        for (std::int32_t after = -1; after <= last_id_ + 1; ++after) {
            const DirectoryEntry *entry = store_.next_matching(after, pattern, kAnyServiceType);
            std::int32_t expected = 0;
            for (std::int32_t id = std::max(after + 1, 1); id <= last_id_ && !expected; ++id)
                if (name_matches(pattern, store_.find(id)->name)) expected = id;
            EXPECT_EQ(entry ? entry->id : 0, expected) << after;
        }
    }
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
