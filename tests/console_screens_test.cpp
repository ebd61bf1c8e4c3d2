// Console screens of a server-console slave through the real library and the reference
// slave: the selection tqSwitchSlave makes, switching with its wait and refusals, next
// screen, existence queries, and each screen keeping its own portal stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "formity_fixture.h"
#include "refslave/ref_slave.h"
#include "tqmaster.h"
#include "tqmaster/core/master_state.h"

namespace {

using namespace tqtest::refslave;
using tqtest::DrawPortals;
using tqtest::Portal;
using tqtest::FrameText;

ConsoleScreen Screen(std::string name, std::string module, std::uint8_t engine = 0) {
    return {.name = std::move(name), .module = std::move(module), .engine = engine};
}

ConsoleScript ThreeScreens() {
    return {.screens = {Screen("System Console", "SERVER.ZVX"), Screen("Monitor", "MONITOR.ZVX"),
                        Screen("Logger", "LOGGER.ZVX", 2)}};
}

// The three screens, each showing one portal: "Server Menu", "Statistics", "Log File".
ConsoleScript ThreeScreensWithPortals() {
    ConsoleScript script = ThreeScreens();
    const std::vector<Portal> portals{{2, 2, 40, 12, "Server Menu"},
                                      {20, 4, 36, 10, "Statistics"},
                                      {8, 8, 30, 8, "Log File"}};
    for (std::size_t i = 0; i < portals.size(); ++i)
        script.screens[i].draw = [portal = portals[i]](RefScreen &s) { DrawPortals(s, {portal}); };
    return script;
}

class Consoles : public tqtest::ConsoleFixture {
  protected:
    std::vector<RecordedRequest> Requests(std::uint8_t code) const {
        return slave_->RequestsWithCode(code);
    }
    std::vector<std::string> StackTitles() const {
        std::vector<std::string> titles;
        for (const auto &entry : tq::master().formity.stack.entries) titles.push_back(entry.title);
        return titles;
    }
};

// tqSwitchSlave selects the server's own screen on consoles (types 3 and 7) and sends no
// console request to other slaves.
TEST_F(Consoles, SwitchSlaveSelectsTheServerScreenOnConsolesOnly) {
    struct Case {
        const char *address;
        std::uint8_t type;
        std::size_t console_requests;
    };
    for (const Case &c : {Case{"127.31.10.1", 3, 1}, Case{"127.31.10.2", 7, 1},
                          Case{"127.31.10.3", 2, 0}, Case{"127.31.10.4", 10, 0}}) {
        SCOPED_TRACE(c.address);
        ASSERT_EQ(Start(c.address, ThreeScreens(), c.type), 0) << Errors();
        auto queries = Requests(16), switches = Requests(6);
        ASSERT_EQ(queries.size(), c.console_requests);
        ASSERT_EQ(switches.size(), c.console_requests);
        if (c.console_requests) {
            EXPECT_EQ(FrameText(queries[0].frame, 2, 80), "");
            EXPECT_EQ(FrameText(queries[0].frame, 83, 21), "SERVER.ZVX");
            EXPECT_EQ(FrameText(switches[0].frame, 83, 21), "SERVER.ZVX");
        }
    }
}

// Request 6 names the screen wanted and the screen left, engine included.
TEST_F(Consoles, SwitchRequestNamesTheScreenLeft) {
    ASSERT_EQ(Start("127.31.10.5", ThreeScreens()), 0) << Errors();
    ASSERT_EQ(tqSwitchScreen("Monitor"), 0) << Errors();
    ASSERT_EQ(tqSwitchToScreenOnEngine("Logger", "LOGGER.ZVX", 2), 0) << Errors();
    auto switches = Requests(6);
    ASSERT_EQ(switches.size(), 3u);
    const Frame &to_monitor = switches[1].frame;
    EXPECT_EQ(FrameText(to_monitor, 2, 80), "Monitor");
    EXPECT_EQ(FrameText(to_monitor, 83, 21), "");
    EXPECT_EQ(FrameText(to_monitor, 400, 80), "");  // the server screen was chosen by its module
    EXPECT_EQ(FrameText(to_monitor, 481, 19), "SERVER.ZVX");
    const Frame &to_logger = switches[2].frame;
    EXPECT_EQ(FrameText(to_logger, 2, 80), "Logger");
    EXPECT_EQ(FrameText(to_logger, 83, 21), "LOGGER.ZVX");
    EXPECT_EQ(to_logger[104], 2);
    EXPECT_EQ(FrameText(to_logger, 400, 80), "Monitor");
    EXPECT_EQ(to_logger[500], 0);
    // The screen shown is the library's: the reply's names and the record agree.
    EXPECT_EQ(tq::master().screen.console_screen_name, "Logger");
    EXPECT_EQ(tq::master().screen.console_engine, 2);
}

// The engine of the screen left goes into byte 500, after the module name's field starts at
// 481: a module name of 20 characters loses its 20th to it (the wire layout console agents
// read); engine 0 leaves the name whole.
TEST_F(Consoles, EngineOfTheScreenLeftOverwritesTheModulesTwentiethCharacter) {
    const std::string long_module = "ABCDEFGHIJKLMNOP.ZVX";  // 20 characters
    ASSERT_EQ(long_module.size(), 20u);
    ConsoleScript script{.screens = {Screen("System Console", "SERVER.ZVX"),
                                     Screen("Wide", long_module, 3), Screen("Whole", long_module),
                                     Screen("Monitor", "MONITOR.ZVX")}};
    ASSERT_EQ(Start("127.31.10.9", script), 0) << Errors();
    ASSERT_EQ(tqSwitchToScreenOnEngine("Wide", long_module.c_str(), 3), 0) << Errors();
    ASSERT_EQ(tqSwitchScreen("Monitor"), 0) << Errors();
    ASSERT_EQ(tqSwitchScreenAndZVX("Whole", long_module.c_str()), 0) << Errors();
    ASSERT_EQ(tqSwitchScreen("Monitor"), 0) << Errors();
    auto switches = Requests(6);
    ASSERT_EQ(switches.size(), 5u);
    const Frame &from_wide = switches[2].frame;
    EXPECT_EQ(FrameText(from_wide, 400, 80), "Wide");
    EXPECT_EQ(FrameText(from_wide, 481, 19), long_module.substr(0, 19));
    EXPECT_EQ(from_wide[500], 3);
    EXPECT_EQ(from_wide[501], 0);
    const Frame &from_whole = switches[4].frame;
    EXPECT_EQ(FrameText(from_whole, 400, 80), "Whole");
    EXPECT_EQ(FrameText(from_whole, 481, 21), long_module);
    EXPECT_EQ(from_whole[501], 0);
}

TEST_F(Consoles, SwitchWithoutNamesSendsNothing) {
    ASSERT_EQ(Start("127.31.10.6", ThreeScreens()), 0) << Errors();
    slave_->ClearRequests();
    EXPECT_EQ(tqSwitchScreen(""), 0);
    EXPECT_EQ(tqSwitchScreenAndZVX(nullptr, nullptr), 0);
    EXPECT_EQ(tqScreenExistsOnEngine(nullptr, "", 0), 1);
    EXPECT_TRUE(slave_->Requests().empty());
}

// A screen that comes up after three queries is found by the fourth, a second apart.
TEST_F(Consoles, SwitchWaitsForAScreenThatComesUpLater) {
    ConsoleScript script = ThreeScreens();
    script.screens[1].appears_after = 3;
    ASSERT_EQ(Start("127.31.10.7", script), 0) << Errors();
    tqtest::QuickClock clock;
    const auto start = clock.now_seconds();
    tqSetTimeOut(10);
    ASSERT_EQ(tqSwitchScreen("Monitor"), 0) << Errors();
    EXPECT_EQ(Requests(16).size(), 1u + 4u);
    EXPECT_EQ(clock.now_seconds() - start, 3);
}

// A screen that never comes up, or that the slave refuses to show, fails with the error its
// reason selects; the portals of the screen still shown stay the live ones.
TEST_F(Consoles, MissingAndRefusedScreensFailByTheirReason) {
    struct Case {
        bool refused;  // request 16 says yes, request 6 refuses
        std::uint8_t reason;
        short error;
    };
    const Case cases[] = {{false, 3, 1148}, {false, 2, 1111}, {false, 1, 1009},
                          {false, 9, 1009}, {true, 3, 1148},  {true, 1, 1009},
                          {true, 2, 1111},  {true, 9, 1111}};
    ConsoleScript script = ThreeScreens();
    script.screens[0].draw = [](RefScreen &s) { DrawPortals(s, {{5, 3, 30, 8, "Server"}}); };
    ASSERT_EQ(Start("127.31.10.8", script), 0) << Errors();
    ASSERT_EQ(tqInstallScreenHook(FormityHook), 0) << Errors();
    ASSERT_EQ(tqGetScreen(), 0) << Errors();
    ASSERT_EQ(StackTitles(), std::vector<std::string>{"Server"});
    tqtest::QuickClock clock;
    tqSetTimeOut(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.reason) + (c.refused ? " refused" : " missing"));
        ConsoleScript now = script;
        if (c.refused) {
            now.switch_status = 0;
            now.switch_reason = c.reason;
        } else {
            now.missing_reason = c.reason;
            now.screens[1].appears_after = 1000;
        }
        slave_->SetConsole(now);
        slave_->ClearRequests();
        EXPECT_EQ(tqSwitchScreen("Monitor"), -1);
        EXPECT_EQ(tqGetErrno(), c.error);
        EXPECT_EQ(Requests(16).size(), c.refused ? 1u : 2u) << "one query a second of time-out";
        EXPECT_EQ(StackTitles(), std::vector<std::string>{"Server"});
    }
    EXPECT_NE(Errors().find("Monitor (null)"), std::string::npos) << Errors();
}

