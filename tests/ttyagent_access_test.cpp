// Who reaches the agent's shell: without a password only masters on loopback addresses, unless
// the network is said to be trusted; a master from another host is closed on and named. The
// other host is real: a network namespace of its own, joined to the agent's by a veth pair.
// Also the names and settings the agent refuses before it starts anything.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "agent_harness/agent_under_test.h"
#include "platform/net/socket_setup.h"
#include "platform/net/spx.h"
#include "platform/net/unique_fd.h"
#include "support/child_process.h"

namespace {

using namespace agenttest;
using tq::net::Ipv4Address;
using tq::net::UniqueFd;

const Ipv4Address kAgentHostAddress = Ipv4Address::from_octets(192, 0, 2, 1);
const char *const kRemoteHostAddress = "192.0.2.2";

UniqueFd current_namespace() {
    return UniqueFd(::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
}

std::string ip_program() {
    for (const char *path : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"})
        if (::access(path, X_OK) == 0) return path;
    return "";
}

// Two hosts on this machine: the agent's (192.0.2.1) and another one (192.0.2.2), network
// namespaces joined by a veth pair, both new to this test. The test's thread moves between
// them; a process started or a socket opened keeps the namespace it was made in. Making
// namespaces takes root: `problem` says what is missing, for the skip.
class TwoHosts {
  public:
    TwoHosts() {
        if (::geteuid() != 0) {
            problem_ = "network namespaces need root";
            return;
        }
        ip_ = ip_program();
        if (ip_.empty()) {
            problem_ = "the ip program (iproute2) is not installed";
            return;
        }
        original_ = current_namespace();
        if (!original_ || ::unshare(CLONE_NEWNET) != 0) {
            problem_ = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
            return;
        }
        agent_host_ = current_namespace();
        if (!ip({"link", "set", "lo", "up"}) ||
            !ip({"link", "add", "tqagent0", "type", "veth", "peer", "name", "tqremote0"}) ||
            !ip({"addr", "add", "192.0.2.1/24", "dev", "tqagent0"}) ||
            !ip({"link", "set", "tqagent0", "up"}))
            return;
        if (::unshare(CLONE_NEWNET) != 0) {
            problem_ = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
            return;
        }
        remote_host_ = current_namespace();
        if (!ip({"link", "set", "lo", "up"}) || !enter(agent_host_) ||
            !ip({"link", "set", "tqremote0", "netns",
                 "/proc/" + std::to_string(::getpid()) + "/fd/" +
                     std::to_string(remote_host_.get())}) ||
            !enter(remote_host_) || !ip({"addr", "add", "192.0.2.2/24", "dev", "tqremote0"}) ||
            !ip({"link", "set", "tqremote0", "up"}))
            return;
        enter(agent_host_);
    }
    ~TwoHosts() {
        if (original_) enter(original_);
    }
    TwoHosts(const TwoHosts &) = delete;
    TwoHosts &operator=(const TwoHosts &) = delete;

    const std::string &problem() const { return problem_; }
    bool enter_agent_host() { return enter(agent_host_); }
    bool enter_remote_host() { return enter(remote_host_); }

  private:
    bool enter(const UniqueFd &host) {
        if (::setns(host.get(), CLONE_NEWNET) == 0) return true;
        problem_ = std::string("setns: ") + std::strerror(errno);
        return false;
    }
    bool ip(const std::vector<std::string> &arguments) {
        std::vector<std::string> argv = {ip_};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        tqtest::ChildResult result = tqtest::run_child(argv);
        if (result.exit_status == 0) return true;
        problem_ = "ip";
        for (const std::string &a : arguments) problem_ += " " + a;
        problem_ += ": " + result.err;
        return false;
    }

    std::string ip_;
    UniqueFd original_, agent_host_, remote_host_;
    std::string problem_;
};

// A master on a plain socket from `source` (any when null) to the agent; invalid when the
// connect itself failed.
UniqueFd connect_master(const char *source, Ipv4Address agent) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (source != nullptr) {
        sockaddr_in local = tq::net::socket_address(*tq::net::parse_ipv4(source), 0);
        if (::bind(socket.get(), reinterpret_cast<sockaddr *>(&local), sizeof local) != 0)
            return {};
    }
    sockaddr_in remote = tq::net::socket_address(agent, tq::net::kSlaveSocket);
    if (::connect(socket.get(), reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0)
        return {};
    return socket;
}

// Whether the agent answers one request on the connection (a cleared packet for request 10),
// rather than closing it, within a bound.
bool answered(const UniqueFd &master) {
    std::array<std::uint8_t, 512> frame{};
    frame[1] = 10;
    if (::send(master.get(), frame.data(), frame.size(), MSG_NOSIGNAL) != 512) return false;
    std::size_t received = 0;
    while (received < frame.size()) {
        pollfd readable{master.get(), POLLIN, 0};
        if (::poll(&readable, 1, 15000) != 1) return false;
        ssize_t count = ::recv(master.get(), frame.data() + received, frame.size() - received, 0);
        if (count <= 0) return false;
        received += static_cast<std::size_t>(count);
    }
    return frame[1] == 0;
}

TEST(TerminalAgentAccess, WithoutAPasswordOnlyLoopbackMastersAreServedUnlessTheNetworkIsTrusted) {
    TwoHosts hosts;
    if (!hosts.problem().empty()) GTEST_SKIP() << "no second host: " << hosts.problem();
    struct Case {
        std::vector<std::string> arguments;
        std::vector<EnvironmentChange> environment;
        const char *mode_line;
        bool remote_served;
    };
    const std::vector<Case> cases = {
        {{"/R"}, {}, "TA: No password: serving masters on loopback addresses only\r\n", false},
        {{"/R"},
         {{"TQ_AGENT_TRUSTED_NETWORK", "0"}},
         "TA: No password: serving masters on loopback addresses only\r\n",
         false},
        {{"/R", "/T"},
         {},
         "TA: No password, trusted network: open to masters from any host\r\n",
         true},
        {{"/R"},
         {{"TQ_AGENT_TRUSTED_NETWORK", "1"}},
         "TA: No password, trusted network: open to masters from any host\r\n",
         true},
        {{"/R=secret"},
         {},
         "TA: Password required: masters must give the remote password\r\n",
         true},
    };
    for (const Case &c : cases) {
        std::string trace;
        for (const std::string &a : c.arguments) trace += a + " ";
        for (const EnvironmentChange &e : c.environment) trace += e.name + "=" + e.value.value_or("");
        SCOPED_TRACE(trace);
        ASSERT_TRUE(hosts.enter_agent_host()) << hosts.problem();
        AgentUnderTest agent(kAgentHostAddress, c.arguments, c.environment);
        ASSERT_TRUE(agent.wait_until_serving()) << agent.output();
        EXPECT_TRUE(agent.wait_for_output(c.mode_line)) << agent.output();

        ASSERT_TRUE(hosts.enter_remote_host()) << hosts.problem();
        UniqueFd remote = connect_master(nullptr, kAgentHostAddress);
        ASSERT_TRUE(hosts.enter_agent_host()) << hosts.problem();
        // The connect completes either way: the refusal comes from the agent, not the kernel.
        ASSERT_TRUE(remote) << std::strerror(errno);
        EXPECT_EQ(answered(remote), c.remote_served);
        const std::string refusal = std::string("TA: Refused a master from ") +
                                    kRemoteHostAddress +
                                    ": no password is set, so only masters on loopback addresses "
                                    "are served\r\n";
        if (c.remote_served) {
            EXPECT_EQ(agent.output().find("TA: Refused"), std::string::npos) << agent.output();
        } else {
            EXPECT_TRUE(agent.wait_for_output(refusal)) << agent.output();
        }
        remote.reset();

        // A master on this host's loopback is served all the same, after any refusal.
        ASSERT_TRUE(tqtest::wait_until([&] { return agent_listening(kAgentHostAddress); }));
        UniqueFd local = connect_master("127.0.0.1", kAgentHostAddress);
        ASSERT_TRUE(local) << std::strerror(errno);
        EXPECT_TRUE(answered(local));
        local.reset();

        agent.signal(SIGTERM);
        EXPECT_EQ(agent.wait_exit(), 0);
        EXPECT_EQ(agent.leftovers(), "");
    }
}

// What the directory would refuse or cut, and a trust setting that is neither yes nor no, end
// the agent before it clears the terminal or starts a process.
TEST(TerminalAgentAccess, BadNamesAndSettingsAreRefusedAtStart) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<EnvironmentChange> environment;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"/S=" + std::string(48, 'n'), "/R"},
         {},
         ": The advertised name " + std::string(48, 'N') +
             " is longer than 47 characters: the directory would cut it\r\n"},
        {{"/S=lab\x1b[2J", "/R"},
         {},
         ": The advertised name holds a control character (0x1B, character 4): the directory "
         "would not list it\r\n"},
        {{"ABC", "FIELD\t", "/R"}, {}, "control character (0x09, character 43)"},
        {{"/R"},
         {{"TQ_AGENT_TRUSTED_NETWORK", "yes"}},
         "TQ_AGENT_TRUSTED_NETWORK is neither 0 nor 1: yes\r\n"},
    };
    int host = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);  // the agent's terminal ends its lines with "\r\n"
        AgentUnderTest agent(test_address(5, host++), c.arguments, c.environment);
        ASSERT_TRUE(agent.started());
        EXPECT_EQ(agent.wait_exit(), 1);
        EXPECT_NE(agent.output().find(c.message), std::string::npos) << agent.output();
        EXPECT_EQ(agent.output().find("terminal slave agent"), std::string::npos)
            << agent.output();
        EXPECT_EQ(agent.leftovers(), "");
    }
}

}  // namespace
