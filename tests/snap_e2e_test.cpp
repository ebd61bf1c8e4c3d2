// A test program against the terminal agent running a real shell: the first run stores the
// screen a command leaves in a snap file, the second finds the same screen again, and a run
// whose command prints another word fails its synchronisation wait with 1082 after three
// tries, keeps both screens in the file and leaves the readable difference next to its log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "agent_harness/agent_under_test.h"
#include "platform/net/ipv4_address.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

const std::string kProgram = TQ_TEST_BIN_DIR "/screen_snapshot";
const std::string kTool = TQ_TEST_BIN_DIR "/tqsnap";

TEST(SnapshotEndToEnd, StoredScreenMatchesAgainAndAChangedOneFailsReadably) {
    agenttest::AgentUnderTest agent(*tq::net::parse_ipv4("127.32.9.1"));
    ASSERT_TRUE(agent.started());
    ASSERT_TRUE(agent.wait_until_serving());

    tqtest::TempDir dir;
    auto run = [&](const char *word, const std::string &log) {
        tqtest::ChildOptions options;
        options.working_directory = dir.path().string();
        options.environment["SNAPSHOT_WORD"] = word;
        return tqtest::run_child(
            {kProgram, "/SLAVE=00000000/00007F200901", "/LOG=" + log, "/ERR=" + log}, options);
    };

    auto stored = run("STABLE", "store.log");
    std::string log = tqtest::read_file(dir / "store.log");
    ASSERT_EQ(stored.exit_status, 0) << log << stored.err;
    EXPECT_NE(log.find("stored the screen as screen 0"), std::string::npos) << log;

    auto again = run("STABLE", "again.log");
    log = tqtest::read_file(dir / "again.log");
    ASSERT_EQ(again.exit_status, 0) << log << again.err;
    EXPECT_NE(log.find("the screen matches screen 0"), std::string::npos) << log;
    EXPECT_NE(log.find("Program finished SUCCESSFULLY"), std::string::npos) << log;

    auto changed = run("CHANGED", "changed.log");
    log = tqtest::read_file(dir / "changed.log");
    EXPECT_EQ(changed.exit_status, 1) << log << changed.err;
    const std::string difference = "screen_snapshot-screens.snp-screen0.txt";
    EXPECT_NE(log.find("The screen did not match screen 0 of snap file screens.snp within the "
                       "tries allowed; side by side in " +
                       difference),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Program finished UNSUCCESSFULLY"), std::string::npos) << log;
    const std::string text = tqtest::read_file(dir / difference);
    EXPECT_NE(text.find("|snapshot of the day: STABLE"), std::string::npos) << text;
    EXPECT_NE(text.find("|snapshot of the day: CHANGED"), std::string::npos) << text;
    EXPECT_NE(text.find("*   0 |"), std::string::npos) << text;

    // Both screens stay in the file, for the tool as for the library.
    tqtest::ChildOptions in_dir;
    in_dir.working_directory = dir.path().string();
    auto diff = tqtest::run_child({kTool, "--diff", "0", "screens.snp"}, in_dir);
    EXPECT_EQ(diff.exit_status, 1) << diff.err;
    EXPECT_NE(diff.out.find("|snapshot of the day: STABLE"), std::string::npos) << diff.out;
    EXPECT_NE(diff.out.find("|snapshot of the day: CHANGED"), std::string::npos) << diff.out;
}

}  // namespace
