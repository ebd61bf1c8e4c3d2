// The whole text side on one machine: a directory daemon, the terminal agent running a real
// shell on its own pseudo-terminal, and a C test program that locks the agent by name,
// types shell commands and finds their output on the screen it reads back; with a password,
// given so that no other user sees it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "agent_harness/agent_under_test.h"
#include "platform/net/ipv4_address.h"
#include "support/child_process.h"
#include "support/directory_daemon.h"
#include "support/file_text.h"
#include "support/log_match.h"
#include "support/master_in_process.h"
#include "support/temp_dir.h"
#include "tqmaster.h"
#include "tqmaster/core/slave_directory.h"

namespace {

using namespace std::chrono_literals;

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
    ASSERT_TRUE(agent.wait_until_serving());

    tqtest::TempDir dir;
    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    auto r = tqtest::run_child(
        {kProgram, "/SLAVE=00000000/00007F1B0003", "/LOG=shell.log", "/ERR=shell.log"}, options);
    std::string log = tqtest::read_file(dir / "shell.log");
    EXPECT_EQ(r.exit_status, 0) << log << r.out << r.err;
    EXPECT_TRUE(tqtest::log_matches(log, expected_log())) << log;
}

// What others see of a process: its command line and, for its owner, its environment.
std::string proc_text(int pid, const char *what) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + what);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The agent and the test program take their passwords from the environment or a file, as the
// README recommends: the program locks the agent (presenting the password first), drives it,
// renames it and unlocks it at the end, which the directory then shows.
TEST(ShellEndToEnd, APasswordFromTheEnvironmentGuardsTheAgentAndTheProgramGivesIt) {
    tqtest::DirectoryDaemon daemon(address("127.27.0.4"));
    ASSERT_TRUE(daemon.ready());
    tqtest::TempDir dir;
    std::ofstream(dir / "agent-password") << "Open Sesame\n";
    const std::string password_file = (dir / "agent-password").string();
    agenttest::AgentUnderTest agent(address("127.27.0.5"), {"PWD"},
                                    {{"TQ_SAP_DESTINATION", "127.27.0.4"},
                                     {"TQ_SAP_INTERVAL", "1"},
                                     {"TQ_AGENT_PASSWORD_FILE", password_file}});
    ASSERT_TRUE(agent.started());
    ASSERT_TRUE(agent.wait_for_shell());
    EXPECT_EQ(agent.output().find("Please enter the remote password"), std::string::npos);
    // Neither the agent nor its shell keeps the variable.
    EXPECT_EQ(proc_text(agent.pid(), "environ").find("TQ_AGENT_PASSWORD"), std::string::npos);
    EXPECT_EQ(proc_text(agent.shell_pid(), "environ").find("TQ_AGENT_PASSWORD"),
              std::string::npos);

    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    options.environment = {{"TQ_DIRECTORY", "127.27.0.4"}, {"TQ_SLAVE_PASSWORD", "open sesame"}};
    auto r = tqtest::run_child({TQ_TEST_BIN_DIR "/probe", "--do=rename", "--name=PWD-RENAMED",
                                "/LOCK=pwd*:10", "/LOG=run.log"},
                               options);
    EXPECT_EQ(r.exit_status, 0) << tqtest::read_file(dir / "run.log") << r.out << r.err;
    EXPECT_TRUE(
        tqtest::wait_until([] { return tqtest::listed_slaves("PWD-RENAMED") == 1; }, 20000ms));
    EXPECT_EQ(tqtest::read_file(dir / "run.log").find("esame"), std::string::npos);
}

// Given on the command lines, the passwords leave both process lists at once, their length
// included; /LOCK works before /PASSWORD on the command line.
TEST(ShellEndToEnd, CommandLinePasswordsLeaveNoTraceInTheProcessList) {
    tqtest::DirectoryDaemon daemon(address("127.27.0.6"));
    ASSERT_TRUE(daemon.ready());
    agenttest::AgentUnderTest agent(address("127.27.0.7"), {"CMD", "/R=Sesame12345"},
                                    {{"TQ_SAP_DESTINATION", "127.27.0.6"},
                                     {"TQ_SAP_INTERVAL", "1"}});
    ASSERT_TRUE(agent.started());
    ASSERT_TRUE(agent.wait_for_shell());
    EXPECT_EQ(proc_text(agent.pid(), "cmdline"), agenttest::agent_program() + " CMD /R=" +
                                                     std::string(1, '\0'));

    tqtest::TempDir dir;
    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    options.environment = {{"TQ_DIRECTORY", "127.27.0.6"}};
    tqtest::RunningChild program({TQ_TEST_BIN_DIR "/probe", "--do=screen-wait", "--ready=ready",
                                  "/LOCK=cmd*:10", "/PASSWORD=sesame12345", "/LOG=run.log"},
                                 options);
    ASSERT_TRUE(tqtest::wait_until([&] { return std::filesystem::exists(dir / "ready"); },
                                   20000ms))
        << tqtest::read_file(dir / "run.log");
    EXPECT_EQ(proc_text(program.pid(), "cmdline"),
              std::string(TQ_TEST_BIN_DIR "/probe --do=screen-wait --ready=ready "
                                          "/LOCK=cmd*:10 /PASSWORD= /LOG=run.log") +
                  '\0');
    program.send_signal(SIGKILL);
    program.wait();
}

// A slave reconnected after a lock or unlock of another waits idle for the program's next
// call, and an agent drops a connection on which no request comes for a few seconds: the next
// request connects again instead of failing.
TEST(ShellEndToEnd, ARequestAfterTheAgentDroppedAnIdleConnectionConnectsAgain) {
    const tq::net::Ipv4Address agent_address = address("127.27.0.8");
    agenttest::AgentUnderTest agent(agent_address);
    ASSERT_TRUE(agent.started());
    ASSERT_TRUE(agent.wait_for_shell());
    ASSERT_TRUE(tqtest::start_master_in_process());
    short index = tqRegisterSlave("00000000/00007F1B0008", "", "", "", "", "");
    // The shell may run before the agent's communications process listens.
    ASSERT_TRUE(tqtest::wait_until([&] { return agenttest::agent_listening(agent_address); }));
    ASSERT_EQ(tq::connect_as_current(index, nullptr), 0);
    ASSERT_TRUE(tqtest::wait_until([&] { return !agenttest::agent_listening(agent_address); }));
    ASSERT_TRUE(
        tqtest::wait_until([&] { return agenttest::agent_listening(agent_address); }, 20000ms));
    EXPECT_EQ(tqGetScreen(), 0) << tqGetErrno();
    EXPECT_NE(std::string(tqGetScreenText()).find("$"), std::string::npos);
    DeRegisterAllSlaves();
}

}  // namespace
