// The session with a reference slave on loopback: the frames sent byte for byte, the
// sequence, the password, the small requests, and the failure table of the transport.
#include "tqmaster/core/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "master_fixture.h"
#include "refslave/ref_slave.h"
#include "support/scoped_environment.h"
#include "tqmaster.h"
#include "tqmaster/core/master_state.h"

namespace {

using namespace tqtest::refslave;

class Session : public tqtest::MasterFixture {};

TEST_F(Session, SequenceStartsAtZeroAfterEveryConnectAndWraps) {
    RefSlave slave({.address = "127.23.10.1"});
    ASSERT_GE(Attach("127.23.10.1"), 0);  // request 3 is sequence 0
    for (int i = 0; i < 256; ++i) ASSERT_EQ(tqSetNumPeeks(i), 0);
    ASSERT_GE(Attach("127.23.10.1"), 0);
    ASSERT_TRUE(slave.WaitForRequests(258));
    auto requests = slave.Requests();
    ASSERT_EQ(requests.size(), 258u);
    for (std::size_t i = 0; i < 257; ++i) {
        ASSERT_EQ(requests[i].connection, 1);
        ASSERT_EQ(requests[i].sequence(), i % 256) << "request " << i;
    }
    EXPECT_EQ(requests[257].connection, 2);
    EXPECT_EQ(requests[257].sequence(), 0);
    EXPECT_EQ(requests[1].code(), 15);
    EXPECT_EQ(GetU32(requests[2].frame, 2), 1u);  // the peek count, little-endian
}

TEST_F(Session, ScreenRequestCarriesThePassword) {
    RefSlave slave({.address = "127.23.10.2"});
    slave.SetPassword("Secret");
    std::string identifier = Identifier("127.23.10.2");
    short index = tqRegisterSlave(identifier.c_str(), "", "", "", "", "");
    tq::master().startup.default_password = "default";
    auto &record = tq::master().slaves.records[static_cast<std::size_t>(index)];
    struct Case {
        const char *own_password;
        const char *sent;
        short result;
    };
    const Case cases[] = {{"", "default", -1}, {"sECRET", "sECRET", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sent);
        record.password = c.own_password;
        slave.ClearRequests();
        tq::master().slaves.current = index;
        ASSERT_EQ(tq::session::connect(identifier.c_str(), nullptr), 0);
        // A terminal host refuses a wrong password with byte 10 of the header.
        RefScreen screen = TextScreen({"$ "});
        screen.slave_type = 10;
        slave.SetScreen(screen);
        EXPECT_EQ(tqGetScreen(), c.result);
        ASSERT_TRUE(slave.WaitForRequests(1));
        Frame frame = slave.Requests()[0].frame;
        EXPECT_EQ(frame[1], 3);
        Frame expected{};
        std::memcpy(expected.data() + 2, c.sent, std::strlen(c.sent));
        EXPECT_TRUE(std::equal(frame.begin() + 2, frame.begin() + 50, expected.begin() + 2))
            << "bytes 2-49: the password, NUL-padded";
        if (c.result != 0) {
            EXPECT_EQ(tqGetErrno(), 1140);
        }
        tqShutDownConnection();
    }
    EXPECT_EQ(Errors().find("default"), std::string::npos) << "passwords are never logged";
}

TEST_F(Session, SmallRequests) {
    RefSlave slave({.address = "127.23.10.3"});
    slave.SetPassword("pw");
    tq::master().startup.default_password = "pw";
    RefScreen screen = TextScreen({""});
    screen.net_message = "Backup at noon   ";
    slave.SetScreen(screen);
    ASSERT_GE(Attach("127.23.10.3"), 0);
    EXPECT_STREQ(tqGetNetMessage(), "Backup at noon");
    EXPECT_EQ(tqIsSlavePassword("PW"), 1);
    EXPECT_EQ(tqIsSlavePassword("wrong"), 0);
    ASSERT_TRUE(slave.WaitForRequests(3));
    EXPECT_EQ(slave.Requests()[1].code(), 34);
    EXPECT_EQ(GetText(slave.Requests()[1].frame, 2, 510), "PW");
}

TEST_F(Session, RawPacketsOnlyForConsoleSlaves) {
    RefSlave slave({.address = "127.23.10.4"});
    ASSERT_GE(Attach("127.23.10.4"), 0);  // a workstation
    char buffer[16] = {};
    EXPECT_EQ(tqSendPacket("x", 1), -1);
    EXPECT_EQ(tqGetErrno(), 1012);
    EXPECT_EQ(tqListenForPacket(buffer, sizeof buffer), -1);
    EXPECT_EQ(tqGetErrno(), 1012);

    RefScreen console = TextScreen({"0:"});
    console.slave_type = 3;
    slave.SetScreen(console);
    ASSERT_EQ(tqGetScreen(), 0);
    std::string big(600, 'd');
    ASSERT_EQ(tqSendPacket(big.data(), static_cast<short>(big.size())), 0);
    ASSERT_TRUE(slave.WaitForRequests(3));
    Frame sent = slave.Requests()[2].frame;
    EXPECT_EQ(sent[1], 100);
    EXPECT_EQ(std::string(sent.begin() + 2, sent.end()), std::string(510, 'd'));

    // The reply is copied into no more than the caller's buffer (the rest stays untouched).
    Frame reply{};
    for (std::size_t i = 2; i < reply.size(); ++i) reply[i] = 'r';
    Frame refusal{};
    refusal[2] = 1;
    slave.QueueRawReply({reply, refusal}, 100);
    ASSERT_EQ(tqSendPacket("y", 1), 0);
    char guarded[16];
    std::memset(guarded, '-', sizeof guarded);
    ASSERT_EQ(tqListenForPacket(guarded, 8), 0);
    EXPECT_EQ(std::string(guarded, sizeof guarded), "rrrrrrrr--------");
    EXPECT_EQ(tqListenForPacket(guarded, 8), -1);
    EXPECT_EQ(tqGetErrno(), 1149);
}

TEST_F(Session, TransportFailures) {
    // Nobody listens: the establish fails with the transport's status.
    EXPECT_EQ(Attach("127.23.10.5"), -1);
    EXPECT_EQ(tqGetErrno(), 111) << "ECONNREFUSED in the status's low 16 bits";
    EXPECT_NE(Errors().find("Cannot connect to the slave"), std::string::npos);

    RefSlave slave({.address = "127.23.10.6"});
    ASSERT_GE(Attach("127.23.10.6"), 0);
    slave.InjectFault({.kind = FaultKind::kCloseBeforeReply, .on_code = 3});
    EXPECT_EQ(tqGetScreen(), -1);
    EXPECT_EQ(tqGetErrno(), 1078);
    EXPECT_FALSE(tq::master().slaves.connected);
    EXPECT_TRUE(tq::master().session.endpoint) << "a lost connection keeps the endpoint";
    // Nothing more goes out on a lost connection.
    EXPECT_EQ(tqGetScreen(), -1);
    EXPECT_EQ(tqGetErrno(), 1143);
    EXPECT_EQ(tqShutDownConnection(), 0);

    ASSERT_GE(Attach("127.23.10.6"), 0) << "the next connect uses the same endpoint";
    slave.InjectFault({.kind = FaultKind::kCloseAfterPackets, .on_code = 3, .packets = 1});
    EXPECT_EQ(tqGetScreen(), -1) << "connection dropped after the header";
    EXPECT_EQ(tqGetErrno(), 1078);
    EXPECT_NE(Errors().find("The connection to the slave was lost"), std::string::npos);
}

TEST_F(Session, NothingIsSentWithoutAnEndpoint) {
    // Before any connect, and after the clean-up closed the endpoint under a connection.
    EXPECT_EQ(Send(), -1);
    EXPECT_EQ(tqGetErrno(), 1143);
    EXPECT_EQ(ListenLoop(), -1);
    RefSlave slave({.address = "127.23.10.7"});
    ASSERT_GE(Attach("127.23.10.7"), 0);
    tq::session::close_endpoint();
    tq::master().slaves.connected = true;  // as on a shutdown re-entered after a failure
    EXPECT_EQ(tqShutDownConnection(), 0);
    EXPECT_FALSE(tq::master().slaves.connected);
    EXPECT_EQ(tqTypeInt('a'), -1);
    EXPECT_EQ(tqGetErrno(), 1143);
    EXPECT_NE(Errors().find("Not connected to a slave"), std::string::npos);
}

TEST_F(Session, WrongProtocolMarkEndsTheProgramInAnyErrorMode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RefSlave slave({.address = "127.23.10.8"});
            RefScreen screen = TextScreen({"x"});
            screen.protocol_mark = '3';
            slave.SetScreen(screen);
            tqSetErrorMode(3);
            Attach("127.23.10.8");
        },
        ::testing::ExitedWithCode(1), "");
}