// Each console screen keeps its own portal stack: switching back finds it as it was left,
// and a switch answered with status 2 discards the stack of the screen left.
TEST_F(Consoles, EachScreenKeepsItsPortalStack) {
    ConsoleScript script = ThreeScreens();
    script.screens[0].draw = [](RefScreen &s) {
        DrawPortals(s, {{2, 2, 30, 8, "Server Menu"}, {40, 10, 30, 8, "Volumes"}});
    };
    script.screens[1].draw = [](RefScreen &s) { DrawPortals(s, {{20, 4, 36, 10, "Statistics"}}); };
    script.screens[2].draw = [](RefScreen &s) { DrawPortals(s, {{8, 8, 30, 8, "Log File"}}); };
    ASSERT_EQ(Start("127.31.10.9", script), 0) << Errors();
    ASSERT_EQ(tqInstallScreenHook(FormityHook), 0) << Errors();
    ASSERT_EQ(tqGetScreen(), 0) << Errors();
    const std::vector<std::string> server{"Server Menu", "Volumes"};
    ASSERT_EQ(StackTitles(), server);

    ASSERT_EQ(tqSwitchScreen("Monitor"), 0) << Errors();
    EXPECT_EQ(StackTitles(), std::vector<std::string>{"Statistics"});
    ASSERT_EQ(tqSwitchScreenAndZVX(nullptr, "SERVER.ZVX"), 0) << Errors();
    EXPECT_EQ(StackTitles(), server);
    for (const auto &entry : tq::master().formity.stack.entries)
        EXPECT_FALSE(entry.opened_now) << entry.title << " was kept, not opened again";
    EXPECT_EQ(tqCheckPortalTitle("Volumes"), 0) << Errors();

    script.switch_status = 2;
    slave_->SetConsole(script);
    ASSERT_EQ(tqSwitchScreen("Logger"), 0) << Errors();
    EXPECT_EQ(StackTitles(), std::vector<std::string>{"Log File"});
    ASSERT_EQ(tqSwitchScreenAndZVX(nullptr, "SERVER.ZVX"), 0) << Errors();
    for (const auto &entry : tq::master().formity.stack.entries)
        EXPECT_TRUE(entry.opened_now) << entry.title << " was discarded, so it opens anew";
}

