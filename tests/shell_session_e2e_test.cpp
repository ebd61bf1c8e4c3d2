// The whole text side on one machine: a directory daemon, the terminal agent running a real
// shell on its own pseudo-terminal, and a C test program that locks the agent by name,
// types shell commands and finds their output on the screen it reads back.
#include <gtest/gtest.h>

#include "agent_harness/agent_under_test.h"
#include "platform/net/ipv4_address.h"
#include "support/child_process.h"
#include "support/directory_daemon.h"
#include "support/file_text.h"
#include "support/log_match.h"
#include "support/temp_dir.h"

namespace {

tq::net::Ipv4Address address(const char *text) { return *tq::net::parse_ipv4(text); }

const std::string kProgram = TQ_TEST_BIN_DIR "/shell_session";

std::string expected_log() {
    return "Tarquill master runtime\nBegan program " + kProgram + " on <TIME>\n"
           "\"printf 'x%.0s' 1 2 3; echo\" printed \"xxx\"\n"
           "\"echo done-$((6*7))\" printed \"done-42\"\n"
           "Program finished SUCCESSFULLY on <TIME>\n";
}

TEST(ShellEndToEnd, TestProgramLocksTheAgentByNameAndDrivesItsShell) {
    tqtest::DirectoryDaemon daemon(address("127.27.0.1"));
    ASSERT_TRUE(daemon.ready());
    agenttest::AgentUnderTest agent(address("127.27.0.2"), {"DEM", "/R"},
                                    {{"TQ_SAP_DESTINATION", "127.27.0.1"},
                                     {"TQ_SAP_INTERVAL", "1"}});
    ASSERT_TRUE(agent.started());
    ASSERT_TRUE(agent.wait_for_shell());

    tqtest::TempDir dir;
    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    options.environment = {{"TQ_DIRECTORY", "127.27.0.1"}};
    auto r = tqtest::run_child({kProgram, "/LOCK=dem*:10", "/LOG=shell.log", "/ERR=shell.log"},
                               options);
    std::string log = tqtest::read_file(dir / "shell.log");
    EXPECT_EQ(r.exit_status, 0) << log << r.out << r.err;
    EXPECT_TRUE(tqtest::log_matches(log, expected_log())) << log;
}

TEST(ShellEndToEnd, TestProgramReachesTheAgentByIdentifier) {
    agenttest::AgentUnderTest agent(address("127.27.0.3"));
    ASSERT_TRUE(agent.started());
    ASSERT_TRUE(agent.wait_for_shell());

    tqtest::TempDir dir;
    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    auto r = tqtest::run_child(
        {kProgram, "/SLAVE=00000000/00007F1B0003", "/LOG=shell.log", "/ERR=shell.log"}, options);
    std::string log = tqtest::read_file(dir / "shell.log");
    EXPECT_EQ(r.exit_status, 0) << log << r.out << r.err;
    EXPECT_TRUE(tqtest::log_matches(log, expected_log())) << log;
}

}  // namespace
