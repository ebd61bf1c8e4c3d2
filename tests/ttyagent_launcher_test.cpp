// ttyagent-run: the agent on a pty of the launcher's own, typed into from the launcher's
// standard input and stopped by its SIGTERM; its exit status passed on, and anything the
// agent leaves behind reported.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "agent_harness/agent_under_test.h"

namespace {

using namespace agenttest;
using namespace std::chrono_literals;

// The launcher as a child with a pipe on each of its standard streams.
class Launcher {
  public:
    Launcher(const std::vector<std::string> &arguments,
             const std::vector<EnvironmentChange> &environment) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<std::string> argv = {launcher_program()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char *> pointers;
        for (std::string &a : argv) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            for (const auto &change : environment) {
                if (change.value)
                    setenv(change.name.c_str(), change.value->c_str(), 1);
                else
                    unsetenv(change.name.c_str());
            }
            execv(pointers[0], pointers.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = out[0];
    }
    ~Launcher() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (input_ >= 0) close(input_);
        if (output_ >= 0) close(output_);
    }

    void type(const std::string &bytes) {
        [[maybe_unused]] ssize_t ignored = write(input_, bytes.data(), bytes.size());
    }
    void close_input() {
        close(input_);
        input_ = -1;
    }
    void signal(int signal_number) { kill(pid_, signal_number); }
    pid_t pid() const { return pid_; }

    // Reads its output until `text` shows or `limit` passes.
    bool wait_for(const std::string &text, std::chrono::milliseconds limit = 15s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (output.find(text) == std::string::npos) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return false;
        }
        return true;
    }
    // Reads to the end of its output, then collects its status.
    std::optional<int> wait_exit(std::chrono::milliseconds limit = 30s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            if (!read_some(static_cast<int>(left.count()))) break;
        }
        int raw = 0;
        if (waitpid(pid_, &raw, 0) != pid_) return std::nullopt;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status_;
    }

    std::string output;

  private:
    bool read_some(int timeout_ms) {
        pollfd readable{output_, POLLIN, 0};
        if (poll(&readable, 1, timeout_ms) <= 0) return false;
        char buffer[4096];
        ssize_t count = read(output_, buffer, sizeof buffer);
        if (count <= 0) return false;
        output.append(buffer, static_cast<std::size_t>(count));
        return true;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
    int input_ = -1;
    int output_ = -1;
};

TEST(TerminalAgentLauncher, TypesItsInputIntoTheAgent) {
    Launcher launcher({"/R"}, agent_environment(test_address(4, 1)));
    ASSERT_TRUE(launcher.wait_for("$ ")) << launcher.output;
    launcher.type("echo via-$((6*7))\r");
    EXPECT_TRUE(launcher.wait_for("via-42")) << launcher.output;
    launcher.type("\x04");
    EXPECT_EQ(launcher.wait_exit(), 0) << launcher.output;
    EXPECT_NE(launcher.output.find("The Tarquill slave has been unloaded."), std::string::npos);
}

TEST(TerminalAgentLauncher, StopsTheAgentOnSigterm) {
    Launcher launcher({"/R"}, agent_environment(test_address(4, 2)));
    ASSERT_TRUE(launcher.wait_for("$ ")) << launcher.output;
    launcher.close_input();  // the end of its input does not end the agent
    launcher.signal(SIGTERM);
    EXPECT_EQ(launcher.wait_exit(), 0) << launcher.output;
    EXPECT_NE(launcher.output.find("The Tarquill slave has been unloaded."), std::string::npos);
}

std::string proc_text(pid_t pid, const char *what) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + what);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The launcher hands the password on but keeps none of it where others could look: its command
// line shows "/R=" alone, and the password variables leave its environment. The command line's
// password wins over the environment's (whose file does not even exist).
TEST(TerminalAgentLauncher, KeepsNoPasswordInItsCommandLineOrEnvironment) {
    std::vector<EnvironmentChange> environment = agent_environment(test_address(4, 4));
    environment.push_back({"TQ_AGENT_PASSWORD_FILE", "/nonexistent/password"});
    Launcher launcher({"ABC", "/R=Launched1234"}, environment);
    ASSERT_TRUE(launcher.wait_for("$ ")) << launcher.output;
    EXPECT_EQ(proc_text(launcher.pid(), "cmdline"),
              launcher_program() + " ABC /R=" + std::string(1, '\0'));
    EXPECT_EQ(proc_text(launcher.pid(), "environ").find("TQ_AGENT_PASSWORD"), std::string::npos);
    launcher.type("\x04");
    EXPECT_EQ(launcher.wait_exit(), 0) << launcher.output;
}

TEST(TerminalAgentLauncher, PassesTheExitStatusOnAndReportsWhatOutlivedTheProgram) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        bool reported;
    };
    const std::vector<Case> cases = {
        {{"--agent", "/bin/sh", "-c", "exit 7"}, 7, false},
        {{"--", "/H"}, 1, false},
        // A process that outlives the program is found, ended and reported.
        {{"--agent", "/bin/sh", "-c", "trap '' HUP; sleep 300 & exit 0"}, 125, true},
        {{"--agent", "/nonexistent/agent"}, 126, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.back());
        Launcher launcher(c.arguments, agent_environment(test_address(4, 3)));
        EXPECT_EQ(launcher.wait_exit(), c.status) << launcher.output;
        EXPECT_EQ(launcher.output.find("outlived it") != std::string::npos, c.reported)
            << launcher.output;
    }
}

}  // namespace
