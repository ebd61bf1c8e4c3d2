// Running the agent under test and watching what it leaves.
#include "agent_harness/agent_under_test.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace agenttest {

using namespace tq::ttyagent;

std::string agent_program() {
    return std::string(TQ_TEST_BIN_DIR) + "/ttyagent";
}

std::string launcher_program() {
    return std::string(TQ_TEST_BIN_DIR) + "/ttyagent-run";
}

tq::net::Ipv4Address test_address(int group, int host) {
    return tq::net::Ipv4Address::from_octets(127, 25, static_cast<std::uint8_t>(group),
                                             static_cast<std::uint8_t>(host));
}

std::vector<EnvironmentChange> agent_environment(tq::net::Ipv4Address address) {
    const std::string text = tq::net::to_text(address);
    // An entry with no value removes that variable; the defaults fix the shell and the prompt that
    // wait_for_shell looks for.
    return {
        {"TQ_IPX_ADDRESS", text},
        // Advertisements go nowhere unless a test points them at its daemon.
        {"TQ_SAP_DESTINATION", text},
        {"TQ_IPX_NETWORK", std::nullopt},
        {"TQ_SAP_INTERVAL", std::nullopt},
        {"SHELL", "/bin/sh"},
        {"PS1", "$ "},
        {"TERM", "vt100"},
        {"LC_ALL", "C"},
        {"ENV", std::nullopt},
    };
}

AgentUnderTest::AgentUnderTest(tq::net::Ipv4Address address, std::vector<std::string> arguments,
                               std::vector<EnvironmentChange> extra)
    : address_(address) {
    std::vector<std::string> argv = {agent_program()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<EnvironmentChange> environment = agent_environment(address);
    // The test's extra changes come after the defaults in the list.
    environment.insert(environment.end(), extra.begin(), extra.end());
    started_ = agent_.start(argv, environment);
    // The drainer reads the pty from here on, so the agent never blocks when writing to its
    // terminal.
    if (started_) drainer_ = std::thread([this] { drain(); });
}

AgentUnderTest::~AgentUnderTest() {
    // Asks the agent to stop, and kills it if it has not ended within 20 seconds.
    if (started_ && !agent_.poll_exit()) {
        agent_.signal(SIGTERM);
        if (!agent_.wait(20s)) agent_.signal(SIGKILL);
        agent_.wait(20s);
    }
    // Joins only after the agent has ended, because drain returns only when a read fails, once
    // every holder has let go of the pty.
    if (drainer_.joinable()) drainer_.join();
    if (started_) leftovers();  // ends and removes anything a failed test left
}

void AgentUnderTest::drain() {
    char buffer[4096];
    for (;;) {
        ssize_t count = ::read(agent_.master(), buffer, sizeof buffer);
        // An interrupted read is retried rather than taken as the end.
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;  // EIO: the agent and all its processes let go of the pty
        std::lock_guard lock(mutex_);
        output_.append(buffer, static_cast<std::size_t>(count));
        // Wakes every waiter so that it checks its text against the new output.
        changed_.notify_all();
    }
}

std::string AgentUnderTest::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

bool AgentUnderTest::wait_for_output(std::string_view text, std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // Searches all the output so far, so text shown before the call satisfies it at once.
    return changed_.wait_for(lock, limit, [&] { return output_.find(text) != std::string::npos; });
}

std::vector<host::ProcessEntry> AgentUnderTest::children(pid_t parent) const {
    std::vector<host::ProcessEntry> living;
    for (const host::ProcessEntry &child : host::children_of(parent))
        if (child.state != 'Z') living.push_back(child);
    return living;
}

pid_t AgentUnderTest::process_named(std::string_view name) const {
    for (const host::ProcessEntry &process : host::living_in_session(agent_.pid()))
        if (process.name == name) return process.pid;
    // The first process in the agent's session with that name, or 0.
    return 0;
}

bool AgentUnderTest::wait_for_shell(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        pid_t output = process_named("ttyagent-output");
        for (const host::ProcessEntry &child : children(output)) {
            // Once it leads its own session, it has executed the shell.
            if (output != 0 && child.session == child.pid && child.name == "sh") {
                shell_pid_ = child.pid;
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                // Waits for the prompt with what is left of the limit; a spent limit just tests
                // the output once.
                return wait_for_output("$ ", left);
            }
        }
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

bool AgentUnderTest::wait_until_serving(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Both waits share one deadline, so the whole call takes about limit at most.
    if (!wait_for_shell(limit)) return false;
    while (!agent_listening(address_)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

void AgentUnderTest::type(std::string_view bytes) {
    [[maybe_unused]] ssize_t ignored = ::write(agent_.master(), bytes.data(), bytes.size());
}

void AgentUnderTest::resize(unsigned short columns, unsigned short rows) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ::ioctl(agent_.master(), TIOCSWINSZ, &size);
}

void AgentUnderTest::signal(int signal_number) {
    agent_.signal(signal_number);
}

std::optional<int> AgentUnderTest::wait_exit(std::chrono::milliseconds limit) {
    std::optional<int> status = agent_.wait(limit);
    // Once the agent has exited, joining the drainer lets output() hold everything read before the
    // pty closed.
    if (status && drainer_.joinable()) drainer_.join();
    return status;
}

std::string AgentUnderTest::leftovers() {
    std::ostringstream found;
    // A process the agent had to kill did not end when it was told to.
    if (output().find("did not end; killed") != std::string::npos) found << "a killed process ";
    // The shell leads a session of its own, so its session is searched as well as the agent's.
    std::vector<pid_t> sessions = {agent_.pid()};
    if (shell_pid_ > 0) sessions.push_back(shell_pid_);
    for (pid_t session : sessions) {
        for (const host::ProcessEntry &process : host::living_in_session(session)) {
            found << "process " << process.pid << " (" << process.name << ") ";
            ::kill(process.pid, SIGKILL);
        }
    }
    for (int id : host::segments_created_by(agent_.pid())) {
        found << "segment " << id << " ";
        // Each segment the agent created is removed as it is listed.
        host::clean_up({{}, {id}});
    }
    return found.str();
}

std::string listening_inode(tq::net::Ipv4Address address) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[32];
    // Little-endian hex of the address, then the port, then state 0A (LISTEN).
    std::snprintf(wanted, sizeof wanted, "%08X:%04X", __builtin_bswap32(address.host_order),
                  0x9021);
    std::getline(table, line);  // heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        // The fields between the local address and the state, and between the state and the inode,
        // are read only to reach the next one.
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        // Only the IPv4 table is read, and the state must be 0A.
        if (local == wanted && state == "0A") return inode;
    }
    return "";
}

bool agent_listening(tq::net::Ipv4Address address) {
    return !listening_inode(address).empty();
}

}  // namespace agenttest
