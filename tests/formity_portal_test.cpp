// Text-UI portals recognised on the simulator's screens through the real library: the
// tables of each machine type, the stack the hook keeps, selection by title and its wait,
// and screens that must end in an error rather than a hang or an overrun.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "master_fixture.h"
#include "refslave/formity_sim.h"
#include "refslave/ref_slave.h"
#include "tqmaster.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/screen/formity_tables.h"
#include "tqmaster/screen/wait_clock.h"

namespace {

using namespace tqtest::refslave;
namespace formity = tq::screen::formity;
using Kind = PortalLayout::Kind;

// Time that passes only by sleeping, so selection time-outs run at once.
class QuickClock final : public tq::screen::WaitClock {
  public:
    // The constructor and destructor tie the master's wait clock to this object's scope, so a
    // clock declared inside a loop body serves only that pass and the master never keeps a pointer
    // to a clock that has gone.
    QuickClock() { tq::master().waits.clock = this; }
    ~QuickClock() override { tq::master().waits.clock = nullptr; }
    // Whole seconds of slept time are added to a fixed base, so sleeps below a second only count
    // once they add up: 2500 ms slept reads as 1,000,002.
    std::int64_t now_seconds() override { return 1'000'000 + elapsed_ms_ / 1000; }
    // Advancing the count instead of blocking lets a selection wait run through its whole time-out
    // without real delay.
    void sleep(std::chrono::milliseconds duration) override { elapsed_ms_ += duration.count(); }

