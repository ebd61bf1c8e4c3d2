// The terminal agent as a user runs it, on a pty of the test's own: the shell under its
// pseudo-terminal, typing from the master and from the local keyboard, raw mode and its
// restore, window sizes, the password prompt, the command line, and the ways it ends (Ctrl+D
// at the shell, SIGTERM), each leaving no process and no shared memory segment behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/utsname.h>
#include <termios.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "agent_harness/agent_under_test.h"
#include "agent_harness/test_master.h"
#include "platform/net/ipx_address.h"
#include "platform/net/spx_listener.h"
#include "support/child_process.h"
#include "ttyagent/agent_options.h"
#include "ttyagent/host/pty_host.h"

namespace {

using namespace agenttest;
using tq::net::Ipv4Address;

// What others see of a process: its command line, and for its owner its environment.
std::string proc_text(pid_t pid, const char *what) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + what);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Printed after the terminal's modes are restored, so the line end may come out as "\r\r\n".
constexpr const char *kUnloaded = "The Tarquill slave has been unloaded.\r";

std::string without_returns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::string node_digits(Ipv4Address address) {
    auto ipx = tq::net::make_ipx_address(0, address, 0);
    return tq::net::node_text(&ipx[tq::net::kIpxNodeOffset]);
}

std::string this_os_field() {
    utsname names{};
    uname(&names);
    return tq::ttyagent::os_field(names.release);
}

bool raw(int terminal) {
    termios modes{};
    tcgetattr(terminal, &modes);  // a pty master reports its slave's modes
    return !(modes.c_lflag & (ICANON | ECHO | ISIG)) && !(modes.c_oflag & OPOST);
}

TEST(TerminalAgentSession, TypesWhatTheMasterSendsAndEndsOnCtrlD) {
    const Ipv4Address address = test_address(1, 1);
    AgentUnderTest agent(address);
    ASSERT_TRUE(agent.started());
    ASSERT_TRUE(agent.wait_for_shell());
    // One private segment of 2152 bytes, owner read/write only.
    std::vector<int> segments = tq::ttyagent::host::segments_created_by(agent.pid());
    ASSERT_EQ(segments.size(), 1u);
    shmid_ds segment{};
    ASSERT_EQ(shmctl(segments[0], IPC_STAT, &segment), 0);
    EXPECT_EQ(segment.shm_segsz, 2152u);
    EXPECT_EQ(segment.shm_perm.mode & 0777, 0600);
    EXPECT_EQ(segment.shm_perm.__key, IPC_PRIVATE);
    // Marked for removal while the agent runs: the kernel frees it with the last process.
    EXPECT_NE(segment.shm_perm.mode & SHM_DEST, 0);
    TestMaster master(address);
    ASSERT_TRUE(master.connect()) << master.last_error();

    auto screen = master.screen();
    ASSERT_TRUE(screen) << master.last_error();
    EXPECT_EQ(screen->row(1).rfind("Tarquill Unix terminal slave agent ", 0), 0u) << screen->dump();
    EXPECT_EQ(screen->row(2), "To unload slave, type CTRL-D at the shell prompt.");

    auto reply = master.type("printf 'x%.0s' 1 2 3; echo\r");
    ASSERT_TRUE(reply) << master.last_error();
    EXPECT_EQ((*reply)[1], 0);
    EXPECT_EQ((*reply)[10], 0);
    // Only the command's output is a row of its own: the echoed command shows "x%.0s".
    screen = master.wait_for_screen([](const DecodedScreen &s) { return s.has_row("xxx"); });
    ASSERT_TRUE(screen) << master.last_error();
    master.disconnect();

    // The local terminal showed the same (the status line may come between any two of its
    // writes), in raw mode while the agent runs.
    EXPECT_TRUE(agent.wait_for_output("xxx"));
    EXPECT_TRUE(raw(agent.terminal()));
    agent.type("\x04");
    EXPECT_EQ(agent.wait_exit(), 0);
    EXPECT_NE(agent.output().find(kUnloaded), std::string::npos);
    EXPECT_FALSE(raw(agent.terminal()));
    EXPECT_EQ(agent.leftovers(), "");
}

