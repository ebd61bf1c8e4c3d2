// The agent's communications process against masters, well-behaved and not: one master at a
// time, lengths beyond the packet, unknown requests, masters that vanish mid-request or
// mid-reply or fall silent, sequences out of step, password rules, keys stored for after the
// disconnect, scan codes. After each the agent serves the next master as before.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "agent_harness/agent_under_test.h"
#include "agent_harness/test_master.h"
#include "platform/net/socket_setup.h"
#include "platform/net/spx.h"
#include "platform/net/unique_fd.h"
#include "support/child_process.h"
#include "ttyagent/host/pty_host.h"

namespace {

using namespace agenttest;
using tq::net::Ipv4Address;
using tq::net::UniqueFd;

// A master on a plain TCP socket, for what the transport's master calls would never send;
// connected once the agent listens again.
UniqueFd raw_master(Ipv4Address address) {
    UniqueFd connected;
    tqtest::wait_until([&] {
        UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in remote = tq::net::socket_address(address, tq::net::kSlaveSocket);
        if (::connect(socket.get(), reinterpret_cast<sockaddr *>(&remote), sizeof remote) != 0)
            return false;
        connected = std::move(socket);
        return true;
    });
    return connected;
}

// Until the agent has taken the connection: it stops listening while it serves a master. A
// master that closes before then could leave the agent's next accept to a dead connection
// while a later master waits behind it in the backlog, to be reset with the listener.
void wait_accepted(Ipv4Address address) {
    ASSERT_TRUE(tqtest::wait_until([&] { return !agent_listening(address); }));
}

void reset_on_close(int fd) {
    linger abort{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

// The agent still serves: a new master connects and finds `row` on the screen.
void expect_serving(Ipv4Address address, const std::string &row = "") {
    TestMaster master(address);
    ASSERT_TRUE(master.connect()) << master.last_error();
    auto screen =
        row.empty()
            ? master.screen()
            : master.wait_for_screen([&](const DecodedScreen &s) { return s.has_row(row); });
    ASSERT_TRUE(screen) << master.last_error();
    EXPECT_EQ(screen->slave_type, 10);
}

// What the open descriptors of `pid` refer to ("socket:[123]", "/dev/ptmx", ...).
std::vector<std::string> descriptor_targets(pid_t pid) {
    std::vector<std::string> targets;
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator(
             "/proc/" + std::to_string(pid) + "/fd", ignored))
        targets.push_back(std::filesystem::read_symlink(entry.path(), ignored).string());
    return targets;
}

bool holds(pid_t pid, std::string_view target_part) {
    for (const std::string &target : descriptor_targets(pid))
        if (target.find(target_part) != std::string::npos) return true;
    return false;
}

// The agent's processes that hold its listening socket.
std::vector<std::string> listening_processes(const AgentUnderTest &agent, Ipv4Address address) {
    std::vector<std::string> names;
    std::string inode = listening_inode(address);
    if (inode.empty()) return names;
    for (const auto &process : tq::ttyagent::host::living_in_session(agent.pid()))
        if (holds(process.pid, "socket:[" + inode + "]")) names.push_back(process.name);
    return names;
}

// How often `text` occurs in `output`.
std::size_t occurrences(const std::string &output, std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos;
         at = output.find(text, at + text.size()))
        ++count;
    return count;
}

class TerminalAgentServing : public ::testing::Test {
  protected:
    void start(int host, std::vector<std::string> arguments = {"/R"}) {
        address_ = test_address(2, host);
        agent_ = std::make_unique<AgentUnderTest>(address_, arguments);
        ASSERT_TRUE(agent_->wait_for_shell());
    }
    void TearDown() override {
        if (!agent_) return;
        agent_->signal(SIGTERM);
        EXPECT_EQ(agent_->wait_exit(), 0);
        EXPECT_EQ(agent_->leftovers(), "");
    }

