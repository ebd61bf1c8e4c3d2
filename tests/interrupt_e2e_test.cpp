// Ctrl+C while the test program waits for a slave that does not answer, or while it is idle
// holding a locked slave: the shutdown runs once (one end line, exit status 1), reports no
// lost connection, and unlocks what the program locked.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>

#include "refslave/ref_slave.h"
#include "support/child_process.h"
#include "support/directory_daemon.h"
#include "support/file_text.h"
#include "support/log_match.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;

constexpr const char *kEndedUnsuccessfully =
    "Tarquill master runtime\nBegan program " TQ_TEST_BIN_DIR
    "/probe on <TIME>\nProgram finished UNSUCCESSFULLY on <TIME>\n";

TEST(InterruptEndToEnd, CtrlCDuringABlockedReplyEndsTheProgram) {
    tqtest::refslave::Options options;
    options.address = "127.24.1.1";
    options.screen = tqtest::refslave::TextScreen({"ready"});
    tqtest::refslave::RefSlave slave(options);
    int screens = 0;
    // The first screen is answered; every later one is swallowed, so the program blocks.
    slave.OnRequest([&screens](const tqtest::refslave::Frame &request)
                        -> std::optional<std::vector<tqtest::refslave::Frame>> {
        if (request[1] == 3 && ++screens > 1) return std::vector<tqtest::refslave::Frame>{};
        return std::nullopt;
    });

    tqtest::TempDir dir;
    tqtest::ChildOptions child_options;
    child_options.working_directory = dir.path().string();
    tqtest::RunningChild child({TQ_TEST_BIN_DIR "/probe", "--do=screen-wait", "--ready=ready",
                                "/SLAVE=00000000/00007F180101", "/LOG=run.log"},
                               child_options);
    ASSERT_TRUE(tqtest::wait_until([&] { return std::filesystem::exists(dir / "ready"); }));
    ASSERT_TRUE(slave.WaitForRequests(2));  // the swallowed screen request is outstanding
    child.send_signal(SIGINT);
    auto r = child.wait();
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(tqtest::log_matches(tqtest::read_file(dir / "run.log"), kEndedUnsuccessfully))
        << tqtest::read_file(dir / "run.log");
    EXPECT_EQ(r.err, "");  // the abandoned reply is no lost connection
}

TEST(InterruptEndToEnd, CtrlCWhileIdleUnlocksTheSlaveItLocked) {
    const auto daemon_address = *tq::net::parse_ipv4("127.24.1.2");
    tqtest::DirectoryDaemon daemon(daemon_address);
    ASSERT_TRUE(daemon.ready());
    tqtest::refslave::Options options;
    options.address = "127.24.1.3";
    options.screen = tqtest::refslave::TextScreen({"ready"});
    options.sap_name = "IDLE-LOCKED";
    options.sap_destination = "127.24.1.2";
    options.sap_interval = 200ms;
    tqtest::refslave::RefSlave slave(options);
    ASSERT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("IDLE-LOCKED") == 1; }));

    tqtest::TempDir dir;
    tqtest::ChildOptions child_options;
    child_options.working_directory = dir.path().string();
    child_options.environment = {{"TQ_DIRECTORY", "127.24.1.2"}};
    tqtest::RunningChild child({TQ_TEST_BIN_DIR "/probe", "--do=wait", "--ready=ready",
                                "/LOCK=IDLE-LOCKED", "/LOG=run.log", "/ERR=run.log"},
                               child_options);
    ASSERT_TRUE(tqtest::wait_until([&] { return std::filesystem::exists(dir / "ready"); }));
    ASSERT_TRUE(slave.Locked());
    child.send_signal(SIGINT);
    auto r = child.wait();
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_FALSE(slave.Locked());
    // One end line, nothing else (errors go to the same file).
    EXPECT_TRUE(tqtest::log_matches(tqtest::read_file(dir / "run.log"), kEndedUnsuccessfully))
        << tqtest::read_file(dir / "run.log");
    // Advertised again.
    EXPECT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("IDLE-LOCKED") == 1; }));
}

}  // namespace