  private:
    std::int64_t elapsed_ms_ = 0;
};

std::vector<PortalLayout> DemoPortals() {
    std::vector<std::string> files;
    // Builds the thirty entries file1.txt to file30.txt for the Files list.
    for (int i = 1; i <= 30; ++i) files.push_back("file" + std::to_string(i) + ".txt");
    return {
        {"main", "Main Menu", Kind::kMenu, 2, 2, 30, 9, true,
         {"Files", "Settings", "About", "Select"}, {"files", "settings", "about", "select"}},
        {"files", "Files", Kind::kList, 10, 4, 34, 12, false, files},
        {"settings", "Settings", Kind::kForm, 12, 5, 40, 8, true, {}, {},
         {{"Name:", {}}, {"Mode:", {"Fast", "Safe", "Off"}}}},
        {"about", "About", Kind::kInfo, 14, 6, 30, 7, true, {"Version 1", "Build 2"}},
        {"select", "Select Item:", Kind::kMenu, 8, 3, 24, 7, false, {"One", "Two"}},
        {"beside", "Beside", Kind::kMenu, 48, 14, 30, 7, true, {"Left", "Right"}},
    };
}

class Portals : public tqtest::MasterFixture {
  protected:
    // An ASSERT failing here returns only from Start, not from the calling test, so a failed
    // attach still lets the caller's next check run and report.
    void Start(const std::string &address, FormitySim::Machine machine, bool mono = false) {
        sim_ = std::make_unique<FormitySim>(machine, DemoPortals(), "main", mono);
        slave_ = std::make_unique<RefSlave>(Options{.address = address});
        // The simulator is attached to the slave before the master attaches, so the first screen
        // the master fetches is already the simulator's.
        sim_->Attach(*slave_);
        ASSERT_GE(Attach(address), 0) << Errors();
        // Installing the hook fetches the first screen through it, so a 0 here means that screen
        // was read.
        ASSERT_EQ(tqInstallScreenHook(FormityHook), 0) << Errors();
    }
    void TearDown() override {
        // These are the same steps the looping tests run between cases; they are repeated here for
        // the last case and for tests that stop early.
        tqInstallScreenHook(nullptr);
        slave_.reset();
        tqShutDownConnection();
        tqtest::MasterFixture::TearDown();
    }
    std::unique_ptr<FormitySim> sim_;
    std::unique_ptr<RefSlave> slave_;
};

TEST(FormityTables, AttributeEquivalenceFollowsTheMachinesMasks) {
    struct Case {
        const char *machine;
        std::uint8_t video_mode, x, y;
        bool equivalent;
    };
    const Case cases[] = {
        {"IBM", 3, 0x1F, 0x1F, true},  {"IBM", 3, 0x1F, 0x1E, false},
        {"IBM", 7, 0x07, 0x07, true},  {"IBM", 7, 0x70, 0x71, false},
        {"PS55", 3, 0x0C, 0x0D, true}, {"PS55", 3, 0x0D, 0x0C, true},
        {"PS55", 3, 0x0C, 0x0E, false}, {"DOSV", 7, 0x04, 0x07, true},
        {"PC98", 7, 0xE1, 0xE2, false}, {"PC98", 7, 0xE0, 0xE3, true},
    };
    for (const auto &c : cases) {
        // std::to_string prints the attributes in decimal, so the case 0x1F/0x1E traces as "IBM
        // 31/30".
        SCOPED_TRACE(std::string(c.machine) + " " + std::to_string(c.x) + "/" + std::to_string(c.y));
        const auto *tables = formity::tables_for_machine(c.machine);
        ASSERT_NE(tables, nullptr);
        // Mode 3 picks the colour roles and mode 7 the monochrome ones, as the checks of the next
        // test show.
        EXPECT_EQ(formity::roles_for(*tables, c.video_mode).equivalent(c.x, c.y), c.equivalent);
    }
    // Machine names must match exactly: a lowercase name, a prefix, an empty name and a trailing
    // blank all find no tables.
    for (const char *unknown : {"ibm", "PS5", "", "PC98 "}) {
        EXPECT_EQ(formity::tables_for_machine(unknown), nullptr) << unknown;
    }
}

TEST(FormityTables, RolesAndFrameSets) {
    const auto &ibm = formity::ibm_tables();
    auto colour = formity::roles_for(ibm, 3);
    EXPECT_EQ(colour.normal, 0x1F);
    EXPECT_EQ(colour.label, 0x1E);
    EXPECT_EQ(colour.highlight1, 0x71);
    EXPECT_EQ(colour.highlight2, 0xF1);
    EXPECT_EQ(colour.secondary, 0x13);
    auto mono = formity::roles_for(ibm, 7);
    EXPECT_EQ(mono.secondary, 0x07);
    EXPECT_EQ(mono.highlight2, 0xF0);
    // The terminating zero of the frame table counts as one of its characters.
    EXPECT_TRUE(ibm.is_frame_character('\0')) << "the table's own end";
    EXPECT_TRUE(ibm.is_frame_character(static_cast<char>(0xB0)));
    EXPECT_FALSE(ibm.is_frame_character('A'));
    EXPECT_TRUE(ibm.in_top_border_set(static_cast<char>(0xCB)));
    EXPECT_FALSE(ibm.in_top_border_set(static_cast<char>(0xBA)));
    EXPECT_TRUE(ibm.in_left_border_set(static_cast<char>(0xCC)));
    const auto *ps55 = formity::tables_for_machine("PS55");
    EXPECT_EQ(ps55->at(21), 0x15) << "the machine's own tee";
    // PS55 and DOSV resolve to the same table object, not merely equal ones.
    EXPECT_EQ(ps55, formity::tables_for_machine("DOSV"));
}

// Every machine type and video class: the utility is recognised, the menu selected by its
// title and copied into the window image from its top border.
TEST_F(Portals, MenuSelectedOnEveryMachineType) {
    struct Case {
        const char *name;
        FormitySim::Machine machine;
        bool mono;
    };
    const Case cases[] = {
        {"IBM colour", FormitySim::Machine::kIbm, false},
        {"IBM monochrome", FormitySim::Machine::kIbm, true},
        {"PS55 colour", FormitySim::Machine::kPs55, false},
        {"PC98 colour", FormitySim::Machine::kPc98, false},
    };
    int slave = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Start replaces sim_ and slave_ on every pass, so each machine type gets a fresh
        // simulator opened on "main".
        Start("127.31.6." + std::to_string(++slave), c.machine, c.mono);
        ASSERT_EQ(tqGetScreen(), 0) << Errors();
        EXPECT_EQ(tqInMenuUtility(), 1);
        EXPECT_EQ(tqCheckPortalTitle("Main Menu"), 0) << Errors();
        EXPECT_EQ(tqCheckPortalTitle("main menu"), 0) << "titles compare as the matcher does";
        const char *window = tqGetWindowText();
        ASSERT_NE(window, nullptr);
        // The window image starts with the top-left corner of the simulator's frame style, because
        // it is copied from the portal's top border.
        EXPECT_EQ(static_cast<std::uint8_t>(window[0]), sim_->style().tl2);
        EXPECT_NE(std::string(window).find("Main Menu"), std::string::npos);
        // The teardown steps are run by hand so the next Start attaches to a new address with no
        // hook installed.
        tqInstallScreenHook(nullptr);
        slave_.reset();
        tqShutDownConnection();
    }
}

