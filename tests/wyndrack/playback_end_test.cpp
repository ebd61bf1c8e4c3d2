// A test that loses its playback or its desktop ends, with its finish line and an error
// that says which: the desktop takes away the playback hook of a test that does not answer
// in time (here: the test process paused) and tells it, and a test whose desktop dies says
// so instead of reporting the windows it can no longer find. A test that merely waits
// leaves the desktop idle.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/private_desktop.h"
#include "test_program_output.h"

namespace {

using namespace std::chrono_literals;
using w32test::PrivateDesktop;

constexpr auto kTestLimit = 90s;

using wrtest::contains;
using wrtest::last_line;
using wrtest::plain_word;
using wrtest::text_of;

// One figure of `w32ctl stats`, or -1 when it is not there.
long figure(const std::string& stats, const std::string& name) {
    auto at = stats.find(name + " ");
    if (at == std::string::npos || (at > 0 && stats[at - 1] != '\n')) return -1;
    return std::stol(stats.substr(at + name.size() + 1));
}

struct TypingTest {
    PrivateDesktop& desktop;
    std::filesystem::path log = desktop.file("run.log"), errors = desktop.file("errors.log");
    w32test::AppProcess& app;

    TypingTest(PrivateDesktop& d, const char* mode)
        : desktop(d),
          app(d.start_app("wr_endless_typing",
                          {"/l", log.string(), "/e", errors.string(), mode,
                           plain_word(w32test::program_path("demokeys")), plain_word(d.file("keys.log"))})) {}

    int finish() {
        EXPECT_TRUE(app.wait_exit(kTestLimit)) << "the test program did not end";
        return app.exit_code().value_or(-1);
    }
};

TEST(PlaybackEnd, ATestPausedPastTheHookTimeOutIsToldAndEndsWithAnError) {
    PrivateDesktop desktop;
    TypingTest test(desktop, "type");
    ASSERT_TRUE(desktop.wait_for_text(test.log, "typing\r\n", 30s)) << text_of(test.log);
    // Paused between two playbacks, it holds no hook and nothing is taken away: it goes on
    // and is paused again, until a pause lands inside a playback.
    bool dropped = false;
    for (int attempt = 0; attempt < 20 && !dropped; ++attempt) {
        ASSERT_EQ(::kill(test.app.pid(), SIGSTOP), 0);
        std::string stats;
        ASSERT_TRUE(tqtest::wait_until(
            [&] {
                stats = desktop.ctl({"stats"}).out;
                return figure(stats, "playback-hooks-dropped") > 0 || figure(stats, "playback-hook-installed") == 0;
            },
            20s))
            << stats;
        dropped = figure(stats, "playback-hooks-dropped") == 1;
        if (!dropped) ASSERT_EQ(::kill(test.app.pid(), SIGCONT), 0);
    }
    ASSERT_TRUE(dropped);
    ASSERT_EQ(::kill(test.app.pid(), SIGCONT), 0);
    EXPECT_EQ(test.finish(), 1);
    const std::string lines = text_of(test.log);
    EXPECT_FALSE(contains(lines, "never stopped")) << lines;
    EXPECT_TRUE(last_line(lines).starts_with("Program finished UNSUCCESSFULLY on ")) << lines;
    EXPECT_EQ(text_of(test.errors),
              "Journal playback was cancelled before its last event: the desktop took the hook away\r\n");
    EXPECT_TRUE(contains(desktop.server_log(), "playback hook did not answer; removed (1 so far)"))
        << desktop.server_log();
}

struct LossCase {
    const char* name;
    const char* mode;  // what the test does when its desktop dies
    const char* line;  // the line it logs once it does that
};

void PrintTo(const LossCase& c, std::ostream* out) { *out << c.name; }

class DesktopLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(DesktopLoss, EndsTheTestSayingTheDesktopWasLost) {
    const LossCase& c = GetParam();
    PrivateDesktop desktop;
    TypingTest test(desktop, c.mode);
    ASSERT_TRUE(desktop.wait_for_text(test.log, c.line, 30s)) << text_of(test.log);
    ASSERT_EQ(::kill(desktop.server_pid(), SIGKILL), 0);
    EXPECT_TRUE(desktop.wait_ended());
    EXPECT_EQ(test.finish(), 1);
    const std::string lines = text_of(test.log);
    EXPECT_FALSE(contains(lines, "never stopped")) << lines;
    EXPECT_TRUE(last_line(lines).starts_with("Program finished UNSUCCESSFULLY on ")) << lines;
    EXPECT_EQ(text_of(test.errors), "The desktop was lost: the test cannot go on\r\n");
}

// A test that waits in the library's sleeps polls its queue and finds it empty: the desktop
// counts it as waiting for input, before and after a key the application under test takes.
TEST(DesktopIdle, ATestSleepingInTheLibraryLeavesTheDesktopIdle) {
    PrivateDesktop desktop;
    TypingTest test(desktop, "wait");
    ASSERT_TRUE(desktop.wait_for_text(test.log, "waiting\r\n", 30s)) << text_of(test.log);
    auto idle = [&] { return desktop.ctl({"wait-idle", "--timeout", "20000"}); };
    auto before = idle();
    EXPECT_EQ(before.exit_status, 0) << before.err;
    ASSERT_EQ(desktop.ctl({"key", "a"}).exit_status, 0);
    EXPECT_TRUE(desktop.wait_for_text(desktop.file("keys.log"), "WM_KEYUP wParam=0x41", 20s));
    auto after = idle();
    EXPECT_EQ(after.exit_status, 0) << after.err;
    const std::string stats = desktop.ctl({"stats"}).out;
    EXPECT_EQ(figure(stats, "input-not-taken"), 0) << stats;
    EXPECT_EQ(figure(stats, "hook-calls-unanswered"), 0) << stats;
}

INSTANTIATE_TEST_SUITE_P(WhileItRuns, DesktopLoss,
                         ::testing::Values(LossCase{"typing", "type", "typing\r\n"},
                                           LossCase{"waiting", "wait", "waiting\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
