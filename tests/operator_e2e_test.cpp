// The operator's day, end to end, on loopback: a directory daemon, terminal agents, the slave
// scan utility listing, locking into the node file and unlocking; a test program that takes
// its slaves from the node file; the agents' lease after a master was killed or stopped; the
// master's reply deadline against a stopped agent; and the results files a CI server reads,
// checked with a real XML parser.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "agent_harness/agent_under_test.h"
#include "ttyagent/host/pty_host.h"
#include "platform/directory/zvcal.h"
#include "support/child_process.h"
#include "support/directory_daemon.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "support/xml_lint.h"

namespace {

using namespace agenttest;
using tq::net::Ipv4Address;

Ipv4Address operator_address(int group, int host) {
    return Ipv4Address::from_octets(127, 33, static_cast<std::uint8_t>(group),
                                    static_cast<std::uint8_t>(host));
}

std::string slavescan() { return TQ_TEST_BIN_DIR "/slavescan"; }
std::string probe() { return TQ_TEST_BIN_DIR "/operator_probe"; }

std::vector<EnvironmentChange> advertising_to(Ipv4Address daemon,
                                              std::vector<EnvironmentChange> more = {}) {
    std::vector<EnvironmentChange> changes = {{"TQ_SAP_DESTINATION", tq::net::to_text(daemon)},
                                              {"TQ_SAP_INTERVAL", "0.2"}};
    changes.insert(changes.end(), more.begin(), more.end());
    return changes;
}

std::string identifier_of(Ipv4Address address) {
    char text[32];
    std::snprintf(text, sizeof text, "00000000/0000%08X", address.host_order);
    return text;
}

// A program run in the test's folder, with the directory daemon of the test.
class OperatorDay : public ::testing::Test {
  protected:
    tqtest::ChildOptions options(std::map<std::string, std::optional<std::string>> more = {}) {
        tqtest::ChildOptions o;
        o.working_directory = dir.path().string();
        o.environment = {{"TQ_DIRECTORY", directory_}};
        for (auto &[name, value] : more) o.environment[name] = value;
        o.time_limit = std::chrono::seconds(60);
        return o;
    }
    tqtest::ChildResult scan(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), slavescan());
        return tqtest::run_child(arguments, options());
    }
    bool start_directory(Ipv4Address address) {
        directory_ = tq::net::to_text(address);
        daemon_.emplace(address);
        return daemon_->ready();
    }
    bool exists(const std::string &name) { return std::filesystem::exists(dir / name); }

    tqtest::TempDir dir;
    std::string directory_;
    std::optional<tqtest::DirectoryDaemon> daemon_;
};

