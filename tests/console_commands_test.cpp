// Module and protocol commands and reboot through the real library and the reference slave:
// every result code the slave may answer, with the message and error number it gives,
// replies whose texts do not end, and the slave types each command is refused on.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "console_fixture.h"
#include "refslave/ref_slave.h"
#include "tqmaster.h"
#include "tqmaster/core/master_state.h"

namespace {

using namespace tqtest::refslave;
using tqtest::FrameText;

// Also captures the log, where successful protocol commands write their lines.
class Commands : public tqtest::ConsoleFixture {
  protected:
    // Opens an anonymous temporary file after the base set-up and routes the library's log into
    // it, so Log() can read back what each command wrote.
    void SetUp() override {
        tqtest::ConsoleFixture::SetUp();
        log_ = std::tmpfile();
        tqSetLogHandle(log_);
    }
    // The log handle is cleared before the base tear-down and the file is closed last, so the
    // library is never left holding a closed stream.
    void TearDown() override {
        tqSetLogHandle(nullptr);
        tqtest::ConsoleFixture::TearDown();
        if (log_) std::fclose(log_);
    }
    // Starts a slave of the given type with an empty console script.
    short Start(const std::string &address, std::uint8_t type) {
        return tqtest::ConsoleFixture::Start(address, {}, type);
    }
    // Flushes pending writes, rewinds and reads the whole file byte by byte; the text grows over
    // the test, so callers slice off what they have already seen.
    std::string Log() {
        std::string out;
        std::fflush(log_);
        std::rewind(log_);
        for (int c; (c = std::fgetc(log_)) != EOF;) out += static_cast<char>(c);
        return out;
    }
    // Stays null if tmpfile fails, and TearDown closes it only when set.
    std::FILE *log_ = nullptr;
};

using CommandFn = short (*)(const char *);

// One row of the table: the command to call, the request code it goes out with, the result the
// slave answers, and what the library must return, leave in the error number and write to the
// error output and the log.
struct Case {
    const char *name;
    CommandFn command;
    std::uint8_t code;
    std::uint16_t result;
    short returned;
    short error;          // 0: the error number is left alone
    const char *message;  // in the error output; "" for none
    const char *logged;   // in the log; "" for none
};

// Bind and unbind share the results 1117 to 1128; the others differ.
const Case kCases[] = {
    {"load done", tqLoadZVX, 32, 0, 0, 0, "", ""},
    {"load 1096", tqLoadZVX, 32, 1096, -1, 1096, "The module command failed: first", ""},
    {"load 1132", tqLoadZVX, 32, 1132, -1, 1132, "server reported error 1132", ""},
    {"load unknown", tqLoadZVX, 32, 4711, -1, 0, "", ""},
    {"unload done", tqUnloadZVX, 33, 0, 0, 0, "", ""},
    {"unload 1096", tqUnloadZVX, 33, 1096, -1, 1096, "The module command failed: first", ""},
    {"unload 1135", tqUnloadZVX, 33, 1135, -1, 1135, "", ""},
    {"unload 1136", tqUnloadZVX, 33, 1136, -1, 1136, "", ""},
    {"unload unknown", tqUnloadZVX, 33, 1132, -1, 0, "", ""},
    {"bind done", tqBindProtocol, 30, 0, 0, 0, "", "Protocol bound: first\n"},
    {"bind 1117", tqBindProtocol, 30, 1117, -1, 1117, "reported error 1117", ""},
    {"bind 1118", tqBindProtocol, 30, 1118, -1, 1118, "reported error 1118: first", ""},
    {"bind 1119", tqBindProtocol, 30, 1119, -1, 1119, "reported error 1119", ""},
    {"bind 1120", tqBindProtocol, 30, 1120, -1, 1120, "reported error 1120: second", ""},
    {"bind 1121", tqBindProtocol, 30, 1121, -1, 1121, "reported error 1121: second", ""},
    {"bind 1122", tqBindProtocol, 30, 1122, -1, 1122, "reported error 1122: second", ""},
    {"bind 1123", tqBindProtocol, 30, 1123, -1, 1123, "reported error 1123", ""},
    {"bind 1124", tqBindProtocol, 30, 1124, -1, 1124, "reported error 1124", ""},
    {"bind 1125", tqBindProtocol, 30, 1125, -1, 1125, "reported error 1125", ""},
    {"bind 1126", tqBindProtocol, 30, 1126, -1, 1126, "reported error 1126", ""},
    {"bind 1127", tqBindProtocol, 30, 1127, -1, 1127, "reported error 1127", ""},
    {"bind 1128", tqBindProtocol, 30, 1128, -1, 1128, "reported error 1128", ""},
    {"bind 1129", tqBindProtocol, 30, 1129, -1, 1129, "reported error 1129: first", ""},
    {"bind 1130", tqBindProtocol, 30, 1130, -1, 1130, "reported error 1130", ""},
    {"bind unknown", tqBindProtocol, 30, 1133, -1, 1131, "Binding the protocol failed: first", ""},
    {"unbind done", tqUnbindProtocol, 31, 0, 0, 0, "", "Protocol unbound: first\n"},
    {"unbind 1117", tqUnbindProtocol, 31, 1117, -1, 1117, "reported error 1117", ""},
    {"unbind 1121", tqUnbindProtocol, 31, 1121, -1, 1121, "reported error 1121: second", ""},
    {"unbind 1128", tqUnbindProtocol, 31, 1128, -1, 1128, "reported error 1128", ""},
    {"unbind 1133", tqUnbindProtocol, 31, 1133, -1, 1129, "reported error 1133: first", ""},
    {"unbind 1129", tqUnbindProtocol, 31, 1129, -1, 1134, "Unbinding the protocol failed: first", ""},
    {"unbind unknown", tqUnbindProtocol, 31, 9, -1, 1134, "Unbinding the protocol failed: first", ""},
};

// Each row sets the slave's reply for one code, calls the command once and checks the request
// sent, the return, the error number and only the output that row added.
TEST_F(Commands, EachResultGivesItsMessageAndErrorNumber) {
    // Type 3 is a console, the only type binding is accepted on.
    ASSERT_EQ(Start("127.31.11.1", 3), 0) << Errors();
    // Errors() and Log() are cumulative, so the loop keeps their lengths and checks only what each
    // row adds.
    std::size_t errors_seen = Errors().size(), log_seen = Log().size();
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // The reply carries the result and two texts; the expected messages show which text each
        // result picks, e.g. 1120 shows "second" and 1118 shows "first".
        slave_->SetCommandReply(c.code, {c.result, "first", "second"});
        slave_->ClearRequests();
        // Zeroing the error number first lets a row with error 0 prove the failure path did not
        // set it: "load unknown" returns -1 yet leaves it at 0.
        tqSetErrno(0);
        EXPECT_EQ(c.command("SPX 1 frame"), c.returned);
        EXPECT_EQ(tqGetErrno(), c.error);
        // Exactly one request with the row's code must go out, carrying the command text from byte
        // 2 for up to 510 bytes.
        auto sent = slave_->RequestsWithCode(c.code);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(FrameText(sent[0].frame, 2, 510), "SPX 1 frame");
        // The baselines then move past this row's text so the next row starts clean.
        const std::string errors = Errors().substr(errors_seen), log = Log().substr(log_seen);
        errors_seen += errors.size();
        log_seen += log.size();
        // An empty expectation demands that nothing at all was written, not merely that some text
        // is absent.
        if (*c.message)
            EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        else
            EXPECT_EQ(errors, "");
        if (*c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }
}

// Texts that run to the end of the reply are cut where their field ends.
TEST_F(Commands, ReplyTextsWithoutEndAreBounded) {
    ASSERT_EQ(Start("127.31.11.2", 3), 0) << Errors();
    struct Unended {
        CommandFn command;
        std::uint16_t result;
        std::size_t shown;  // characters of the text shown
    };
    // Load's unended text must show cut to 90 characters and bind's to 412.
    for (const Unended &u : {Unended{tqLoadZVX, 1096, 90}, Unended{tqBindProtocol, 1120, 412}}) {
        // Only requests whose code byte is 30 to 33 get the crafted reply.
        slave_->OnRequest([u](const Frame &request) -> std::optional<std::vector<Frame>> {
            if (request[1] < 30 || request[1] > 33) return std::nullopt;
            Frame reply{};
            // Every byte from offset 3 to the frame's end is 'B' with no NUL, so the text never
            // ends inside the frame.
            std::fill(reply.begin() + 3, reply.end(), 'B');
            // The result goes low byte first into bytes 1 and 2: 1120 is 0x0460, giving byte 1 =
            // 0x60 and byte 2 = 0x04.
            reply[1] = static_cast<std::uint8_t>(u.result & 0xFF);
            reply[2] = static_cast<std::uint8_t>(u.result >> 8);
            return std::vector<Frame>{reply};
        });
        EXPECT_EQ(u.command("x"), -1);
        EXPECT_EQ(tqGetErrno(), u.result);
        const std::string errors = Errors();
        // Exactly `shown` B's must sit between ": " and the newline, so a longer run would fail
        // the match.
        EXPECT_NE(errors.find(": " + std::string(u.shown, 'B') + "\n"), std::string::npos)
            << errors;
    }
}

// Binding is for consoles only; the other commands go to any slave, as their wire allows.
TEST_F(Commands, BindIsRefusedOffConsoles) {
    // Type 2 is not a console: binding fails with 1012 before anything is sent, while unbinding
    // and loading still succeed on the same slave.
    ASSERT_EQ(Start("127.31.11.3", 2), 0) << Errors();
    EXPECT_EQ(tqBindProtocol("SPX"), -1);
    EXPECT_EQ(tqGetErrno(), 1012);
    EXPECT_TRUE(slave_->RequestsWithCode(30).empty());
    EXPECT_EQ(tqUnbindProtocol("SPX"), 0);
    EXPECT_EQ(tqLoadZVX("MONITOR"), 0);
}

// Modules the slave keeps: loading one makes its screens exist, loading it twice and
// unloading one not loaded give the slave's errors.
TEST_F(Commands, LoadedModulesBringTheirScreens) {
    // Both screens are scripted but only SERVER.ZVX starts loaded, so the Monitor screen is absent
    // until its module is loaded.
    ASSERT_EQ(tqtest::ConsoleFixture::Start(
                  "127.31.11.4",
                  {.screens = {{.name = "System Console", .module = "SERVER.ZVX"},
                               {.name = "Monitor", .module = "MONITOR.ZVX"}},
                   .modules = std::vector<std::string>{"SERVER.ZVX"}}),
              0)
        << Errors();
    // A one-second time-out keeps the failing switch short, since switching waits for the screen
    // to come up.
    tqSetTimeOut(1);
    EXPECT_EQ(tqSwitchScreen("Monitor"), -1);
    EXPECT_EQ(tqGetErrno(), 1148) << "the module is not loaded";
    // The lower-case load succeeds and the upper-case one then fails with 1132, so the slave
    // matches module names regardless of case.
    EXPECT_EQ(tqUnloadZVX("monitor.zvx"), -1);
    EXPECT_EQ(tqGetErrno(), 1096);
    EXPECT_EQ(tqLoadZVX("monitor.zvx"), 0) << Errors();
    EXPECT_EQ(tqLoadZVX("MONITOR.ZVX"), -1);
    EXPECT_EQ(tqGetErrno(), 1132);
    EXPECT_EQ(tqSwitchScreen("Monitor"), 0) << Errors();
    // Unloading the module takes its screen away again.
    EXPECT_EQ(tqUnloadZVX("MONITOR.ZVX"), 0) << Errors();
    EXPECT_EQ(tqScreenExists("Monitor"), 0);
}

// Reboot is tried with no slave switched to (1143), on a console (1144, nothing sent) and on a
// type 2 slave, which takes it.
TEST_F(Commands, RebootOnWorkstationsOnly) {
    // No slave has been started yet in this test.
    EXPECT_EQ(tqRebootSlave(), -1);
    EXPECT_EQ(tqGetErrno(), 1143);

    ASSERT_EQ(Start("127.31.11.5", 3), 0) << Errors();
    slave_->ClearRequests();
    EXPECT_EQ(tqRebootSlave(), -1);
    EXPECT_EQ(tqGetErrno(), 1144);
    EXPECT_TRUE(slave_->Requests().empty());

    ASSERT_EQ(Start("127.31.11.6", 2), 0) << Errors();
    // The lock flag is set directly in the master's record so the test can see that rebooting
    // clears it.
    tq::master().slaves.records.at(static_cast<std::size_t>(index_)).locked_by_this_program = 1;
    EXPECT_EQ(tqRebootSlave(), 0) << Errors();
    // One request with code 50 goes out and the library drops its connection.
    EXPECT_EQ(slave_->RequestsWithCode(50).size(), 1u);
    EXPECT_FALSE(tq::master().slaves.connected);
    EXPECT_EQ(tq::master().slaves.records.at(static_cast<std::size_t>(index_)).locked_by_this_program, 0)
        << "a rebooted slave is not unlocked at quit";
    // The slave side sees the connection close.
    EXPECT_TRUE(slave_->WaitForDisconnect());
}

}  // namespace
