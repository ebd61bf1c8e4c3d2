// The agent's SAP advertising as the real directory daemon sees it: listed while waiting for
// a master, withdrawn when one connects, kept off after a lock until an unlock, renamed by
// request 21, withdrawn at the end; and failed sends counted until the endpoint is reopened.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "agent_harness/agent_under_test.h"
#include "agent_harness/test_master.h"
#include "platform/directory/zvcal.h"
#include "platform/net/ipx_address.h"
#include "support/directory_daemon.h"

namespace {

using namespace agenttest;
using namespace tq::directory;
using tq::net::Ipv4Address;

std::vector<std::string> listed_names() {
    std::uint16_t connection = 0;
    ZVGetDefaultConnectionID(&connection);
    std::vector<std::string> names;
    std::int32_t object_id = -1;
    char name[48];
    std::uint16_t type;
    std::uint8_t has_properties, flags, security;
    while (ZVScanObject(connection, "*", kSlaveObjectType, &object_id, name, &type, &has_properties,
                        &flags, &security) == 0) {
        names.emplace_back(name, strnlen(name, sizeof name));
        if (names.size() > 100) break;
    }
    return names;
}

bool listed(const std::string &name) {
    auto names = listed_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

int sockets_of(pid_t pid) {
    int sockets = 0;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto &entry : std::filesystem::directory_iterator(fds)) {
        std::error_code error;
        auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.string().rfind("socket:", 0) == 0) ++sockets;
    }
    return sockets;
}

std::vector<EnvironmentChange> advertising_to(Ipv4Address daemon) {
    return {{"TQ_SAP_DESTINATION", tq::net::to_text(daemon)}, {"TQ_SAP_INTERVAL", "0.2"}};
}

TEST(TerminalAgentAdvertising, ListedWhileWaitingWithdrawnWhileServingAndAfterALock) {
    const Ipv4Address daemon_address = test_address(3, 1);
    tqtest::DirectoryDaemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    const Ipv4Address address = test_address(3, 2);
    AgentUnderTest agent(address, {"/S=adslave", "/R"}, advertising_to(daemon_address));
    ASSERT_TRUE(agent.wait_for_shell());
    ASSERT_TRUE(tqtest::wait_until([] { return listed("ADSLAVE"); }, 15s));

    // The entry carries the sender's address: the agent's node and socket 0x9022.
    std::uint16_t connection = 0;
    ZVGetDefaultConnectionID(&connection);
    std::uint8_t value[128], more, flags;
    ASSERT_EQ(ZVReadPropertyValue(connection, "ADSLAVE", kSlaveObjectType, "NET_ADDRESS", 1, value,
                                  &more, &flags),
              0);
    EXPECT_EQ(tq::net::identifier_text(value), "00000000/00007F190302");
    EXPECT_EQ(value[10], 0x90);
    EXPECT_EQ(value[11], 0x22);
    // The sender holds its own datagram socket only, never the agent's listening one.
    const pid_t sender = agent.process_named("ttyagent-sapout");
    ASSERT_NE(sender, 0);
    EXPECT_EQ(sockets_of(sender), 1);

    {
        TestMaster master(address);
        ASSERT_TRUE(master.connect());
        EXPECT_TRUE(tqtest::wait_until([] { return !listed("ADSLAVE"); }));
        auto locked = master.request(8);
        ASSERT_TRUE(locked);
        EXPECT_EQ((*locked)[1], 0);
    }
    // Listening again, and no sender was started before it.
    ASSERT_TRUE(tqtest::wait_until([&] { return agent_listening(address); }));
    EXPECT_EQ(agent.process_named("ttyagent-sapout"), 0);
    EXPECT_FALSE(listed("ADSLAVE"));

    {
        TestMaster master(address);
        ASSERT_TRUE(master.connect());
        auto unlocked = master.request(9);
        ASSERT_TRUE(unlocked);
        EXPECT_EQ((*unlocked)[1], 0);
    }
    EXPECT_TRUE(tqtest::wait_until([] { return listed("ADSLAVE"); }, 15s));

    // The end withdraws the entry at once (the daemon's ageing would take seconds).
    agent.signal(SIGTERM);
    EXPECT_EQ(agent.wait_exit(), 0);
    EXPECT_FALSE(listed("ADSLAVE"));
    EXPECT_EQ(agent.leftovers(), "");
}