TEST_F(OperatorDay, ScanLockRunAndUnlockThreeAgents) {
    const Ipv4Address daemon = operator_address(1, 1);
    ASSERT_TRUE(start_directory(daemon));
    std::vector<std::unique_ptr<AgentUnderTest>> agents;
    for (int host = 2; host <= 4; ++host) {
        const std::string id = "OP" + std::to_string(host);
        agents.push_back(std::make_unique<AgentUnderTest>(
            operator_address(1, host), std::vector<std::string>{id, "LAB", "/R"},
            advertising_to(daemon)));
    }
    for (auto &agent : agents) ASSERT_TRUE(agent->wait_for_shell());
    ASSERT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("OP*") == 3; }, 20s));

    // Listing: one line per slave with its identifier and type, then the count.
    auto listed = scan({"/S=op*"});
    EXPECT_EQ(listed.exit_status, 0) << listed.out << listed.err;
    EXPECT_NE(listed.out.find("Slave Name                                      Network/Node "
                              "Address    Type\n"),
              std::string::npos);
    for (int host = 2; host <= 4; ++host)
        EXPECT_NE(listed.out.find("[" + identifier_of(operator_address(1, host)) + "] [ 546]\n"),
                  std::string::npos)
            << listed.out;
    EXPECT_NE(listed.out.find("\n\t3 Slave(s) found (with Name \"OP*\" and Type 546).\n"),
              std::string::npos)
        << listed.out;

    // Locking two: written to the node file, and they stop advertising.
    auto locked = scan({"/S=OP*", "/L=2"});
    EXPECT_EQ(locked.exit_status, 0) << locked.out << locked.err;
    EXPECT_NE(locked.out.find("\nLocking Slaves...\n\tTurn OFF SAP for "), std::string::npos);
    EXPECT_NE(locked.out.find("Locked 2 Slave(s)\n"), std::string::npos) << locked.out;
    const std::string node_file = tqtest::read_file(dir / "NODE.CFG");
    EXPECT_EQ(node_file.rfind("TEMPLATE SAP_TEMPLATE NODE: SHORTNAME: OSNAME: SHELL: DRIVER: "
                              "FIELD: FULLNAME:\n",
                              0),
              0u)
        << node_file;
    EXPECT_EQ(std::count(node_file.begin(), node_file.end(), '\n'), 3) << node_file;
    EXPECT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("OP*") == 1; }, 20s));

    // A test program without slave options drives both from the node file.
    auto run = tqtest::run_child({probe(), "--do=drive-all"}, options());
    EXPECT_EQ(run.exit_status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("slave 0 OP"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slave 1 OP"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("slave 2 "), std::string::npos) << run.out;
    EXPECT_EQ(tqtest::listed_slaves("OP*"), 1);

    // Locking the third appends its row, without a second template line.
    auto appended = scan({"OP*", "NODE.CFG", "546", "1"});
    EXPECT_EQ(appended.exit_status, 0) << appended.out << appended.err;
    EXPECT_NE(appended.out.find("Locked 1 Slave(s)\n"), std::string::npos) << appended.out;
    const std::string appended_file = tqtest::read_file(dir / "NODE.CFG");
    EXPECT_EQ(appended_file.rfind(node_file, 0), 0u) << appended_file;
    EXPECT_EQ(std::count(appended_file.begin(), appended_file.end(), '\n'), 4) << appended_file;
    EXPECT_EQ(appended_file.find("\nTEMPLATE"), std::string::npos) << appended_file;
    EXPECT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("OP*") == 0; }, 20s));

    // Unlocking: all three advertise again and the file is gone.
    auto unlocked = scan({"/U"});
    EXPECT_EQ(unlocked.exit_status, 0) << unlocked.out << unlocked.err;
    EXPECT_NE(unlocked.out.find("\nUnlocking Slaves...\n\tTurn ON SAP for "), std::string::npos);
    EXPECT_NE(unlocked.out.find("Unlocked 3 Slave(s)\n"), std::string::npos) << unlocked.out;
    EXPECT_FALSE(exists("NODE.CFG"));
    EXPECT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("OP*") == 3; }, 20s));

    // More than there are, without force: the texts, nothing locked, no file.
    auto too_many = scan({"/S=OP*", "/L=5"});
    EXPECT_EQ(too_many.exit_status, 1);
    EXPECT_NE(too_many.out.find("\tCannot lock 5 Slave(s)\n\tOnly 3 Slave(s) found (with Name "
                                "\"OP*\" and Type 546).\n"),
              std::string::npos)
        << too_many.out;
    EXPECT_FALSE(exists("NODE.CFG"));
    EXPECT_EQ(tqtest::listed_slaves("OP*"), 3);

    // Waiting: one dot a second while too few advertise, then the same failure.
    auto waited = scan({"/S=OP*", "/L=5", "/W2"});
    EXPECT_EQ(waited.exit_status, 1);
    EXPECT_NE(waited.out.find(".\tCannot lock 5 Slave(s)\n"), std::string::npos) << waited.out;
    EXPECT_FALSE(exists("NODE.CFG"));

    // With force: as many as there are.
    auto forced = scan({"/S=OP*", "/L=5", "/F"});
    EXPECT_EQ(forced.exit_status, 0) << forced.out << forced.err;
    EXPECT_NE(forced.out.find("\tOnly 3 Slave(s) found (with Name \"OP*\" and Type 546).\n"
                              "Locked 3 Slave(s)\n"),
              std::string::npos)
        << forced.out;
    EXPECT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("OP*") == 0; }, 20s));
    auto released = scan({"/U"});
    EXPECT_NE(released.out.find("Unlocked 3 Slave(s)\n"), std::string::npos) << released.out;
    EXPECT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("OP*") == 3; }, 20s));

    // Unlocking with no node file: the texts and status 1.
    auto missing = scan({"/U"});
    EXPECT_EQ(missing.exit_status, 1);
    EXPECT_NE(missing.out.find("\n\tCannot unlock Slave(s)\n\tCannot open file \"NODE.CFG\" "
                               "in read mode\n"),
              std::string::npos)
        << missing.out;
}

