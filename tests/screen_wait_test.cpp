// The waits on a reference slave's screen: the text waits, the prompt waits and the shared
// loop under them, each limit and expiry path. A test clock stands in for the wall clock
// (its sleeps only move its time on), so waits of many seconds run at once; one case keeps
// real time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "master_fixture.h"
#include "refslave/ref_slave.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tqmaster.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/comparison_flag.h"
#include "tqmaster/screen/wait_clock.h"
#include "tqmaster/screen/wait_loop.h"

namespace {

using namespace tqtest::refslave;
using namespace std::chrono_literals;
namespace screen = tq::screen;

// Time that passes only by sleeping; installed in the library while it lives.
class TestClock final : public screen::WaitClock {
  public:
    TestClock() { tq::master().waits.clock = this; }
    ~TestClock() override { tq::master().waits.clock = nullptr; }
    std::int64_t now_seconds() override { return kStart + elapsed_.count() / 1000; }
    void sleep(std::chrono::milliseconds duration) override {
        elapsed_ += duration;
        sleeps.push_back(duration);
    }
    std::vector<std::chrono::milliseconds> sleeps;

  private:
    static constexpr std::int64_t kStart = 1'000'000;
    std::chrono::milliseconds elapsed_{0};
};

class Waits : public tqtest::MasterFixture {
  protected:
    // A slave at `address` whose screen shows `text` on row 1 from the screen request
    // number `from` to the number `until` (0: for ever), counted from the first (which the
    // attach makes).
    void StartSlave(const std::string &address, const std::string &text, int from,
                    int until = 0) {
        slave_ = std::make_unique<RefSlave>(Options{.address = address});
        slave_->OnScreenRequest([text, from, until](int request, RefScreen &s) {
            bool shown = request >= from && (until == 0 || request <= until);
            s.Write(1, 0, shown ? text : std::string(text.size(), ' '));
        });
        ASSERT_GE(Attach(address), 0) << Errors();
    }
    // Screen requests since the attach.
    std::size_t Fetches() const { return slave_->RequestsWithCode(3).size() - 1; }

    std::unique_ptr<RefSlave> slave_;
};

TEST_F(Waits, TimeOutSetting) {
    EXPECT_EQ(tqGetTimeOut(), 10);
    tqSetTimeOut(0);
    EXPECT_EQ(tqGetTimeOut(), 0);
    tqSetTimeOut(65535);
    EXPECT_EQ(tqGetTimeOut(), 65535);
    tqSetTimeOut(10);
}

// tqWaitForScreen and tqWaitUntilGone: one test a second, from the image already held; the
// time-out reached fails before the next test.
TEST_F(Waits, TextWaits) {
    struct Case {
        const char *name;
        bool gone;                // tqWaitUntilGone, else tqWaitForScreen
        int from, until;          // the screen requests that show the text
        unsigned short seconds;
        short result;
        short error;              // after a failure
        std::size_t fetches;
    };
    const Case cases[] = {
        {"already shown: no new screen", false, 1, 0, 5, 0, 0, 0},
        {"shown on the third new screen", false, 4, 0, 5, 0, 0, 3},
        {"never shown: one new screen a second", false, 99, 0, 3, -1, 1080, 3},
        {"time-out 0 fails before any test", false, 1, 0, 0, -1, 1080, 0},
        {"gone at once", true, 99, 0, 5, 0, 0, 0},
        {"gone from the second new screen", true, 1, 2, 5, 0, 0, 2},
        {"never gone", true, 1, 0, 4, -1, 1081, 4},
        {"time-out 0, already gone", true, 99, 0, 0, -1, 1081, 0},
    };
    int slave = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StartSlave("127.31.1." + std::to_string(++slave), "Ready (42)", c.from, c.until);
        TestClock clock;
        tqSetErrno(0);
        short result = c.gone ? tqWaitUntilGone("Ready (42)", c.seconds)
                              : tqWaitForScreen("Ready (42)", c.seconds);
        EXPECT_EQ(result, c.result) << Errors();
        EXPECT_EQ(tqGetErrno(), c.error);
        EXPECT_EQ(Fetches(), c.fetches);
        EXPECT_EQ(clock.sleeps, std::vector<std::chrono::milliseconds>(c.fetches, 1000ms));
        bool shown = std::string(tqGetScreenText()).find("Ready (42)") != std::string::npos;
        if (c.result == 0) {
            EXPECT_EQ(shown, !c.gone) << "the image that ended the wait is kept";
        }
        slave_.reset();
        tqShutDownConnection();
    }
    std::string errors = Errors();
    EXPECT_NE(errors.find(tq::message(242, {"Ready (42)"})), std::string::npos) << errors;
    EXPECT_NE(errors.find(tq::message(243, {"Ready (42)"})), std::string::npos) << errors;
}