    Ipv4Address address_;
    std::unique_ptr<AgentUnderTest> agent_;
};

TEST_F(TerminalAgentServing, OneMasterAtATime) {
    start(1);
    TestMaster first(address_);
    ASSERT_TRUE(first.connect());
    ASSERT_TRUE(first.screen());
    TestMaster second(address_);
    EXPECT_EQ(second.try_connect(), tq::net::kStatusErrnoBase | ECONNREFUSED);
    // The first is undisturbed.
    ASSERT_TRUE(first.type("echo first\r"));
    EXPECT_TRUE(first.wait_for_screen([](const DecodedScreen &s) { return s.has_row("first"); }));
    first.disconnect();
    ASSERT_TRUE(second.connect()) << second.last_error();
    EXPECT_TRUE(second.screen());
}

// The SAP sender is a process of its own; it must not keep a copy of the listening socket
// (a master could then be parked in its backlog instead of refused while another is served)
// nor of the pseudo-terminal.
TEST_F(TerminalAgentServing, AfterADisconnectOnlyTheAgentHoldsItsPort) {
    start(11);
    {
        TestMaster first(address_);
        ASSERT_TRUE(first.connect());
        ASSERT_TRUE(first.screen());
    }
    pid_t sender = 0;
    ASSERT_TRUE(tqtest::wait_until([&] {
        sender = agent_->process_named("ttyagent-sapout");
        return sender != 0 && agent_listening(address_);
    }));
    EXPECT_EQ(listening_processes(*agent_, address_), std::vector<std::string>{"ttyagent-comm"});
    EXPECT_FALSE(holds(sender, "ptmx"));
    EXPECT_FALSE(holds(sender, "socket:[" + listening_inode(address_) + "]"));

    TestMaster second(address_);
    ASSERT_TRUE(second.connect()) << second.last_error();
    ASSERT_TRUE(second.screen());
    TestMaster third(address_);
    EXPECT_EQ(third.try_connect(), tq::net::kStatusErrnoBase | ECONNREFUSED);
}

// A client that connects and never completes a frame, or stops inside one, would hold the
// agent for as long as it stays, every other master refused. It is dropped after a few
// seconds; a master that sent whole frames may idle as long as it likes.
TEST_F(TerminalAgentServing, AClientSilentBeforeAWholeFrameIsDropped) {
    start(12);
    struct Case {
        const char *what;
        std::size_t whole_frames;  // answered before the silence
        std::size_t part;          // bytes of the next frame
    };
    const Case cases[] = {
        {"a bare connect", 0, 0},
        {"half a frame", 0, 200},
        {"a whole frame, then half of the next", 1, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        UniqueFd silent = raw_master(address_);
        ASSERT_TRUE(silent);
        wait_accepted(address_);
        std::vector<std::uint8_t> frame(512, 0);
        frame[1] = 10;  // answered with a cleared packet
        for (std::size_t i = 0; i < c.whole_frames; ++i) {
            frame[0] = static_cast<std::uint8_t>(i);
            ASSERT_EQ(::send(silent.get(), frame.data(), frame.size(), MSG_NOSIGNAL), 512);
            std::vector<std::uint8_t> reply(512);
            ASSERT_EQ(::recv(silent.get(), reply.data(), reply.size(), MSG_WAITALL), 512);
        }
        if (c.part > 0)
            ASSERT_EQ(::send(silent.get(), frame.data(), c.part, MSG_NOSIGNAL),
                      static_cast<ssize_t>(c.part));
        // The next master gets in (connect retries for 15 s) and the silent one is closed.
        expect_serving(address_);
        pollfd readable{silent.get(), POLLIN, 0};
        ASSERT_EQ(::poll(&readable, 1, 10000), 1);
        char byte;
        EXPECT_EQ(::recv(silent.get(), &byte, 1, 0), 0);
    }
}

TEST_F(TerminalAgentServing, AnIdleMasterWithWholeFramesKeepsTheAgent) {
    start(13);
    TestMaster master(address_);
    ASSERT_TRUE(master.connect());
    ASSERT_TRUE(master.screen());
    // Longer than a silent client is given; nothing may have closed the connection.
    TestMaster other(address_);
    EXPECT_FALSE(tqtest::wait_until([&] { return other.try_connect() == 0; }, 8000ms));
    auto screen = master.screen();
    ASSERT_TRUE(screen) << master.last_error();
}

TEST_F(TerminalAgentServing, TheHeaderDescribesATerminalSlave) {
    start(2);
    TestMaster master(address_);
    ASSERT_TRUE(master.connect());
    auto screen = master.wait_for_screen([](const DecodedScreen &s) { return s.has_row("$"); });
    ASSERT_TRUE(screen) << master.last_error();
    EXPECT_EQ(screen->slave_type, 10);
    EXPECT_EQ(screen->video_mode, 7);
    EXPECT_EQ(screen->mark, '2');
    EXPECT_EQ(screen->rows, 25);
    EXPECT_EQ(screen->columns, 80);
    EXPECT_EQ(screen->keyboard_file, "STANDARD.TQK");
    EXPECT_EQ(screen->attributes, std::vector<std::uint8_t>(2000, 7));
    EXPECT_EQ(screen->cursor_row, 3);  // below the two banner lines, after the prompt
    EXPECT_EQ(screen->cursor_column, 2);
    EXPECT_EQ(screen->row(3), "$");
}

// Lengths at bytes 2-3 claim up to 65535 bytes of records: only the records inside the
// packet are typed, the last one (bytes 508-511) included.
TEST_F(TerminalAgentServing, KeyLengthsBeyondThePacket) {
    start(3);
    auto records = [](const std::string &tail) {
        std::vector<std::uint8_t> payload = {0xFF, 0xFF};
        payload.resize(2 + 4 * (127 - tail.size()), 0);  // empty records
        for (char c : tail) payload.insert(payload.end(), {static_cast<std::uint8_t>(c), 0, 0, 0});
        return payload;
    };
    {
        TestMaster master(address_);
        ASSERT_TRUE(master.connect());
        auto reply = master.request(2, records("echo f1end\r"));
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[1], 0);
        EXPECT_TRUE(master.wait_for_screen([](const DecodedScreen &s) {
            return s.has_row("f1end") && s.at_prompt();
        })) << master.last_error();
        auto stored = master.request(4, records("echo f4end\r"));
        ASSERT_TRUE(stored);
        EXPECT_EQ((*stored)[1], 0);
    }
    expect_serving(address_, "f4end");
}

TEST_F(TerminalAgentServing, UnknownRequestsAreAnswered) {
    start(4);
    TestMaster master(address_);
    ASSERT_TRUE(master.connect());
    for (std::uint8_t code : {0, 1, 5, 77, 100, 255}) {
        SCOPED_TRACE(static_cast<int>(code));
        auto reply = master.request(code, std::vector<std::uint8_t>(510, 0xEE));
        ASSERT_TRUE(reply) << master.last_error();
        EXPECT_EQ((*reply)[1], 0);
        EXPECT_EQ((*reply)[10], 0);
    }
    EXPECT_TRUE(master.screen());
}

TEST_F(TerminalAgentServing, MastersThatVanish) {
    start(5);
    {
        // Half a frame, then gone.
        UniqueFd master = raw_master(address_);
        ASSERT_TRUE(master);
        wait_accepted(address_);
        std::vector<std::uint8_t> half(200, 3);
        ASSERT_EQ(::send(master.get(), half.data(), half.size(), MSG_NOSIGNAL), 200);
    }
    expect_serving(address_);
    {
        // A screen request, then a reset before the reply is read.
        UniqueFd master = raw_master(address_);
        ASSERT_TRUE(master);
        wait_accepted(address_);
        std::vector<std::uint8_t> frame(512, 0);
        frame[1] = 3;
        ASSERT_EQ(::send(master.get(), frame.data(), frame.size(), MSG_NOSIGNAL), 512);
        reset_on_close(master.get());
    }
    expect_serving(address_);
    {
        // Many screen requests never read, then gone: the agent's sends fail mid-reply.
        UniqueFd master = raw_master(address_);
        ASSERT_TRUE(master);
        wait_accepted(address_);
        std::vector<std::uint8_t> frame(512, 0);
        frame[1] = 3;
        for (int i = 0; i < 50; ++i) {
            frame[0] = static_cast<std::uint8_t>(i);
            ASSERT_EQ(::send(master.get(), frame.data(), frame.size(), MSG_NOSIGNAL), 512);
        }
        reset_on_close(master.get());
    }
    expect_serving(address_);
    // The shell never noticed.
    TestMaster master(address_);
    ASSERT_TRUE(master.connect());
    ASSERT_TRUE(master.type("echo still\r"));
    EXPECT_TRUE(master.wait_for_screen([](const DecodedScreen &s) { return s.has_row("still"); }));
}

// Reported once per connection: a hostile master sending every frame out of step must not
// flood the agent's terminal.
TEST_F(TerminalAgentServing, ARequestOutOfSequenceIsReportedOncePerConnectionAndServed) {
    start(6);
    const std::string report = "TA: recID is off.  Received 9 and expected 0\n";
    for (std::size_t connection = 1; connection <= 2; ++connection) {
        SCOPED_TRACE(connection);
        const std::size_t before = agent_->output().size();
        {
            UniqueFd master = raw_master(address_);
            ASSERT_TRUE(master);
            for (int i = 0; i < 3; ++i) {
                std::vector<std::uint8_t> frame(512, 0);
                frame[0] = 9;
                frame[1] = 10;
                ASSERT_EQ(::send(master.get(), frame.data(), frame.size(), MSG_NOSIGNAL), 512);
                std::vector<std::uint8_t> reply(512);
                ASSERT_EQ(::recv(master.get(), reply.data(), reply.size(), MSG_WAITALL), 512);
                EXPECT_EQ(reply[0], i);
            }
        }
        // The status line comes back after the disconnect, behind every report.
        ASSERT_TRUE(tqtest::wait_until([&] {
            return agent_->output().find(" [00000000/", before) != std::string::npos;
        }));
        EXPECT_EQ(occurrences(agent_->output().substr(before), report), 1u);
    }
}

TEST_F(TerminalAgentServing, PasswordRulesHoldForEveryMaster) {
    start(7, {"/R=Secret"});
    {
        TestMaster master(address_);
        ASSERT_TRUE(master.connect());
        auto refused = master.screen();
        ASSERT_TRUE(refused);
        EXPECT_TRUE(refused->password_refused);
        // Had a stream followed the header, this reply would be one of its packets.
        auto keys = master.type("echo typed\r");
        ASSERT_TRUE(keys);
        EXPECT_EQ((*keys)[10], 1);
        auto check = master.request(34, {'w', 'r', 'o', 'n', 'g'});
        ASSERT_TRUE(check);
        EXPECT_EQ((*check)[1], 1);
        check = master.request(34, {'s', 'E', 'C', 'R', 'E', 'T'});
        ASSERT_TRUE(check);
        EXPECT_EQ((*check)[1], 0);
        ASSERT_TRUE(master.type("echo allowed\r"));
        master.password = "secret";
        auto screen =
            master.wait_for_screen([](const DecodedScreen &s) { return s.has_row("allowed"); });
        ASSERT_TRUE(screen) << master.last_error();
        EXPECT_FALSE(screen->contains("typed"));
    }
    // The next master does not inherit the first one's authentication.
    TestMaster next(address_);
    ASSERT_TRUE(next.connect());
    auto keys = next.type("echo intruder\r");
    ASSERT_TRUE(keys);
    EXPECT_EQ((*keys)[10], 1);
    auto screen = next.screen("SECRET");
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->has_row("allowed"));
    EXPECT_FALSE(screen->contains("intruder"));
}