// Unlocking with slaves that cannot be reached: the others are unlocked all the same, the
// node file keeps only the unreached slaves' rows (whole, as they were), the output names them
// and the status is 1; once the slaves are back, unlocking again finishes the job.
TEST_F(OperatorDay, UnlockGoesOnPastASlaveItCannotReach) {
    const Ipv4Address daemon = operator_address(5, 1);
    ASSERT_TRUE(start_directory(daemon));
    std::map<std::string, std::unique_ptr<AgentUnderTest>> agents;  // by identifier
    auto start_agent = [&](int host) {
        const Ipv4Address address = operator_address(5, host);
        auto agent = std::make_unique<AgentUnderTest>(
            address, std::vector<std::string>{"UN" + std::to_string(host), "LAB", "/R"},
            advertising_to(daemon));
        bool ready = agent->wait_until_serving();
        agents[identifier_of(address)] = std::move(agent);
        return ready;
    };
    for (int host = 2; host <= 4; ++host) ASSERT_TRUE(start_agent(host));
    ASSERT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("UN*") == 3; }, 20s));
    auto locked = scan({"/S=UN*", "/L=3"});
    ASSERT_EQ(locked.exit_status, 0) << locked.out << locked.err;
    const std::string node_file = tqtest::read_file(dir / "NODE.CFG");
    ASSERT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("UN*") == 0; }, 20s));

    // The rows' lines, in file order, and each one's identifier.
    const std::size_t first_row = node_file.find("\nSAP_TEMPLATE") + 1;
    const std::string template_line = node_file.substr(0, first_row);
    std::vector<std::string> rows, ids;
    for (std::size_t at = first_row; at < node_file.size();) {
        std::size_t end = node_file.find('\n', at) + 1;
        rows.push_back(node_file.substr(at, end - at));
        ids.push_back(rows.back().substr(rows.back().find('"') + 1, 21));
        at = end;
    }
    ASSERT_EQ(rows.size(), 3u) << node_file;
    auto host_of = [](const std::string &id) {
        return static_cast<int>(std::stoul(id.substr(15), nullptr, 16) & 0xFF);
    };
    // The first and the last row's slaves go away: the old utility ended at the first, the
    // other two left locked. The last line has lost its line end (edited by hand), and is
    // kept as it stands all the same.
    for (int gone : {0, 2}) {
        ASSERT_EQ(agents.count(ids[gone]), 1u) << node_file;
        agents.erase(ids[gone]);
    }
    rows[2].pop_back();
    tqtest::write_file(dir / "NODE.CFG", template_line + rows[0] + rows[1] + rows[2]);

    auto partly = scan({"/U"});
    EXPECT_EQ(partly.exit_status, 1) << partly.out << partly.err;
    EXPECT_NE(partly.out.find("Unlocked 1 Slave(s)\n\tCannot unlock 2 Slave(s):\n\t\t" + ids[0] +
                              "\n\t\t" + ids[2] + "\n\tThe file \"NODE.CFG\" keeps their rows\n"),
              std::string::npos)
        << partly.out;
    EXPECT_NE(partly.err.find("Cannot connect to the slave"), std::string::npos) << partly.err;
    EXPECT_EQ(tqtest::read_file(dir / "NODE.CFG"), template_line + rows[0] + rows[2]);
    EXPECT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("UN*") == 1; }, 20s));

    ASSERT_TRUE(start_agent(host_of(ids[0])));
    ASSERT_TRUE(start_agent(host_of(ids[2])));
    auto rest = scan({"/U"});
    EXPECT_EQ(rest.exit_status, 0) << rest.out << rest.err;
    EXPECT_NE(rest.out.find("\tTurn ON SAP for " + ids[0] + "\n\tTurn ON SAP for " + ids[2] +
                            "\nUnlocked 2 Slave(s)\n"),
              std::string::npos)
        << rest.out;
    EXPECT_FALSE(exists("NODE.CFG"));
    EXPECT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("UN*") == 3; }, 20s));
}

