// The examples that type shell commands work whatever prompt the user's shell shows: each
// first gives the shell the prompt the library knows for a Unix host ("$ "). A root shell's
// "# " and an ordinary user's "name@host:~$ " stand for the prompts users have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_harness/agent_under_test.h"
#include "platform/net/ipv4_address.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

const std::string kCommandOutput = TQ_TEST_BIN_DIR "/command_output";
const std::string kScreenSnapshot = TQ_TEST_BIN_DIR "/screen_snapshot";

struct PromptCase {
    const char *prompt;
    const char *address;
    const char *slave;
};

// Each test has agents of its own, as tests run side by side.
const std::vector<PromptCase> kCommandOutputPrompts = {
    {"# ", "127.44.20.1", "/SLAVE=00000000/00007F2C1401"},
    {"tester@lab:~$ ", "127.44.20.2", "/SLAVE=00000000/00007F2C1402"},
};
const std::vector<PromptCase> kScreenSnapshotPrompts = {
    {"# ", "127.44.20.3", "/SLAVE=00000000/00007F2C1403"},
    {"tester@lab:~$ ", "127.44.20.4", "/SLAVE=00000000/00007F2C1404"},
};

// The harness's own wait looks for its "$ " prompt: this one for the case's prompt, then for
// the agent's endpoint.
bool serving(const agenttest::AgentUnderTest &agent, const PromptCase &c) {
    return agent.wait_for_output(c.prompt) &&
           tqtest::wait_until([&] { return agenttest::agent_listening(agent.address()); });
}

// Runs `program` against the slave in `dir`; the log's text (with the error lines) and the
// exit status.
std::pair<int, std::string> run_example(const std::string &program, const PromptCase &c,
                                        const tqtest::TempDir &dir, const std::string &log) {
    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    auto r = tqtest::run_child({program, c.slave, "/LOG=" + log, "/ERR=" + log}, options);
    return {r.exit_status, tqtest::read_file(dir / log) + r.out + r.err};
}

// Runs `check` once for each case, in a fresh folder, with an agent serving whose shell
// shows the case's prompt.
template <typename Check>
void for_each_prompt(const std::vector<PromptCase> &cases, Check check) {
    for (const PromptCase &c : cases) {
        SCOPED_TRACE(c.prompt);
        agenttest::AgentUnderTest agent(*tq::net::parse_ipv4(c.address), {"/R"},
                                        {{"PS1", c.prompt}});
        ASSERT_TRUE(agent.started());
        ASSERT_TRUE(serving(agent, c));
        tqtest::TempDir dir;
        check(c, dir);
    }
}

TEST(ExamplePromptsEndToEnd, CommandOutputFindsTheOutputWhateverThePrompt) {
    for_each_prompt(kCommandOutputPrompts, [](const PromptCase &c, const tqtest::TempDir &dir) {
        auto [status, log] = run_example(kCommandOutput, c, dir, "output.log");
        EXPECT_EQ(status, 0) << log;
        EXPECT_NE(log.find("phrase across the line break: as expected\n"), std::string::npos)
            << log;
        EXPECT_NE(log.find("output gone after clear: as expected\n"), std::string::npos) << log;
    });
}

TEST(ExamplePromptsEndToEnd, ScreenSnapshotStoresAndMatchesWhateverThePrompt) {
    for_each_prompt(kScreenSnapshotPrompts, [](const PromptCase &c, const tqtest::TempDir &dir) {
        auto [stored, store_log] = run_example(kScreenSnapshot, c, dir, "store.log");
        EXPECT_EQ(stored, 0) << store_log;
        EXPECT_NE(store_log.find("stored the screen as screen 0"), std::string::npos)
            << store_log;
        auto [again, again_log] = run_example(kScreenSnapshot, c, dir, "again.log");
        EXPECT_EQ(again, 0) << again_log;
        EXPECT_NE(again_log.find("the screen matches screen 0"), std::string::npos) << again_log;
    });
}

}  // namespace