// Locking, unlocking and renaming change what the directory shows about the slave: like keys,
// they wait for the password.
TEST_F(TerminalAgentServing, LockUnlockAndRenameWaitForThePassword) {
    start(14, {"/R=Secret"});
    const std::vector<std::uint8_t> name = {'R', 'E', 'N', 'A', 'M', 'E', 'D'};
    {
        TestMaster master(address_);
        ASSERT_TRUE(master.connect());
        for (std::uint8_t code : {8, 9, 21}) {
            SCOPED_TRACE(static_cast<int>(code));
            auto refused = master.request(code, code == 21 ? name : std::vector<std::uint8_t>{});
            ASSERT_TRUE(refused) << master.last_error();
            EXPECT_NE((*refused)[1], 0);
            EXPECT_EQ((*refused)[10], 1);
        }
        auto check = master.request(34, {'s', 'e', 'c', 'r', 'e', 't'});
        ASSERT_TRUE(check);
        EXPECT_EQ((*check)[1], 0);
        for (std::uint8_t code : {8, 9, 21}) {
            SCOPED_TRACE(static_cast<int>(code));
            auto done = master.request(code, code == 21 ? name : std::vector<std::uint8_t>{});
            ASSERT_TRUE(done) << master.last_error();
            EXPECT_EQ((*done)[1], 0);
            EXPECT_EQ((*done)[10], 0);
        }
    }
    // The new name is the one shown, and the next master is asked for the password again.
    EXPECT_TRUE(agent_->wait_for_output("RENAMED [00000000/"));
    TestMaster next(address_);
    ASSERT_TRUE(next.connect());
    auto refused = next.request(8);
    ASSERT_TRUE(refused);
    EXPECT_NE((*refused)[1], 0);
}