TEST_F(Waits, TextWaitsTakeTheTextLiterally) {
    StartSlave("127.31.2.1", "100%d done", 1);
    TestClock clock;
    EXPECT_EQ(tqWaitForScreen("100%d done", 3), 0);
    EXPECT_EQ(tqWaitForScreen("100%d d?ne", 3), 0) << "wildcards still count";
    tqSetErrno(0);
    EXPECT_EQ(tqWaitForScreen("100%d d\t?ne", 3), -1) << "a tab in a pattern";
    EXPECT_EQ(tqGetErrno(), 1032);
    EXPECT_EQ(Fetches(), 0u);
}

TEST_F(Waits, AFailingScreenEndsTheWaitAtOnce) {
    StartSlave("127.31.2.2", "never", 99);
    TestClock clock;
    slave_->InjectFault({.kind = FaultKind::kCloseBeforeReply, .on_code = 3});
    tqSetErrno(0);
    EXPECT_EQ(tqWaitForScreen("never", 30), -1);
    EXPECT_NE(tqGetErrno(), 1080) << "the fetch's own error";
    EXPECT_NE(tqGetErrno(), 0);
    EXPECT_EQ(clock.sleeps.size(), 1u);
}

// The prompt waits test the text before the cursor at most time-out times, one new screen
// a second, then type.
TEST_F(Waits, PromptWaits) {
    struct Case {
        const char *name;
        int prompt_from;  // screen request from which the prompt shows
        unsigned short timeout;
        short result;
        std::size_t fetches;
    };
    const Case cases[] = {
        {"prompt shown", 1, 10, 0, 0},
        {"prompt on the fourth new screen", 5, 10, 0, 4},
        {"prompt too late", 99, 3, -1, 3},
        {"time-out 0: no test", 1, 0, -1, 0},
    };
    int slave = 0;
    for (bool by_key : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (by_key ? ", tqCmdTypeInt" : ", tqCmdType"));
            std::string address = "127.31.3." + std::to_string(++slave);
            slave_ = std::make_unique<RefSlave>(Options{.address = address});
            slave_->OnScreenRequest([&c](int request, RefScreen &s) {
                s.slave_type = 10;
                if (request == c.prompt_from) {
                    s.Write(3, 0, "$ ");
                    s.cursor_row = 3;
                    s.cursor_column = 2;
                }
            });
            slave_->OnKeys([](const KeyInput &in, RefScreen &s) { s.Type(in.text); });
            ASSERT_GE(Attach(address), 0);
            TestClock clock;
            tqSetTimeOut(c.timeout);
            tqSetErrno(0);
            short result = by_key ? tqCmdTypeInt("$", 'x') : tqCmdType("$ ", "echo %s%%d", "50");
            EXPECT_EQ(result, c.result) << Errors();
            EXPECT_EQ(tqGetErrno(), c.result == 0 ? 0 : 1030);
            auto typed = slave_->RequestsWithCode(2);
            ASSERT_EQ(typed.size(), c.result == 0 ? 1u : 0u);
            if (!typed.empty()) {
                EXPECT_EQ(slave_->DecodeKeys(typed[0].frame).text, by_key ? "x" : "echo 50%d");
            }
            // A successful typing fetches the screen once more.
            EXPECT_EQ(Fetches(), c.fetches + (c.result == 0 ? 1 : 0));
            slave_.reset();
            tqShutDownConnection();
        }
    }
    tqSetTimeOut(10);
    EXPECT_NE(Errors().find(tq::message(215, {"$ ", ""})), std::string::npos) << Errors();
    EXPECT_NE(Errors().find(tq::message(215, {"$", ""})), std::string::npos) << Errors();
}