// Killed outright, every process at once, the agent has no shutdown to remove its segment: the
// kernel frees it, since it was marked for removal as soon as it was attached.
TEST(TerminalAgentSession, KillingEveryProcessLeavesNoSegment) {
    AgentUnderTest agent(test_address(1, 9));
    ASSERT_TRUE(agent.wait_for_shell());
    ASSERT_EQ(tq::ttyagent::host::segments_created_by(agent.pid()).size(), 1u);
    std::vector<tq::ttyagent::host::ProcessEntry> processes =
        tq::ttyagent::host::living_in_session(agent.pid());
    EXPECT_GE(processes.size(), 4u);  // start-up (input), communications, output, SAP sender
    for (const auto &process : processes) ::kill(process.pid, SIGKILL);
    EXPECT_TRUE(agent.wait_exit());
    EXPECT_TRUE(tqtest::wait_until(
        [&] { return tq::ttyagent::host::segments_created_by(agent.pid()).empty(); }));
    // The shell, left without its terminal, may still be going; it is ended here.
    EXPECT_EQ(agent.leftovers().find("segment"), std::string::npos);
}

TEST(TerminalAgentSession, SigtermEndsEveryProcessWhileAMasterIsConnected) {
    const Ipv4Address address = test_address(1, 2);
    AgentUnderTest agent(address);
    ASSERT_TRUE(agent.wait_for_shell());
    TestMaster master(address);
    ASSERT_TRUE(master.connect()) << master.last_error();
    ASSERT_TRUE(master.screen());
    // A job in the foreground of the shell goes with it.
    ASSERT_TRUE(master.type("sleep 1000\r"));
    ASSERT_TRUE(
        master.wait_for_screen([](const DecodedScreen &s) { return s.has_row("$ sleep 1000"); }));
    agent.signal(SIGTERM);
    EXPECT_TRUE(master.closed_by_agent());
    EXPECT_EQ(agent.wait_exit(), 0);
    EXPECT_NE(agent.output().find(kUnloaded), std::string::npos);
    EXPECT_FALSE(raw(agent.terminal()));
    EXPECT_EQ(agent.leftovers(), "");
}

TEST(TerminalAgentSession, SigtermWhileAdvertisingEndsEveryProcess) {
    const Ipv4Address address = test_address(1, 3);
    AgentUnderTest agent(address, {"/R"}, {{"TQ_SAP_INTERVAL", "0.05"}});
    ASSERT_TRUE(agent.wait_for_shell());
    ASSERT_TRUE(tqtest::wait_until([&] { return agent.process_named("ttyagent-sapout") != 0; }));
    agent.signal(SIGTERM);
    EXPECT_EQ(agent.wait_exit(), 0);
    EXPECT_EQ(agent.leftovers(), "");
}

TEST(TerminalAgentSession, TheLocalKeyboardAndTheWindowSizeReachTheShell) {
    const Ipv4Address address = test_address(1, 4);
    AgentUnderTest agent(address);
    ASSERT_TRUE(agent.wait_for_shell());
    TestMaster master(address);
    ASSERT_TRUE(master.connect());
    agent.type("stty size\r");
    EXPECT_TRUE(master.wait_for_screen([](const DecodedScreen &s) {
        return s.has_row("25 80") && s.at_prompt();
    })) << master.last_error();
    agent.resize(100, 30);
    agent.type("stty size\r");
    EXPECT_TRUE(master.wait_for_screen([](const DecodedScreen &s) { return s.has_row("30 100"); }))
        << master.last_error();
    agent.type("\x04");
    EXPECT_EQ(agent.wait_exit(), 0);
    EXPECT_EQ(agent.leftovers(), "");
}

TEST(TerminalAgentSession, ThePromptedPasswordIsNeverShownAndKeepsItsCase) {
    const Ipv4Address address = test_address(1, 5);
    AgentUnderTest agent(address, {});
    ASSERT_TRUE(
        agent.wait_for_output("Please enter the remote password for this slave.\r\n"
                              "(Just hit return for no password)\r\n"));
    agent.type("Open\x7fSesame\r");
    ASSERT_TRUE(agent.wait_for_shell());
    TestMaster master(address);
    ASSERT_TRUE(master.connect());
    auto refused = master.screen();
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->password_refused);
    EXPECT_TRUE(refused->text.empty());
    auto accepted = master.screen("OPESESAME");
    ASSERT_TRUE(accepted) << master.last_error();
    EXPECT_FALSE(accepted->password_refused);
    EXPECT_FALSE(accepted->text.empty());
    master.disconnect();
    agent.type("\x04");
    EXPECT_EQ(agent.wait_exit(), 0);
    EXPECT_EQ(agent.output().find("Sesame"), std::string::npos);
    EXPECT_EQ(agent.leftovers(), "");
}