TEST_F(TerminalAgentServing, EndKeysAreTypedAfterTheDisconnect) {
    start(8);
    {
        TestMaster master(address_);
        ASSERT_TRUE(master.connect());
        ASSERT_TRUE(master.type("echo endkeys\r", 4));
        auto screen = master.screen();
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->has_row("endkeys"));
    }
    expect_serving(address_, "endkeys");
}

TEST_F(TerminalAgentServing, ScanCodesArriveAsTerminalSequences) {
    start(9);
    TestMaster master(address_);
    ASSERT_TRUE(master.connect());
    ASSERT_TRUE(master.type("cat -v\r"));
    // F1, Delete (after Ctrl+V, or the line discipline would take it as an erase), Up and a
    // scan code without a sequence, then Enter and Ctrl+D.
    std::vector<std::uint8_t> records = {0, 59,  0, 0, 0x16, 47, 0, 0, 0, 83, 0, 0, 0, 72, 0, 0,
                                         0, 200, 0, 0, 13,   28, 0, 0, 4, 32, 0, 0, 0, 0,  0, 0};
    std::vector<std::uint8_t> payload(2 + records.size());
    payload[0] = static_cast<std::uint8_t>(records.size());
    std::copy(records.begin(), records.end(), payload.begin() + 2);
    ASSERT_TRUE(master.request(2, payload));
    EXPECT_TRUE(master.wait_for_screen([](const DecodedScreen &s) {
        return s.has_row("^[OP^?^[[A^[");
    })) << master.last_error();
}

TEST_F(TerminalAgentServing, TheLocalFirstLineFollowsTheConnection) {
    start(10);
    ASSERT_TRUE(agent_->wait_for_output("\x1b[1;"));
    TestMaster master(address_);
    ASSERT_TRUE(master.connect());
    // The first row of the image comes back to the local terminal's first line.
    EXPECT_TRUE(agent_->wait_for_output("\0337\x1b[1;1H" + std::string(80, ' ') + "\0338"));
    const std::size_t before = agent_->output().size();
    master.disconnect();
    ASSERT_TRUE(tqtest::wait_until(
        [&] { return agent_->output().find(" [00000000/", before) != std::string::npos; }));
}

}  // namespace