// A console that changes screens by itself (its operator at work): the screens arriving
// select their own records, so switching back later finds each stack as it was left.
TEST_F(Consoles, ScreensChangedOnTheConsoleSelectTheirOwnStacks) {
    ConsoleScript script = ThreeScreensWithPortals();
    ASSERT_EQ(Start("127.31.10.16", script), 0) << Errors();
    ASSERT_EQ(tqInstallScreenHook(FormityHook), 0) << Errors();
    // The console shows the monitor, then the logger, each for a few screens.
    for (std::size_t shown : {1u, 2u}) {
        ConsoleScript now = script;
        std::rotate(now.screens.begin(), now.screens.begin() + static_cast<long>(shown),
                    now.screens.end());
        slave_->SetConsole(now);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(tqGetScreen(), 0) << Errors();
        EXPECT_EQ(StackTitles(), std::vector<std::string>{shown == 1 ? "Statistics" : "Log File"});
    }
    slave_->SetConsole(script);
    ASSERT_EQ(tqSwitchScreen("Monitor"), 0) << Errors();
    EXPECT_EQ(StackTitles(), std::vector<std::string>{"Statistics"});
    EXPECT_FALSE(tq::master().formity.stack.entries.at(0).opened_now) << "kept, not opened anew";
    ASSERT_EQ(tqSwitchScreenAndZVX(nullptr, "SERVER.ZVX"), 0) << Errors();
    EXPECT_EQ(StackTitles(), std::vector<std::string>{"Server Menu"});
    EXPECT_FALSE(tq::master().formity.stack.entries.at(0).opened_now) << "kept, not opened anew";
}

