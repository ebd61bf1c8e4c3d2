// Ctrl+C while the test program waits for a slave that does not answer: the shutdown must
// still run (end line, exit status 1) instead of hanging behind the blocked wait.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>

#include "refslave/ref_slave.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/log_match.h"
#include "support/temp_dir.h"

namespace {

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
    EXPECT_TRUE(tqtest::log_matches(tqtest::read_file(dir / "run.log"),
                                    "Tarquill master runtime\nBegan program " TQ_TEST_BIN_DIR
                                    "/probe on <TIME>\nProgram finished UNSUCCESSFULLY on <TIME>\n"))
        << tqtest::read_file(dir / "run.log");
}

}  // namespace