// Opening a portal over the menu covers it; Escape uncovers it; the colon rule of titles.
TEST_F(Portals, StackFollowsOpenAndEscape) {
    Start("127.31.6.10", FormitySim::Machine::kIbm);
    // The clock must be in place before tqSetTimeOut(0) and the selections below, so any wait they
    // make ends at once.
    QuickClock clock;
    tqSetTimeOut(0);  // one look: a selection that can succeed does at once
    ASSERT_EQ(tqGetScreen(), 0) << Errors();
    ASSERT_EQ(tqTypeInt(10), 0) << Errors();  // Files
    EXPECT_EQ(sim_->OpenTitles(), (std::vector<std::string>{"Main Menu", "Files"}));
    EXPECT_EQ(tqCheckPortalTitle("Files"), 0) << Errors();
    tqSetErrno(0);
    // The list's corner lies inside the menu, so the covered menu is no longer selectable and
    // fails with the same 1004 as a closed portal.
    EXPECT_EQ(tqCheckPortalTitle("Main Menu"), -1) << "covered by the list's corner";
    EXPECT_EQ(tqGetErrno(), 1004);
    ASSERT_EQ(tqTypeInt(27), 0) << Errors();
    EXPECT_EQ(tqCheckPortalTitle("Main Menu"), 0) << Errors();
    tqSetErrno(0);
    EXPECT_EQ(tqCheckPortalTitle("Files"), -1) << "closed";
    EXPECT_EQ(tqGetErrno(), 1004);

    // Three presses move the highlight three items on, from Files to Select, the fourth item of
    // the main menu, whose portal is titled "Select Item:".
    for (int i = 0; i < 3; ++i) ASSERT_EQ(tqTypeInt(276), 0);
    ASSERT_EQ(tqTypeInt(10), 0);  // Select Item:
    // A wanted title ending in ":", "?" or "*" gets no colon: its last character stands for
    // the portal title's own last character.
    for (const char *wanted : {"Select Item", "Select Item:", "  Select Item  ", "Select*",
                               "Sel?ct Item", "Select Item?"}) {
        EXPECT_EQ(tqCheckPortalTitle(wanted), 0) << wanted << Errors();
    }
    tqSetErrno(0);
    EXPECT_EQ(tqCheckPortalTitle("Select"), -1);
    // With no colon added, "Select Ite?" is 11 characters against the 12 of "Select Item:", so it
    // cannot match.
    EXPECT_EQ(tqCheckPortalTitle("Select Ite?"), -1) << "the \"?\" takes the \"m\", not the colon";
    EXPECT_EQ(tqCheckPortalTitle("Select\tItem"), -1) << "a tab is no pattern";
    // A null or empty title selects whatever portal is current, so neither can fail here.
    EXPECT_EQ(tqCheckPortalTitle(nullptr), 0) << "the current portal";
    EXPECT_EQ(tqCheckPortalTitle(""), 0);
    // The time-out is set back to 10 while this test's clock is still in scope.
    tqSetTimeOut(10);
}

