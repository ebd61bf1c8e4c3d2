// A test program against the terminal agent running a real shell: it types a command at
// the prompt, waits for the output and the next prompt, defines the window between the two
// prompts and finds the output there, plainly and with a wildcard phrase across a line
// break; then clears the terminal and waits for the output to go.
#include <gtest/gtest.h>

#include <string>

#include "agent_harness/agent_under_test.h"
#include "platform/net/ipv4_address.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/log_match.h"
#include "support/temp_dir.h"

namespace {

tq::net::Ipv4Address address(const char *text) { return *tq::net::parse_ipv4(text); }

const std::string kProgram = TQ_TEST_BIN_DIR "/command_output";

TEST(CommandOutputEndToEnd, FindsTheOutputBetweenPromptsAcrossALineBreak) {
    agenttest::AgentUnderTest agent(address("127.31.5.1"));
    ASSERT_TRUE(agent.started());
    ASSERT_TRUE(agent.wait_until_serving());

    tqtest::TempDir dir;
    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    auto r = tqtest::run_child(
        {kProgram, "/SLAVE=00000000/00007F1F0501", "/LOG=output.log", "/ERR=output.log"},
        options);
    std::string log = tqtest::read_file(dir / "output.log");
    EXPECT_EQ(r.exit_status, 0) << log << r.out << r.err;
    EXPECT_TRUE(tqtest::log_matches(log, "Tarquill master runtime\n"
                                         "Began program " + kProgram + " on <TIME>\n"
                                         "the window starts with \"first line\"\n"
                                         "plain text: as expected\n"
                                         "plain text in other case: as expected\n"
                                         "phrase across the line break: as expected\n"
                                         "the typed command is not in the window: as expected\n"
                                         "output gone after clear: as expected\n"
                                         "Program finished SUCCESSFULLY on <TIME>\n"))
        << log;
}

}  // namespace
