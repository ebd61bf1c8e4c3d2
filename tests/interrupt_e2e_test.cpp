// Ctrl+C while the test program waits for a slave that does not answer, or while it is idle
// holding a locked slave: the shutdown runs once (one end line, exit status 1), reports no
// lost connection, and unlocks what the program locked. A second Ctrl+C while that shutdown
// waits or runs is the same request; a third ends the program at once, as a failure.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

// When the further presses come.
enum class Moment {
    BackToBack,       // all at once, whatever the shutdown has reached
    DuringQuitHook,   // while the program's quit hook runs (the shutdown has begun)
    DuringUnlock,     // while the slave has not yet answered the unlock
};

struct RepeatCase {
    const char *name;
    Moment moment;
    int presses;
    bool shutdown_completes;  // end line, results file and unlock; else an exit at once
    int address;              // the row's own loopback addresses: 127.24.2.<address>, +1
};

class RepeatedInterrupt : public ::testing::TestWithParam<RepeatCase> {};

constexpr const char *kShutdownUnderWay = "Shutting down; press Ctrl+C again";

TEST_P(RepeatedInterrupt, NeverEndsAsASuccess) {
    const RepeatCase &row = GetParam();
    const std::string base = "127.24.2." + std::to_string(row.address);
    const std::string slave_address = "127.24.2." + std::to_string(row.address + 1);
    const std::string name = "TWICE-" + std::to_string(row.address);
    tqtest::DirectoryDaemon daemon(*tq::net::parse_ipv4(base));
    ASSERT_TRUE(daemon.ready());
    tqtest::refslave::Options options;
    options.address = slave_address;
    options.screen = tqtest::refslave::TextScreen({"ready"});
    options.sap_name = name;
    options.sap_destination = base;
    options.sap_interval = 200ms;
    // The unlock's reply is held back until the test lets it go (bounded, so a failing test
    // cannot keep the slave's thread). Declared before the slave, whose thread reads them
    // until the slave has ended.
    std::atomic<bool> unlock_asked{false}, release_unlock{row.moment != Moment::DuringUnlock};
    tqtest::refslave::RefSlave slave(options);
    slave.OnRequest([&](const tqtest::refslave::Frame &request)
                        -> std::optional<std::vector<tqtest::refslave::Frame>> {
        if (request[1] == 9) {
            unlock_asked = true;
            tqtest::wait_until([&] { return release_unlock.load(); }, 20s);
        }
        return std::nullopt;
    });
    struct Release {
        std::atomic<bool> &flag;
        ~Release() { flag = true; }
    } release_on_return{release_unlock};
    ASSERT_TRUE(tqtest::wait_until([&] { return tqtest::listed_slaves(name.c_str()) == 1; }));

    tqtest::TempDir dir;
    tqtest::ChildOptions child_options;
    child_options.working_directory = dir.path().string();
    child_options.environment = {{"TQ_DIRECTORY", base}};
    const char *action = row.moment == Moment::DuringQuitHook ? "--do=hook-wait" : "--do=wait";
    tqtest::RunningChild child({TQ_TEST_BIN_DIR "/probe", action, "--ready=ready",
                                "/LOCK=" + name, "/LOG=run.log", "/ERR=run.log",
                                "/JUNIT=results.xml"},
                               child_options);
    ASSERT_TRUE(tqtest::wait_until([&] { return std::filesystem::exists(dir / "ready"); }));
    ASSERT_TRUE(slave.Locked());

    child.send_signal(SIGINT);
    if (row.moment == Moment::BackToBack) {
        for (int press = 1; press < row.presses; ++press) child.send_signal(SIGINT);
    } else {
        // The first press has begun the shutdown, which now waits on the test.
        if (row.moment == Moment::DuringQuitHook)
            ASSERT_TRUE(tqtest::wait_until([&] { return std::filesystem::exists(dir / "in-hook"); }));
        else
            ASSERT_TRUE(tqtest::wait_until([&] { return unlock_asked.load(); }));
        child.send_signal(SIGINT);
        // Taken (the old code ended here, with status 0 and the slave locked).
        EXPECT_TRUE(child.wait_for_error_text(kShutdownUnderWay));
        for (int press = 2; press < row.presses; ++press) child.send_signal(SIGINT);
        if (row.shutdown_completes) {
            std::ofstream(dir / "go").put('\n');
            release_unlock = true;
        }
    }
    auto r = child.wait();
    // An unlock already sent may still be carried out by the slave once it is let go.
    if (row.moment == Moment::DuringQuitHook) {
        EXPECT_EQ(slave.Locked(), !row.shutdown_completes);
    }
    release_unlock = true;
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 1) << r.err;
    const std::string log = tqtest::read_file(dir / "run.log");
    if (row.shutdown_completes) {
        EXPECT_TRUE(tqtest::log_matches(log, kEndedUnsuccessfully)) << log;
        EXPECT_TRUE(std::filesystem::exists(dir / "results.xml"));
        EXPECT_FALSE(slave.Locked());
    } else {
        // Ended where the shutdown stood: before the end line while the hook ran, after it
        // during the unlock; the results come last and are never written.
        EXPECT_EQ(log.find("Program finished") == std::string::npos,
                  row.moment == Moment::DuringQuitHook)
            << log;
        EXPECT_FALSE(std::filesystem::exists(dir / "results.xml"));
    }
}

const RepeatCase kRepeatCases[] = {
    {"TwoBackToBack", Moment::BackToBack, 2, true, 10},
    {"TwoDuringQuitHook", Moment::DuringQuitHook, 2, true, 20},
    {"TwoDuringUnlock", Moment::DuringUnlock, 2, true, 30},
    {"ThreeDuringQuitHookEndAtOnce", Moment::DuringQuitHook, 3, false, 40},
    {"ThreeDuringUnlockEndAtOnce", Moment::DuringUnlock, 3, false, 50},
};

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedInterrupt, ::testing::ValuesIn(kRepeatCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