TEST(TerminalAgentSession, AnEmptyPasswordAtThePromptMeansNone) {
    const Ipv4Address address = test_address(1, 6);
    AgentUnderTest agent(address, {});
    ASSERT_TRUE(agent.wait_for_output("(Just hit return for no password)\r\n"));
    agent.type("\r");
    ASSERT_TRUE(agent.wait_for_shell());
    TestMaster master(address);
    ASSERT_TRUE(master.connect());
    auto screen = master.screen();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->password_refused);
}

TEST(TerminalAgentSession, SigtermAtThePasswordPromptLeavesNothing) {
    const Ipv4Address address = test_address(1, 7);
    AgentUnderTest agent(address, {});
    ASSERT_TRUE(agent.wait_for_output("(Just hit return for no password)\r\n"));
    agent.signal(SIGTERM);
    EXPECT_EQ(agent.wait_exit(), 0);
    EXPECT_FALSE(raw(agent.terminal()));
    EXPECT_EQ(agent.leftovers(), "");
}

// The command line's password leaves the process list, its length included; the password
// from the environment leaves the agent's environment, and its shell never sees it. Both
// are accepted ignoring case, as any password.
TEST(TerminalAgentSession, PasswordsLeaveNoTraceWhereOthersLook) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<EnvironmentChange> environment;
        std::string command_line;  // after the agent's path
        std::string password;
    };
    const std::vector<Case> cases = {
        {{"ABC", "/R=Hidden"}, {}, " ABC /R=", "hidden"},
        {{"ABC", "/R", "Hidden12345"}, {}, " ABC /R", "HIDDEN12345"},
        {{"ABC"}, {{"TQ_AGENT_PASSWORD", "From Env"}}, std::string("\0ABC", 4), "from env"},
    };
    int host = 8;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command_line);
        const Ipv4Address address = test_address(1, host);
        host = host == 8 ? 32 : host + 1;
        AgentUnderTest agent(address, c.arguments, c.environment);
        ASSERT_TRUE(agent.wait_for_shell());
        EXPECT_EQ(proc_text(agent.pid(), "cmdline"), agent_program() + c.command_line + '\0');
        for (pid_t pid : {agent.pid(), agent.shell_pid()})
            EXPECT_EQ(proc_text(pid, "environ").find("TQ_AGENT_PASSWORD"), std::string::npos);
        TestMaster master(address);
        ASSERT_TRUE(master.connect());
        auto screen = master.screen(c.password);
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->password_refused);
    }
}

// An unreadable password file is a start-up failure: the agent never runs without the
// password its operator meant to set.
TEST(TerminalAgentSession, AnUnreadablePasswordFileStopsTheStart) {
    AgentUnderTest agent(test_address(1, 35), {"ABC"},
                         {{"TQ_AGENT_PASSWORD_FILE", "/nonexistent/password"}});
    EXPECT_EQ(agent.wait_exit(), 1);
    EXPECT_NE(agent.output().find("/nonexistent/password"), std::string::npos);
    EXPECT_EQ(agent.leftovers(), "");
}

TEST(TerminalAgentSession, TheStatusLineShowsTheNameBuiltFromTheCommandLine) {
    struct Case {
        std::vector<std::string> arguments;
        std::string name;  // empty: "ABC" + OS field + ... + "FIELDNAME1"
    };
    const std::vector<Case> cases = {
        {{"ABCD", "FIELDNAME12", "/R"}, ""},
        {{"/S=MYSLAVE", "IGNORED", "/R"}, "MYSLAVE"},
    };
    int host = 10;
    for (const Case &c : cases) {
        const Ipv4Address address = test_address(1, host++);
        std::string name = c.name.empty() ? "ABC" + this_os_field() + "00000000" + "00000000" +
                                                node_digits(address) + "FIELDNAME1"
                                          : c.name;
        AgentUnderTest agent(address, c.arguments);
        // Right-aligned on the first line, the cursor saved and restored around it.
        std::string status = name + " [00000000/" + node_digits(address) + "]";
        std::string expected =
            "\0337\x1b[1;" + std::to_string(81 - status.size()) + "H" + status + "\0338";
        EXPECT_TRUE(agent.wait_for_output(expected)) << agent.output();
    }
}