// Two portals opening between two screens: both reported, top first, then nothing.
TEST_F(Portals, NewlyOpenedTitlesTopDown) {
    Start("127.31.6.11", FormitySim::Machine::kIbm);
    ASSERT_EQ(tqGetScreen(), 0) << Errors();
    EXPECT_EQ(GetAWindowTitle(), nullptr) << "one portal opened";
    // "About" is at row 6 and "Beside" at row 14; pushed in screen order, Beside goes on last and
    // is reported first.
    sim_->Open("beside");
    sim_->Open("about");
    ASSERT_EQ(tqGetScreen(), 0) << Errors();
    const char *first = GetAWindowTitle();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "Beside") << "pushed in screen order: the lower one is on top";
    const char *second = GetAWindowTitle();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "About");
    EXPECT_EQ(GetAWindowTitle(), nullptr);
}

// A server console keeps one stack per console screen: coming back to a screen finds its
// portals as they were, not opened again.
TEST_F(Portals, EachConsoleScreenKeepsItsOwnStack) {
    FormitySim alpha(FormitySim::Machine::kIbm, DemoPortals(), "main");
    FormitySim beta(FormitySim::Machine::kIbm, DemoPortals(), "main");
    alpha.Open("files");
    std::atomic<bool> show_beta{false};
    // The slave is declared after both simulators, so it is destroyed before them, while its
    // callback can still reach alpha and beta.
    RefSlave slave({.address = "127.31.6.12"});  // stops before the simulators go
    slave.OnScreenRequest([&](int, RefScreen &s) {
        (show_beta ? beta : alpha).Draw(s);
        // A console screen name is set on each screen, and the master keeps one portal stack per
        // name, so switching between "Alpha" and "Beta" switches stacks.
        s.slave_type = 3;
        s.console_info = 1;
        s.console_screen = show_beta ? "Beta" : "Alpha";
    });
    ASSERT_GE(Attach("127.31.6.12"), 0) << Errors();
    ASSERT_EQ(tqInstallScreenHook(FormityHook), 0) << Errors();
    // Reads the titles straight from the master's stack, bottom entry first, without making a
    // selection.
    auto titles = [] {
        std::vector<std::string> found;
        for (const auto &entry : tq::master().formity.stack.entries) found.push_back(entry.title);
        return found;
    };
    // The list's corner lies inside the menu, which it covers: only the list is found.
    const std::vector<std::string> alpha_stack{"Files"};
    EXPECT_EQ(titles(), alpha_stack);
    show_beta = true;
    ASSERT_EQ(tqGetScreen(), 0) << Errors();
    EXPECT_EQ(titles(), std::vector<std::string>{"Main Menu"});
    EXPECT_EQ(tqCheckPortalTitle("Main Menu"), 0) << Errors();
    show_beta = false;
    ASSERT_EQ(tqGetScreen(), 0) << Errors();
    EXPECT_EQ(titles(), alpha_stack);
    // Coming back to Alpha must reuse its entries; if they were pushed again, opened_now would be
    // set.
    for (const auto &entry : tq::master().formity.stack.entries) {
        EXPECT_FALSE(entry.opened_now) << entry.title << " was kept, not pushed again";
    }
    EXPECT_EQ(tqCheckPortalTitle("Files"), 0) << Errors();
}

