// The terminal agent as the tests run it: on a harness-owned 80 x 25 pty in a session of its
// own, on its own loopback address, with a plain POSIX shell (SHELL=/bin/sh, PS1="$ ",
// TERM=vt100, LC_ALL=C, no ENV file). Its local output is drained all the time (an undrained
// terminal would block the output process and freeze the image) and kept for the tests; the
// harness types on the local keyboard, signals the agent, collects its exit status, and
// afterwards reports any of its processes or its shared memory segment that outlived it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/net/ipv4_address.h"
#include "ttyagent/host/pty_host.h"

namespace agenttest {

using namespace std::chrono_literals;
using tq::ttyagent::host::EnvironmentChange;

std::string agent_program();     // the built ttyagent
std::string launcher_program();  // the built ttyagent-run

// The environment every agent test starts with, for an agent on `address`.
std::vector<EnvironmentChange> agent_environment(tq::net::Ipv4Address address);

class AgentUnderTest {
  public:
    // Starts ttyagent with `arguments`; `extra` changes the environment further.
    AgentUnderTest(tq::net::Ipv4Address address, std::vector<std::string> arguments = {"/R"},
                   std::vector<EnvironmentChange> extra = {});
    ~AgentUnderTest();
    AgentUnderTest(const AgentUnderTest &) = delete;
    AgentUnderTest &operator=(const AgentUnderTest &) = delete;

    bool started() const { return started_; }
    // The harness side of the agent's terminal (its modes are the terminal's modes).
    int terminal() const { return agent_.master(); }
    pid_t pid() const { return agent_.pid(); }
    tq::net::Ipv4Address address() const { return address_; }

    // Everything the agent showed on its terminal so far.
    std::string output() const;
    bool wait_for_output(std::string_view text, std::chrono::milliseconds limit = 15s) const;

    // Until the shell runs on the agent's pty and has shown its first prompt, so that what
    // is typed next is echoed after it. The shell is then known, for the leftover check.
    bool wait_for_shell(std::chrono::milliseconds limit = 15s);
    // The shell's first prompt shown and the endpoint listening: what a master connecting by
    // address needs. The shell and the agent's communications process start side by side, so
    // the prompt alone does not say that a connection would be taken.
    bool wait_until_serving(std::chrono::milliseconds limit = 15s);
    pid_t shell_pid() const { return shell_pid_; }
    // A process of the agent's session by its name ("ttyagent-comm", ...), 0 if none.
    pid_t process_named(std::string_view name) const;
    // The living children of `parent`.
    std::vector<tq::ttyagent::host::ProcessEntry> children(pid_t parent) const;

    // Bytes on the local keyboard.
    void type(std::string_view bytes);
    void resize(unsigned short columns, unsigned short rows);
    void signal(int signal_number);
    std::optional<int> wait_exit(std::chrono::milliseconds limit = 30s);

    // After the exit: processes of the agent's session and of the shell's session that are
    // still alive, segments the agent created, and processes the agent itself had to kill
    // because they ignored their stop signal; described for a failure message, empty when
    // the agent ended cleanly. Whatever is found is ended and removed.
    std::string leftovers();

  private:
    void drain();

    tq::net::Ipv4Address address_;
    tq::ttyagent::host::AgentOnPty agent_;
    bool started_ = false;
    pid_t shell_pid_ = 0;
    std::thread drainer_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::string output_;
};

// A loopback address of the agent tests' own range, 127.25.group.host.
tq::net::Ipv4Address test_address(int group, int host);

// The inode of the socket listening on `address`:36897, from /proc/net/tcp; empty if none.
std::string listening_inode(tq::net::Ipv4Address address);
// Whether `address`:36897 is listening.
bool agent_listening(tq::net::Ipv4Address address);

}  // namespace agenttest