TEST(TerminalAgentSession, HelpAndInvalidOptionsExitWithStatus1) {
    struct Case {
        std::string argument;
        std::string starts;
    };
    const std::vector<Case> cases = {
        {"/H", "TTYAGENT /H\t\t\t(Displays this help screen)\n"},
        {"/Z", "\a\n" + agent_program() + ": Invalid Option specified\nTTYAGENT /H\t\t\t"},
    };
    int host = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argument);
        AgentUnderTest agent(test_address(1, host++), {c.argument});
        EXPECT_EQ(agent.wait_exit(), 1);
        std::string shown = without_returns(agent.output());
        EXPECT_EQ(shown.rfind(c.starts, 0), 0u) << shown;
        EXPECT_NE(shown.find("Mneumonics                 = "), std::string::npos);
        EXPECT_EQ(agent.leftovers(), "");
    }
}

// A lease outside its range is named with its value and the range, on the command line as in
// the environment; nothing starts.
TEST(TerminalAgentSession, ALeaseOutsideItsRangeIsNamedWithTheRange) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<EnvironmentChange> environment;
        std::string shown;
    };
    const std::string range = ": the lease is a number of seconds, more than 0 and at most 86400 "
                              "(a day)\n";
    const std::vector<Case> cases = {
        {{"/R", "/L=abc"}, {}, "\n" + agent_program() + ": /L=abc" + range},
        {{"/R"}, {{"TQ_AGENT_LEASE", "abc"}}, "TQ_AGENT_LEASE=abc" + range},
    };
    int host = 50;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        AgentUnderTest agent(test_address(1, host++), c.arguments, c.environment);
        EXPECT_EQ(agent.wait_exit(), 1);
        std::string shown = without_returns(agent.output());
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Invalid Option"), std::string::npos) << shown;
        EXPECT_EQ(agent.leftovers(), "");
    }
}

TEST(TerminalAgentSession, AnAddressInUseExitsWithStatus2AndLeavesNothing) {
    const Ipv4Address address = test_address(1, 30);
    tq::net::SpxListener other_agent;
    ASSERT_TRUE(other_agent.listen(address).ok());
    AgentUnderTest agent(address);
    EXPECT_EQ(agent.wait_exit(), 2);
    EXPECT_NE(agent.output().find("t_bind: Address already in use"), std::string::npos)
        << agent.output();
    EXPECT_NE(
        agent.output().find("Check to see if the slave is already loaded by typing ps -a\r\n"),
        std::string::npos);
    EXPECT_FALSE(raw(agent.terminal()));
    EXPECT_EQ(agent.leftovers(), "");
}

// Without a terminal on standard input the agent skips the terminal modes, gives the shell
// 80 x 25, and goes on when its input ends: the master still drives the shell.
TEST(TerminalAgentSession, RunsHeadless) {
    const Ipv4Address address = test_address(1, 31);
    tqtest::ChildOptions options;
    for (const auto &change : agent_environment(address))
        options.environment[change.name] = change.value;
    options.time_limit = std::chrono::seconds(60);
    tqtest::RunningChild child({agent_program(), "/R"}, options);

    TestMaster master(address);
    ASSERT_TRUE(master.connect()) << master.last_error();
    ASSERT_TRUE(master.wait_for_screen([](const DecodedScreen &s) { return s.has_row("$"); }));
    ASSERT_TRUE(master.type("stty size\r"));
    EXPECT_TRUE(master.wait_for_screen([](const DecodedScreen &s) { return s.has_row("25 80"); }))
        << master.last_error();
    master.disconnect();

    // Its processes, to check afterwards that none is left.
    std::vector<pid_t> processes;
    std::vector<pid_t> parents = {child.pid()};
    while (!parents.empty()) {
        pid_t parent = parents.back();
        parents.pop_back();
        for (const auto &entry : tq::ttyagent::host::children_of(parent)) {
            processes.push_back(entry.pid);
            parents.push_back(entry.pid);
        }
    }
    EXPECT_GE(processes.size(), 3u);

    child.send_signal(SIGTERM);
    tqtest::ChildResult result = child.wait();
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_NE(result.out.find(kUnloaded), std::string::npos);
    for (pid_t pid : processes) EXPECT_NE(kill(pid, 0), 0) << pid;
    EXPECT_TRUE(tq::ttyagent::host::segments_created_by(child.pid()).empty());
}

}  // namespace