// Screens drawn by hand: frames the recognition must refuse or bound.
class HandDrawn : public tqtest::MasterFixture {
  protected:
    static constexpr char kTl = '\xC9', kTr = '\xBB', kBl = '\xC8', kBr = '\xBC', kH = '\xCD',
                          kV = '\xBA', kShade = '\xB0';
    // An 80 x 25 IBM colour screen: shade on row 24, a double portal with the given top-left
    // corner, width and height, titled, the cursor inside.
    static RefScreen Framed(int x, int y, int width, int height, const std::string &title) {
        RefScreen s = TextScreen({});
        s.video_mode = 3;
        s.fill_attribute = 0x1F;
        s.Write(24, 0, std::string(80, kShade));
        // A width of 20 writes one corner, 18 horizontals and the other corner; widths below 2 are
        // not supported.
        s.Write(y, x, std::string(1, kTl) + std::string(static_cast<std::size_t>(width - 2), kH) + kTr);
        for (int r = 1; r < height - 1; ++r) {
            s.Write(y + r, x, std::string(1, kV));
            s.Write(y + r, x + width - 1, std::string(1, kV));
        }
        s.Write(y + height - 1, x,
                std::string(1, kBl) + std::string(static_cast<std::size_t>(width - 2), kH) + kBr);
        // The title starts just inside the left border on the row below the top border, and the
        // cursor is placed one row further down, so it stays inside the portal.
        s.Write(y + 1, x + 1, title);
        s.cursor_column = static_cast<std::uint8_t>(x + 1);
        s.cursor_row = static_cast<std::uint8_t>(y + 2);
        return s;
    }
    // Installing the hook fetches the first screen through it: its result.
    short Show(const std::string &address, const RefScreen &screen) {
        // This slave serves the one fixed screen on every request, so each fetch in the test sees
        // the same frame.
        slave_ = std::make_unique<RefSlave>(Options{.address = address, .screen = screen});
        EXPECT_GE(Attach(address), 0) << Errors();
        return tqInstallScreenHook(FormityHook);
    }
    void TearDown() override {
        tqInstallScreenHook(nullptr);
        slave_.reset();
        tqShutDownConnection();
        tqtest::MasterFixture::TearDown();
    }
    std::unique_ptr<RefSlave> slave_;
};

TEST_F(HandDrawn, FramesAndTitlesAtTheEdges) {
    struct Case {
        const char *name;
        RefScreen screen;
        short in_utility;
        const char *selectable;  // null: no title selectable
    };
    RefScreen cut_right = Framed(60, 3, 20, 6, "Edge");
    // The frame spans columns 60 to 79; rewriting its top row with a corner and 19 horizontals
    // puts a horizontal over the top-right corner at column 79.
    cut_right.Write(3, 60, std::string(1, kTl) + std::string(19, kH));  // no top-right corner
    RefScreen cut_bottom = Framed(10, 20, 20, 5, "Low");
    // The frame spans rows 20 to 24, so the shade rewritten on row 24 replaces its bottom border.
    cut_bottom.Write(24, 0, std::string(80, kShade));                    // bottom border gone
    RefScreen broken_left = Framed(10, 3, 20, 6, "Broken");
    broken_left.Write(5, 10, "x");
    RefScreen broken_right = Framed(10, 3, 20, 6, "Arrows");
    // Column 29 is the right border; rows 5 and 6 get an arrow and shade, and such a frame is
    // still accepted with its title.
    broken_right.Write(5, 29, "\x1E");
    broken_right.Write(6, 29, std::string(1, kShade));
    RefScreen row_zero = Framed(10, 0, 20, 6, "Top");
    RefScreen endless = Framed(0, 3, 80, 6, std::string(78, 'T'));
    // Width 80 at column 0 leaves 78 inner cells, all filled by the title; the T at column 79
    // replaces the right border on the title row, so the title runs on to the screen edge and is
    // not selectable.
    endless.Write(4, 79, "T");                                           // title row without end
    RefScreen odd_attributes = Framed(10, 3, 20, 6, "Odd");
    // Repaints 18 inner cells of row 5 with an attribute none of the palettes use, and the portal
    // is still found.
    odd_attributes.Paint(5, 11, 18, 0x42);
    const Case cases[] = {
        {"a frame cut by the right edge", cut_right, 0, nullptr},
        {"a frame cut by the bottom edge", cut_bottom, 0, nullptr},
        {"a broken left border", broken_left, 0, nullptr},
        {"a right border broken by an arrow and shade", broken_right, 1, "Arrows"},
        {"a corner on row 0 is never scanned", row_zero, 0, nullptr},
        {"a title running to the screen edge", endless, 1, nullptr},
        {"attributes outside every palette", odd_attributes, 1, "Odd"},
    };
    int slave = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Show returns 0 even for refused frames: only recognition is refused, not the screen
        // fetch.
        ASSERT_EQ(Show("127.31.7." + std::to_string(++slave), c.screen), 0) << Errors();
        QuickClock clock;
        tqSetTimeOut(0);  // one look: a selection that can succeed does at once
        ASSERT_EQ(tqGetScreen(), 0) << Errors();
        EXPECT_EQ(tqInMenuUtility(), c.in_utility);
        if (c.selectable) {
            EXPECT_EQ(tqCheckPortalTitle(c.selectable), 0) << Errors();
        }
        tqSetErrno(0);
        EXPECT_EQ(tqCheckPortalTitle("Absent"), -1);
        // A missing title gives 1004 inside the utility and 1026 when no utility was recognised.
        EXPECT_EQ(tqGetErrno(), c.in_utility ? 1004 : 1026);
        tqSetTimeOut(10);
        tqInstallScreenHook(nullptr);
        slave_.reset();
        tqShutDownConnection();
    }
}