TEST(TerminalAgentAdvertising, ANewNameIsAdvertisedFromTheNextRound) {
    const Ipv4Address daemon_address = test_address(3, 3);
    tqtest::DirectoryDaemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    const Ipv4Address address = test_address(3, 4);
    AgentUnderTest agent(address, {"/S=BEFORE", "/R"}, advertising_to(daemon_address));
    ASSERT_TRUE(tqtest::wait_until([] { return listed("BEFORE"); }, 15s));
    {
        TestMaster master(address);
        ASSERT_TRUE(master.connect());
        std::string name = "renamed slave";
        auto reply = master.request(21, std::vector<std::uint8_t>(name.begin(), name.end()));
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[1], 0);
    }
    EXPECT_TRUE(tqtest::wait_until([] { return listed("RENAMED SLAVE"); }, 15s));
    EXPECT_FALSE(listed("BEFORE"));
    EXPECT_TRUE(agent.wait_for_output("renamed slave [00000000/00007F190304]"));
}

// A master that keeps sending requests, well within the lease, until `until`: the agent has
// no reason to let it go. The pause between requests only spares the processor.
void keep_busy(TestMaster &master, std::chrono::steady_clock::time_point until) {
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_TRUE(master.screen()) << master.last_error();
        std::this_thread::sleep_for(100ms);
    }
}

// The lock's lease counts from the moment the locking master left: not from the agent's
// start, nor from the moment an earlier master left, nor from the lock, each of them more
// than a lease before that moment here.
TEST(TerminalAgentAdvertising, TheLocksLeaseCountsFromTheLockingMastersLeaving) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds lease = 2s;
    const Ipv4Address address = test_address(3, 6);
    AgentUnderTest agent(address, {"/R", "/L=2"});
    ASSERT_TRUE(agent.wait_until_serving()) << agent.output();
    const Clock::time_point serving = Clock::now();
    {
        TestMaster other(address);
        ASSERT_TRUE(other.connect()) << other.last_error();
        keep_busy(other, serving + 2 * lease);
    }
    TestMaster locking(address);
    ASSERT_TRUE(locking.connect()) << locking.last_error();
    auto locked = locking.request(8);
    ASSERT_TRUE(locked) << locking.last_error();
    EXPECT_EQ((*locked)[1], 0);
    keep_busy(locking, Clock::now() + 2 * lease);
    ASSERT_EQ(agent.output().find("lease ended"), std::string::npos) << agent.output();

    const Clock::time_point left = Clock::now();
    locking.disconnect();
    ASSERT_TRUE(agent.wait_for_output("the lock's lease ended, advertising again", 30s))
        << agent.output();
    EXPECT_GE(Clock::now() - left, lease);
    // Advertising again, as after an unlock.
    EXPECT_TRUE(tqtest::wait_until([&] { return agent.process_named("ttyagent-sapout") != 0; }));
}

// The advertisements cannot leave a loopback address for another network: every send fails.
TEST(TerminalAgentAdvertising, FailedSendsAreCountedAndTheEndpointReopened) {
    const Ipv4Address address = test_address(3, 5);
    AgentUnderTest agent(address, {"/R"},
                         {{"TQ_SAP_DESTINATION", "192.0.2.1"}, {"TQ_SAP_INTERVAL", "0.02"}});
    const std::string failed = "SAPOUT: t_sndudata failed\n";
    const std::string limit = "SAPOUT: reached max fail count.  Exiting\n";
    // The shell's prompt may come in between: count the lines rather than match them whole.
    auto count = [](const std::string &text, const std::string &part) {
        int found = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    };
    ASSERT_TRUE(agent.wait_for_output(limit)) << agent.output();
    std::string output = agent.output();
    const std::size_t first_limit = output.find(limit);
    EXPECT_EQ(count(output.substr(0, first_limit), failed), 4) << output;
    // The error text follows, and the next round opens the endpoint again and tries once more.
    EXPECT_TRUE(agent.wait_for_output("SAPOUT: Invalid argument\n"));
    ASSERT_TRUE(tqtest::wait_until(
        [&] { return agent.output().find(failed, first_limit) != std::string::npos; }));
    // Advertising failures never end the agent.
    TestMaster master(address);
    ASSERT_TRUE(master.connect());
    EXPECT_TRUE(master.screen());
}

}  // namespace