TEST_F(OperatorDay, HelpAndBadCommandLinesEndWithStatusOne) {
    struct Case {
        std::vector<std::string> arguments;
        std::string first_text;
    };
    const std::vector<Case> cases = {
        {{"/?"}, "\nUsage: slavescan [Options] \n"},
        {{"/X"}, "\nslavescan: Invalid Option specified\n\nUsage: slavescan [Options] \n"},
        {{"a", "b", "c", "d", "e", "f", "g"},
         "\nslavescan: Too many arguments on command line\n\nUsage: slavescan [Options] \n"},
    };
    directory_ = tq::net::to_text(operator_address(1, 9));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first_text);
        auto r = scan(c.arguments);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_FALSE(r.timed_out);  // no pause without a terminal
        EXPECT_NE(r.out.find(c.first_text), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("\n>>> Enter = More  C = Continuous  Esc = Cancel\nNotes:\n"),
                  std::string::npos)
            << r.out;
    }
}

// Everything a program on a pty has shown so far, read until `text` shows or the program
// ends (bounded); the text read.
std::string read_pty_until(int master, const std::string &text, std::string &seen) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd readable{master, POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0) continue;
        char buffer[4096];
        ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count <= 0) break;  // the program ended and let go of the pty
        seen.append(buffer, static_cast<std::size_t>(count));
    }
    return seen;
}

// On a terminal the help waits for one key before its notes: Enter goes on, Esc cancels.
TEST_F(OperatorDay, HelpPausesOnATerminal) {
    struct Case {
        std::string key;
        bool notes;
    };
    const std::vector<Case> cases = {{"\r", true}, {"c", true}, {"\x1b", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.notes ? "goes on" : "cancels");
        tq::ttyagent::host::AgentOnPty program;
        ASSERT_TRUE(program.start({slavescan(), "/?"}, {{"TQ_DIRECTORY", "127.33.1.9"}}));
        std::string seen;
        read_pty_until(program.master(), "Esc = Cancel", seen);
        ASSERT_NE(seen.find("Esc = Cancel"), std::string::npos) << seen;
        // Waiting for the key: nothing after the prompt, the program still running.
        EXPECT_EQ(seen.find("Notes:"), std::string::npos);
        EXPECT_FALSE(program.poll_exit());
        ASSERT_EQ(::write(program.master(), c.key.data(), c.key.size()),
                  static_cast<ssize_t>(c.key.size()));
        read_pty_until(program.master(), "Program finished", seen);
        EXPECT_EQ(program.wait(20s), 1);
        EXPECT_EQ(seen.find("Notes:") != std::string::npos, c.notes) << seen;
    }
}