TEST_F(HandDrawn, TitleCutAtThePortalsWidth) {
    // Width 12 leaves an inner width of 10, exactly the length of "Long title", so the title is
    // cut after its tenth character.
    ASSERT_EQ(Show("127.31.7.20", Framed(2, 3, 12, 6, "Long title that runs on")), 0);
    ASSERT_EQ(tqGetScreen(), 0) << Errors();
    EXPECT_EQ(tqCheckPortalTitle("Long title"), 0) << "cut at the inner width" << Errors();
    EXPECT_STREQ(GetAWindowTitle(), nullptr);
}

TEST_F(HandDrawn, UnknownMachineTypeFailsTheScreen) {
    RefScreen screen = Framed(10, 3, 20, 6, "Menu");
    screen.machine_type = "VAX";
    tqSetErrno(0);
    // The unknown machine type makes the hook's first fetch fail at install, with error 1142.
    EXPECT_EQ(Show("127.31.7.21", screen), -1);
    EXPECT_EQ(tqGetErrno(), 1142);
    tqSetErrno(0);
    // The failure is not limited to the first fetch: later screens fail with the same error.
    EXPECT_EQ(tqGetScreen(), -1) << "every screen";
    EXPECT_EQ(tqGetErrno(), 1142);
}

TEST_F(HandDrawn, TwentyOneNestedPortalsOverflowTheStack) {
    RefScreen screen = TextScreen({});
    screen.video_mode = 3;
    screen.fill_attribute = 0x1F;
    screen.Write(0, 0, std::string(80, kShade));
    // Side by side, so none covers another: 21 at once.
    for (int i = 0; i < 21; ++i) {
        // Columns step by 11 and rows by 8, so portal 20 sits at (66, 17) and covers columns 66 to
        // 75 and rows 17 to 22; no two portals overlap.
        int x = (i % 7) * 11, y = 1 + (i / 7) * 8;
        RefScreen one = Framed(x, y, 10, 6, "P" + std::to_string(i));
        // Only the portal's 10 cells of each row are copied, so the shade row that Framed draws at
        // row 24 never reaches this screen.
        for (int r = 0; r < 6; ++r) screen.Write(y + r, x, one.Row(y + r).substr(static_cast<std::size_t>(x), 10));
    }
    // The cursor at column 1, row 2 lies inside P0, which spans columns 0 to 9 and rows 1 to 6.
    screen.cursor_row = 2;
    screen.cursor_column = 1;
    tqSetErrno(0);
    EXPECT_EQ(Show("127.31.7.22", screen), -1);
    EXPECT_EQ(tqGetErrno(), 1023);
    // The master keeps its stack at 20 entries; the 21st portal makes the fetch fail with 1023
    // without changing that count.
    EXPECT_EQ(tq::master().formity.stack.entries.size(), 20u) << "the stack stays as it was";
}

}  // namespace