// The reply deadline that start-up settles on: five minutes unless the option or the variable
// says otherwise; 0 is the only way to wait for ever.
TEST(ReplyDeadlineSetting, FiniteUnlessZeroIsGiven) {
    struct Case {
        std::vector<std::string> arguments;
        const char *variable;  // TQ_REPLY_DEADLINE; null: unset
        long long milliseconds;
    };
    const Case cases[] = {
        {{}, nullptr, 300'000},
        {{}, "", 300'000},
        {{"/REPLYWAIT=0"}, nullptr, 0},
        {{}, "0", 0},
        {{"/REPLYWAIT=2.5"}, nullptr, 2'500},
        {{}, "7", 7'000},
        {{"/REPLYWAIT=0"}, "7", 0},
        {{"/REPLYWAIT=86400"}, nullptr, 86'400'000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.arguments.empty() ? std::string("-") : c.arguments.front()) + " " +
                     (c.variable ? c.variable : "(unset)"));
        tqtest::ScopedEnvironment variable("TQ_REPLY_DEADLINE", c.variable);
        std::vector<std::string> texts = {TQ_TEST_BIN_DIR "/master_test"};
        texts.insert(texts.end(), c.arguments.begin(), c.arguments.end());
        std::vector<char *> argv;
        for (auto &text : texts) argv.push_back(text.data());
        argv.push_back(nullptr);
        ASSERT_EQ(LowMasterInit(static_cast<int>(texts.size()), argv.data(), nullptr, 1, nullptr,
                                TQ_STARTUP_RETURN),
                  0);
        EXPECT_EQ(tq::master().session.reply_deadline.count(), c.milliseconds);
        tqMasterQuit(TQ_QUIT_RETURN_SILENT);
    }
}

// A delayed key is answered once the slave has waited the delay: the deadline for that reply
// starts after it, and the next reply has the plain deadline again.
TEST_F(Session, DelayedKeyReplyGetsItsDelayOnTopOfTheDeadline) {
    RefSlave slave({.address = "127.23.14.1"});
    ASSERT_GE(Attach("127.23.14.1"), 0);
    // The slave waits out most of the key's delay before it answers, as a workstation does.
    slave.OnRequest([](const Frame &request) -> std::optional<std::vector<Frame>> {
        if (request[1] == 10) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return std::nullopt;
    });
    tq::master().session.reply_deadline = std::chrono::milliseconds(300);
    EXPECT_EQ(tqDelayTypeInt('a', 3000), 0) << Errors();
    EXPECT_EQ(tq::master().session.reply_allowance.count(), 0);
    EXPECT_EQ(tqGetScreen(), 0) << Errors();
}

}  // namespace