// A locked agent whose master was killed advertises again after its lease; one without a
// lease stays withdrawn.
TEST_F(OperatorDay, LeaseFreesASlaveWhoseMasterWasKilled) {
    const Ipv4Address daemon = operator_address(2, 1);
    ASSERT_TRUE(start_directory(daemon));
    AgentUnderTest leased(operator_address(2, 2), {"LSA", "/R", "/L=3"}, advertising_to(daemon));
    AgentUnderTest kept(operator_address(2, 3), {"LSB", "/R"}, advertising_to(daemon));
    ASSERT_TRUE(leased.wait_for_shell());
    ASSERT_TRUE(kept.wait_for_shell());
    ASSERT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("LS*") == 2; }, 20s));

    for (const char *pattern : {"LSA*", "LSB*"}) {
        const std::string ready = (dir / (std::string(pattern, 3) + ".ready")).string();
        tqtest::RunningChild holder({probe(), "--do=hold", std::string("/LOCK=") + pattern,
                                     "--ready=" + ready},
                                    options());
        ASSERT_TRUE(tqtest::wait_until([&] { return std::filesystem::exists(ready); }, 30s))
            << pattern;
        holder.send_signal(SIGKILL);
        holder.wait();
    }
    ASSERT_EQ(tqtest::listed_slaves("LS*"), 0);
    EXPECT_TRUE(tqtest::wait_until([] { return tqtest::listed_slaves("LSA*") == 1; }, 20s));
    EXPECT_TRUE(leased.wait_for_output("the lock's lease ended, advertising again"));
    EXPECT_TRUE(leased.wait_for_output("LEASE ENDED LSA"));
    // Several advertising periods later the one without a lease is still withdrawn.
    EXPECT_FALSE(tqtest::wait_until([] { return tqtest::listed_slaves("LSB*") == 1; }, 2s));
}

// A connected master that stopped (SIGSTOP) loses the slave to the next master after the
// lease, here taken from the environment.
TEST_F(OperatorDay, LeaseLetsAStoppedMasterGo) {
    const Ipv4Address address = operator_address(2, 4);
    directory_ = tq::net::to_text(operator_address(2, 5));
    AgentUnderTest agent(address, {"/R"}, {{"TQ_AGENT_LEASE", "2"}});
    ASSERT_TRUE(agent.wait_until_serving());
    const std::string slave = "/SLAVE=" + identifier_of(address);
    const std::string ready = (dir / "stopped.ready").string();
    tqtest::RunningChild stopped({probe(), "--do=hold", slave, "--ready=" + ready}, options());
    ASSERT_TRUE(tqtest::wait_until([&] { return std::filesystem::exists(ready); }, 30s));
    stopped.send_signal(SIGSTOP);

    EXPECT_TRUE(agent.wait_for_output("the lease ended its connection"));
    auto next = tqtest::run_child({probe(), "--do=drive-all", slave}, options());
    EXPECT_EQ(next.exit_status, 0) << next.out << next.err;
    EXPECT_NE(next.out.find("slave 0 "), std::string::npos) << next.out;

    stopped.send_signal(SIGKILL);
    stopped.send_signal(SIGCONT);
    stopped.wait();
}