// Next screen fills the caller's buffers, bounds names that do not end, and selects the
// record of the screen shown, so stacks stay apart however the screens were reached.
TEST_F(Consoles, NextScreenSelectsTheScreenShown) {
    ConsoleScript script = ThreeScreensWithPortals();
    ASSERT_EQ(Start("127.31.10.10", script), 0) << Errors();
    ASSERT_EQ(tqInstallScreenHook(FormityHook), 0) << Errors();
    ASSERT_EQ(tqGetScreen(), 0) << Errors();

    char name[80], module[21];
    short engine = -1;
    ASSERT_EQ(tqNextScreenAndEngine(name, module, &engine), 0) << Errors();
    EXPECT_STREQ(name, "Monitor");
    EXPECT_STREQ(module, "MONITOR.ZVX");
    EXPECT_EQ(engine, 0);
    EXPECT_EQ(StackTitles(), std::vector<std::string>{"Statistics"});
    ASSERT_EQ(tqNextScreen(nullptr, nullptr), 0) << Errors();
    EXPECT_EQ(StackTitles(), std::vector<std::string>{"Log File"});
    EXPECT_EQ(tq::master().screen.console_engine, 2);
    ASSERT_EQ(tqSwitchScreen("Monitor"), 0) << Errors();
    EXPECT_EQ(StackTitles(), std::vector<std::string>{"Statistics"});
    EXPECT_FALSE(tq::master().formity.stack.entries.at(0).opened_now);

    // A reply whose names run to the packet's end without a NUL.
    slave_->OnRequest([](const Frame &request) -> std::optional<std::vector<Frame>> {
        if (request[1] != 7) return std::nullopt;
        Frame reply{};
        std::fill(reply.begin() + 2, reply.end(), 'A');
        return std::vector<Frame>{reply};
    });
    ASSERT_EQ(tqNextScreen(name, module), 0) << Errors();
    EXPECT_EQ(std::string(name), std::string(79, 'A'));
    EXPECT_EQ(std::string(module), std::string(20, 'A'));
}