// The shared loop's other limits: more than some seconds past the start (the text-UI
// waits), the limit looked at only after a test, and the work on each new screen.
TEST_F(Waits, SharedLoopLimits) {
    StartSlave("127.31.4.1", "x", 99);
    struct Case {
        const char *name;
        screen::WaitLimit limit;
        std::chrono::milliseconds interval;
        bool limit_before_test;
        int tests;
    };
    const Case cases[] = {
        {"at or past 2 seconds, 500 ms polls", screen::WaitLimit::seconds(2), 500ms, true, 4},
        {"more than 2 seconds, 500 ms polls", screen::WaitLimit::past_seconds(2), 500ms, true, 6},
        {"checked before each sleep", screen::WaitLimit::seconds(2), 500ms, false, 5},
        {"three tests", screen::WaitLimit::tests(3), 50ms, true, 3},
        {"no tests", screen::WaitLimit::tests(0), 50ms, true, 0},
        {"0 seconds checked after the first test", screen::WaitLimit::seconds(0), 1ms, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestClock clock;
        int tests = 0, expiries = 0, new_screens = 0;
        screen::WaitPlan plan{.limit = c.limit,
                              .interval = c.interval,
                              .limit_before_test = c.limit_before_test,
                              .on_new_screen = [&] { return ++new_screens > 0; },
                              .on_expiry = [&] { ++expiries; }};
        EXPECT_EQ(screen::wait_until(plan, [&] { return ++tests, screen::Poll::kNotYet; }),
                  screen::WaitEnd::kExpired);
        EXPECT_EQ(tests, c.tests);
        EXPECT_EQ(expiries, 1);
        EXPECT_EQ(new_screens, std::max(c.tests - (c.limit_before_test ? 0 : 1), 0));
        for (auto slept : clock.sleeps) EXPECT_EQ(slept, c.interval);
    }
    TestClock clock;
    int tests = 0;
    screen::WaitPlan plan{.limit = screen::WaitLimit::tests(10),
                          .on_new_screen = [] { return false; }};
    EXPECT_EQ(screen::wait_until(plan, [&] { return ++tests, screen::Poll::kNotYet; }),
              screen::WaitEnd::kFailed)
        << "work on a new screen that fails ends the wait";
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(screen::wait_until(plan, [] { return screen::Poll::kFailed; }),
              screen::WaitEnd::kFailed);
    EXPECT_EQ(screen::wait_until(plan, [] { return screen::Poll::kMet; }), screen::WaitEnd::kMet);
}

// Waits in real time: the text shows on the next screen, a second later; a text that never
// shows.
TEST_F(Waits, RealClock) {
    StartSlave("127.31.4.2", "later", 2);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tqWaitForScreen("later", 5), 0);
    EXPECT_EQ(Fetches(), 1u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);

    // A second later the wall clock has moved on by at least one whole second: a time-out of
    // 1 expires after exactly one new screen.
    start = std::chrono::steady_clock::now();
    tqSetErrno(0);
    EXPECT_EQ(tqWaitForScreen("never shown", 1), -1);
    EXPECT_EQ(tqGetErrno(), 1080);
    EXPECT_EQ(Fetches(), 2u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 1000ms);
}

// The comparison-failed flag turns the end line of a successful end into the failure line.
TEST_F(Waits, ComparisonFailedFlagChoosesTheEndLine) {
    for (bool failed : {false, true}) {
        SCOPED_TRACE(failed ? "a comparison failed" : "no comparison failed");
        tqtest::TempDir dir;
        std::string path = (dir / "end.log").string();
        tqSetLogHandle(std::fopen(path.c_str(), "w"));  // the shutdown closes it
        tqSetErrorHandle(nullptr);  // the fixture closes its own error file
        screen::set_comparison_failed(failed);
        EXPECT_EQ(screen::comparison_failed(), failed);
        tqMasterQuit(TQ_QUIT_RETURN_SUCCESS);
        std::string log = tqtest::read_file(path);
        EXPECT_EQ(log.find("Program finished UNSUCCESSFULLY") != std::string::npos, failed) << log;
        EXPECT_EQ(log.find("Program finished SUCCESSFULLY") != std::string::npos, !failed) << log;
        TearDown();
        SetUp();
    }
}

}  // namespace