// An agent stopped while a request is on its way: the reply deadline ends the wait with a
// lost connection (1078), and the error line says why; the results file has it.
TEST_F(OperatorDay, ReplyDeadlineEndsTheWaitForAStoppedAgent) {
    const Ipv4Address address = operator_address(3, 2);
    directory_ = tq::net::to_text(operator_address(3, 1));
    AgentUnderTest agent(address, {"/R"});
    ASSERT_TRUE(agent.wait_for_shell());
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::optional<std::string>> environment;
    };
    const std::vector<Case> cases = {
        {{"/REPLYWAIT=2", "/JUNIT=deadline.xml"}, {}},
        {{}, {{"TQ_REPLY_DEADLINE", "2"}, {"TQ_JUNIT", "deadline.xml"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "environment" : "options");
        ASSERT_TRUE(tqtest::wait_until([&] { return agent_listening(address); }));
        const std::string ready = (dir / "deadline.ready").string();
        const std::string go = (dir / "deadline.go").string();
        std::filesystem::remove(ready);
        std::filesystem::remove(go);
        std::vector<std::string> argv = {probe(), "--do=wait-reply",
                                         "/SLAVE=" + identifier_of(address), "--ready=" + ready,
                                         "--go=" + go};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        tqtest::RunningChild program(argv, options(c.environment));
        ASSERT_TRUE(tqtest::wait_until([&] { return std::filesystem::exists(ready); }, 30s));
        const pid_t comms = agent.process_named("ttyagent-comm");
        ASSERT_NE(comms, 0);
        ASSERT_EQ(::kill(comms, SIGSTOP), 0);
        tqtest::write_file(go, "");
        tqtest::ChildResult r = program.wait();
        ASSERT_EQ(::kill(comms, SIGCONT), 0);
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_status, 1) << r.out << r.err;
        EXPECT_NE(r.out.find("screen -1 errno 1078"), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("The connection to the slave was lost (no reply within 2 "
                             "second(s): the reply deadline passed and the connection was "
                             "closed)"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(tqtest::xml_xpath((dir / "deadline.xml").string(), "string(//failure/@type)"),
                  "message 38");
    }
}

// Results files: failing and passing programs, each file well formed for a real XML parser,
// with one failure element per error line of a failing run.
TEST_F(OperatorDay, ResultsFilesReadByAnXmlParser) {
    directory_ = tq::net::to_text(operator_address(4, 1));
    std::filesystem::create_directory(dir / "results");
    std::filesystem::create_directory(dir / "sub");
    tqtest::write_file(dir / "logins.cfg", "TEMPLATE Login user password\nLogin \"guest\" \"x\"\n");
    struct Case {
        std::string program;
        std::string action;
        std::vector<std::string> arguments;
        std::map<std::string, std::optional<std::string>> environment;
        std::string file;
        int exit_status;
        std::string failures;  // failure elements
        std::string failed;    // the testsuite's failures attribute
    };
    const std::string example = TQ_TEST_BIN_DIR "/first_test";
    const std::vector<Case> cases = {
        {probe(), "log-errors", {"/JUNIT=results/%p-fail.xml"}, {},
         "results/operator_probe-fail.xml", 1, "2", "1"},
        {probe(), "log-clean", {}, {{"TQ_JUNIT", "results/%p.xml"}}, "results/operator_probe.xml",
         0, "0", "0"},
        // The option wins over the environment.
        {probe(), "log-clean", {"/JUNIT=results/own.xml"}, {{"TQ_JUNIT", "results/other.xml"}},
         "results/own.xml", 0, "0", "0"},
        // A relative name is taken from where the program started, also under /WORK.
        {probe(), "log-clean", {"/WORK=sub", "/JUNIT=results/work.xml"}, {}, "results/work.xml",
         0, "0", "0"},
        // Without an end line a run has not shown that it passed.
        {probe(), "no-quit", {"/JUNIT=results/no-quit.xml"}, {}, "results/no-quit.xml", 0, "1",
         "1"},
        // The example program, passing and failing on its config table.
        {example, "", {"/CONFIG=logins.cfg"}, {{"TQ_JUNIT", "results/%p-pass.xml"}},
         "results/first_test-pass.xml", 0, "0", "0"},
        {example, "", {"/CONFIG=logins.cfg", "--fail=1"}, {{"TQ_JUNIT", "results/%p-fail.xml"}},
         "results/first_test-fail.xml", 1, "1", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> argv = {c.program};
        if (!c.action.empty()) argv.push_back("--do=" + c.action);
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        auto r = tqtest::run_child(argv, options(c.environment));
        EXPECT_EQ(r.exit_status, c.exit_status) << r.out << r.err;
        const std::string file = (dir / c.file).string();
        auto lint = tqtest::run_xmllint({"--noout", file});
        EXPECT_EQ(lint.exit_status, 0) << lint.err << tqtest::read_file(file);
        auto count = [&](const std::string &xpath) { return tqtest::xml_xpath(file, xpath); };
        EXPECT_EQ(count("count(/testsuite/testcase/failure)"), c.failures);
        EXPECT_EQ(count("string(/testsuite/@failures)"), c.failed);
        EXPECT_EQ(count("string(/testsuite/testcase/@name)"),
                  std::filesystem::path(c.program).filename().string());
        EXPECT_NE(count("string(/testsuite/system-out)").find("Began program "),
                  std::string::npos);
    }
    EXPECT_FALSE(exists("results/other.xml"));
    const std::string failing = (dir / "results/operator_probe-fail.xml").string();
    EXPECT_EQ(tqtest::xml_xpath(failing, "string(/testsuite/testcase/failure[1]/@type)"),
              "message 6");
    EXPECT_EQ(tqtest::xml_xpath(failing, "string(/testsuite/testcase/failure[2])"),
              "Expected \"Ready\" on the screen, found \\x1B[0m\\xFE</failure>");
    EXPECT_EQ(tqtest::xml_xpath((dir / "results/no-quit.xml").string(),
                                "string(/testsuite/testcase/failure/@type)"),
              "end line");
}

// The two settings at start-up: refused values and repeats end the start with their
// message; a results file that cannot be written is said, and the exit status stays.
TEST_F(OperatorDay, ResultsFileAndDeadlineSettingsAtStartUp) {
    directory_ = tq::net::to_text(operator_address(4, 2));
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::optional<std::string>> environment;
        int exit_status;
        std::string error_text;  // in the error output; empty: none
    };
    const std::vector<Case> cases = {
        {{"/REPLYWAIT=0"}, {}, 0, ""},
        {{"/REPLYWAIT=1.5"}, {}, 0, ""},
        {{"/REPLYWAIT=soon"}, {}, 1, "Invalid reply deadline soon: give a number of seconds"},
        {{"/REPLYWAIT=-2"}, {}, 1, "Invalid reply deadline -2: give a number of seconds"},
        {{}, {{"TQ_REPLY_DEADLINE", "later"}}, 1, "Invalid reply deadline later: give a number"},
        // The option wins: the variable is not read.
        {{"/REPLYWAIT=3"}, {{"TQ_REPLY_DEADLINE", "later"}}, 0, ""},
        {{"/REPLYWAIT=1", "/replywait=2"}, {}, 1,
         "the reply deadline may only be given once (/REPLYWAIT)"},
        {{"/JUNIT=a.xml", "/JUNIT=b.xml"}, {}, 1,
         "the results file may only be given once (/JUNIT)"},
        {{"/JUNIT=no-such-folder/r.xml"}, {}, 0,
         "Cannot write the results file no-such-folder/r.xml"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "environment" : c.arguments.front());
        std::vector<std::string> argv = {probe(), "--do=log-clean"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        auto r = tqtest::run_child(argv, options(c.environment));
        EXPECT_EQ(r.exit_status, c.exit_status) << r.out << r.err;
        if (c.error_text.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.error_text), std::string::npos) << r.err;
        }
    }
    // The first name was taken before the second was refused: that run's file tells why.
    EXPECT_EQ(tqtest::xml_xpath((dir / "a.xml").string(), "string(//failure/@type)"),
              "message 474");
    EXPECT_FALSE(exists("b.xml"));

    // The options text names both, as a text (a catalogue text that is no valid format for
    // its arguments would be shown as "message N").
    auto help = tqtest::run_child({probe(), "/HELP"}, options());
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.out.find("  /JUNIT=file         JUnit XML results file at the end (%p in it"),
              std::string::npos)
        << help.out;
    EXPECT_NE(help.out.find("  /REPLYWAIT=secs "), std::string::npos) << help.out;
}

}  // namespace