// Existence queries give the slave's answer; slaves without console screens refuse them.
TEST_F(Consoles, ExistenceQueriesOnConsolesOnly) {
    ConsoleScript script = ThreeScreens();
    script.modules = std::vector<std::string>{"SERVER.ZVX", "MONITOR.ZVX"};
    ASSERT_EQ(Start("127.31.10.11", script), 0) << Errors();
    EXPECT_EQ(tqScreenExists("Monitor"), 1);
    EXPECT_EQ(tqScreenAndZVXExist("Monitor", "SERVER.ZVX"), 0);
    EXPECT_EQ(tqScreenExistsOnEngine("Logger", nullptr, 2), 0);
    EXPECT_EQ(slave_->RequestsWithCode(16).back().frame[104], 2);
    EXPECT_EQ(slave_->RequestsWithCode(16).back().frame[106], 0) << "the payload is cleared";
    EXPECT_EQ(tqScreenExists("Nothing"), 0);

    ASSERT_EQ(Start("127.31.10.12", ThreeScreens(), 2), 0) << Errors();
    slave_->ClearRequests();
    EXPECT_EQ(tqScreenExists("Monitor"), -1);
    EXPECT_EQ(tqGetErrno(), 1012);
    EXPECT_EQ(tqNextScreen(nullptr, nullptr), -1);
    EXPECT_EQ(tqGetErrno(), 1012);
    EXPECT_TRUE(slave_->Requests().empty());
}

// Each slave keeps its current console screen: switching slaves brings back its portals.
TEST_F(Consoles, SlavesKeepTheirScreensApart) {
    ConsoleScript first = ThreeScreens();
    first.screens[1].draw = [](RefScreen &s) { DrawPortals(s, {{20, 4, 36, 10, "Statistics"}}); };
    ASSERT_EQ(Start("127.31.10.13", first), 0) << Errors();
    ASSERT_EQ(tqInstallScreenHook(FormityHook), 0) << Errors();
    ASSERT_EQ(tqSwitchScreen("Monitor"), 0) << Errors();
    const short first_index = index_;
    auto first_slave = std::move(slave_);

    ConsoleScript second = ThreeScreens();
    second.screens[0].draw = [](RefScreen &s) { DrawPortals(s, {{5, 5, 30, 8, "Other Server"}}); };
    ASSERT_EQ(Start("127.31.10.14", second), 0) << Errors();
    EXPECT_EQ(StackTitles(), std::vector<std::string>{"Other Server"});
    ASSERT_EQ(tqSwitchSlave(first_index), 0) << Errors();
    EXPECT_EQ(StackTitles(), std::vector<std::string>{"Statistics"});
    EXPECT_EQ(tq::master().screen.console_screen_name, "Monitor");
    tqShutDownConnection();
    first_slave.reset();
}

// Dropping every slave drops their screens too: a slave registered afterwards at the same
// index starts with no portals of the slave before.
TEST_F(Consoles, DeregisteringAllSlavesForgetsTheirScreens) {
    ConsoleScript script = ThreeScreens();
    script.screens[1].draw = [](RefScreen &s) { DrawPortals(s, {{20, 4, 36, 10, "Statistics"}}); };
    ASSERT_EQ(Start("127.31.10.15", script), 0) << Errors();
    ASSERT_EQ(tqInstallScreenHook(FormityHook), 0) << Errors();
    ASSERT_EQ(tqSwitchScreen("Monitor"), 0) << Errors();
    ASSERT_EQ(StackTitles(), std::vector<std::string>{"Statistics"});
    ASSERT_EQ(DeRegisterAllSlaves(), 0);
    EXPECT_EQ(tq::master().console_screens.current, -1);
    EXPECT_TRUE(tq::master().console_screens.records.empty());

    slave_->SetConsole(ThreeScreens());
    index_ = tqRegisterSlave(Identifier("127.31.10.15").c_str(), "", "", "", "", "");
    ASSERT_EQ(index_, 0);
    ASSERT_EQ(tqSwitchSlave(index_), 0) << Errors();
    EXPECT_TRUE(StackTitles().empty());
    const auto &records = tq::master().console_screens.records;
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].module_name.value_or(""), "SERVER.ZVX");
}

}  // namespace
