// Lists, marks, columns, fields and Escape driven through the real library on the text-UI
// simulator; lists and fields that never reach what is wanted end with their errors; and
// the tour program that walks the utility end to end as a test program would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formity_fixture.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tqmaster.h"

namespace {

using namespace tqtest::refslave;
using Kind = PortalLayout::Kind;

// Adds the steps most tests share on top of the text-UI fixture.
class Operations : public tqtest::FormityFixture {
  protected:
    // A failing ASSERT here returns only from this helper; the test body then goes on.
    void Reach(const std::string &item, const std::string &title) {
        ASSERT_EQ(tqSelectList("Main Menu", item.c_str()), 0) << Errors();
        ASSERT_EQ(tqCheckPortalTitle(title.c_str()), 0) << Errors();
    }
    // The buffer is one longer than the portal text maximum for the terminator, and starts empty
    // so a failing call yields "".
    std::string Highlighted(const char *portal) {
        char text[TQ_PORTAL_TEXT_MAX + 1] = "";
        EXPECT_EQ(tqGetReverseVideoText(portal, text), 0) << Errors();
        return text;
    }
    // Puts back list mode 0, which several tests change, while the connection still stands, before
    // the base teardown closes it.
    void TearDown() override {
        tqSetListMode(0);
        tqtest::FormityFixture::TearDown();
    }
};

// Every list mode finds an item that needs scrolling; an item the list lacks is reported
// once the search ends: type-ahead after its wait, stepping where the highlight stops.
TEST_F(Operations, PositioningInEveryListMode) {
    // Each test uses an address of its own.
    Start("127.31.8.20");
    // Made after Start, so type-ahead waits and failing searches end at once instead of in real
    // time.
    tqtest::QuickClock clock;
    Reach("Files", "Files");
    for (unsigned short mode : {0, 1, 2, 3}) {
        SCOPED_TRACE("list mode " + std::to_string(mode));
        tqSetListMode(mode);
        // Positioning near the top first, then discarding its keys, makes every mode search for
        // FILE25.TXT from the same place.
        ASSERT_EQ(tqPositionList("Files", "FILE02.TXT"), 0) << Errors();
        KeysTyped();
        // Lower-case text still finds "FILE25.TXT".
        EXPECT_EQ(tqPositionList("Files", "file25.txt"), 0) << Errors();
        auto keys = KeysTyped();
        // The test reads key 970 among the typed keys as a search that went to the first item.
        bool first_item = std::find(keys.begin(), keys.end(), 970) != keys.end();
        // For modes 0 and 1, mode & 2 is 0 and 970 is expected; for modes 2 and 3, mode & 2 is 2
        // and it is not.
        EXPECT_EQ(first_item, (mode & 2) == 0) << "list mode 2 searches from where it stands";
        EXPECT_EQ(Highlighted("Files"), "FILE25.TXT");
        // Clearing errno first means the 1021 checked next can only come from this call.
        tqSetErrno(0);
        EXPECT_EQ(tqPositionList("Files", "FILE99.TXT"), -1);
        EXPECT_EQ(tqGetErrno(), 1021);
    }
}

TEST_F(Operations, SelectingContainingAndRestoring) {
    Start("127.31.8.21");
    tqtest::QuickClock clock;
    // Drops the keys typed while the simulator started, so only the selection's keys are counted.
    KeysTyped();
    ASSERT_EQ(tqSelectList("Main Menu", "Files"), 0) << Errors();
    auto keys = KeysTyped();
    // Files is already highlighted on the main menu, so selecting it takes just one key, line feed
    // (10) or carriage return (13).
    ASSERT_EQ(keys.size(), 1u) << "the item was highlighted: only Enter";
    EXPECT_TRUE(keys[0] == 10 || keys[0] == 13) << keys[0];
    ASSERT_EQ(tqPositionList("Files", "FILE05.TXT"), 0) << Errors();
    // A successful search leaves the highlight where it was before; the NoRestore variant below
    // leaves it on the item found.
    EXPECT_EQ(tqListContainsItem("Files", "FILE20.TXT"), 1);
    EXPECT_EQ(Highlighted("Files"), "FILE05.TXT") << "back where it was";
    EXPECT_EQ(tqListContainsItem("Files", "FILE77.TXT"), 0);
    EXPECT_EQ(tqListContainsItemNoRestore("Files", "FILE20.TXT"), 1);
    EXPECT_EQ(Highlighted("Files"), "FILE20.TXT");
    // The variadic item lists end with nullptr.
    EXPECT_EQ(tqListContainsAllItems("Files", "FILE01.TXT", "FILE30.TXT", nullptr), 1);
    EXPECT_EQ(tqListContainsAllItems("Files", "FILE01.TXT", "NONE", nullptr), 0);
    EXPECT_EQ(tqListContainsAnyItem("Files", "NONE", "FILE09.TXT", nullptr), 1);
    EXPECT_EQ(tqListContainsAnyPhrase("Files", "NONE", nullptr), 0);
    tqSetErrno(0);
    // An empty item is rejected with an error of its own, 1027, rather than treated as not found.
    EXPECT_EQ(tqPositionList("Files", ""), -1);
    EXPECT_EQ(tqGetErrno(), 1027);
}

// A list whose Down and Page Down go round from its end: searches for what it lacks end
// when a text seen before comes back.
// The keys each search types show that it went round exactly once: as many Downs as the
// list has items (the last one brings the first back), two Page Downs for its two pages.
TEST_F(Operations, WrappingListsEndTheirSearches) {
    Start("127.31.8.22");
    tqtest::QuickClock clock;
    // The Ring list has five items and shows four rows a page.
    Reach("Ring", "Ring");  // ALPHA BETA GAMMA DELTA EPSILON, four rows a page
    const int first = KEY_CTRL_PGUP, down = KEY_DOWN, page = KEY_PGDN;
    using Keys = std::vector<int>;
    KeysTyped();
    tqSetListMode(1);
    EXPECT_EQ(tqPositionList("Ring", "EPSILON"), 0) << Errors();
    // EPSILON is the fifth item: go to the first, then four Downs.
    EXPECT_EQ(KeysTyped(), (Keys{first, down, down, down, down}));
    tqSetErrno(0);
    EXPECT_EQ(tqPositionList("Ring", "OMEGA"), -1);
    EXPECT_EQ(tqGetErrno(), 1021);
    // Five Downs: the fifth wraps round to ALPHA, a text already seen, so the search stops.
    EXPECT_EQ(KeysTyped(), (Keys{first, down, down, down, down, down}));
    EXPECT_EQ(tqListContainsItem("Ring", "OMEGA"), 0);
    EXPECT_EQ(KeysTyped(), (Keys{first, down, down, down, down, down})) << "ends on ALPHA, as before";
    // Two Page Downs, because five items make two pages; the second brings the first page back.
    EXPECT_EQ(tqListHasMarkedItems("Ring"), 0) << "paged round once";
    EXPECT_EQ(KeysTyped(), (Keys{first, page, page}));
    tqSetListMode(2);
    EXPECT_EQ(tqListHasMarkedItems("Ring"), 0);
    // Mode 2 types no key to go to the first item; it pages round from where the highlight stands.
    EXPECT_EQ(KeysTyped(), (Keys{page, page}));

    // From the middle of the list: once round from GAMMA, then back to it.
    tqSetListMode(1);
    EXPECT_EQ(tqPositionList("Ring", "GAMMA"), 0) << Errors();
    // GAMMA is the third item: go to the first, then two Downs.
    EXPECT_EQ(KeysTyped(), (Keys{first, down, down}));
    EXPECT_EQ(tqListContainsItem("Ring", "OMEGA"), 0);
    // Five Downs go round once; the trailing first, Down, Down put the highlight back on GAMMA.
    EXPECT_EQ(KeysTyped(), (Keys{first, down, down, down, down, down, first, down, down}));
    tqSetListMode(3);
    EXPECT_EQ(tqListContainsItem("Ring", "OMEGA"), 0);
    // Mode 3 starts at GAMMA and goes round with five Downs, ending on GAMMA, so no keys are
    // needed to restore it.
    EXPECT_EQ(KeysTyped(), (Keys{down, down, down, down, down}));
    EXPECT_EQ(Highlighted("Ring"), "GAMMA");
}

TEST_F(Operations, WrappingColumnListsEndTheirSearches) {
    auto portals = tqtest::TourPortals();
    PortalLayout owners{"owners", "Owners", Kind::kList, 6, 4, 36, 8, true,
                        {"FILE1.TXT   ADMIN", "FILE2.TXT   GUEST", "FILE3.TXT   ROOT"}};
    owners.heading = "NAME        OWNER";
    owners.wraps = true;
    portals.push_back(owners);
    Start("127.31.8.33", portals, "owners");
    tqtest::QuickClock clock;
    const int first = KEY_CTRL_PGUP, down = KEY_DOWN;
    using Keys = std::vector<int>;
    KeysTyped();
    EXPECT_EQ(tqColumnContainsItem("Owners", "OWNER", "ROOT"), 1) << Errors();
    // ROOT is in the third row: go to the first, then two Downs.
    EXPECT_EQ(KeysTyped(), (Keys{first, down, down}));
    EXPECT_EQ(tqColumnContainsItem("Owners", "OWNER", "NOBODY"), 0);
    // The third Down wraps back to the first row, which ends the search.
    EXPECT_EQ(KeysTyped(), (Keys{first, down, down, down}));
    tqSetListMode(2);
    EXPECT_EQ(tqColumnContainsItem("Owners", "OWNER", "GUEST"), 1) << Errors();
    // In mode 2 the search starts from the first row, where the last search left it, so one Down
    // reaches GUEST.
    EXPECT_EQ(KeysTyped(), (Keys{down}));
    EXPECT_EQ(tqColumnContainsItem("Owners", "OWNER", "NOBODY"), 0) << "from the middle, round once";
    // Three Downs from GUEST bring GUEST back: once round the three rows.
    EXPECT_EQ(KeysTyped(), (Keys{down, down, down}));
}

TEST_F(Operations, MarkingItems) {
    Start("127.31.8.23");
    tqtest::QuickClock clock;
    Reach("Files", "Files");
    EXPECT_EQ(tqListHasMarkedItems("Files"), 0);
    ASSERT_EQ(tqMark("Files", "FILE03.TXT", "FILE25.TXT", nullptr), 0) << Errors();
    // Marked() holds zero-based indices: FILE03.TXT is 2 and FILE25.TXT is 24.
    EXPECT_EQ(sim_->Marked(), (std::set<std::size_t>{2, 24}));
    EXPECT_EQ(tqListItemIsMarked("Files", "FILE03.TXT"), 1);
    EXPECT_EQ(tqListItemIsMarked("Files", "FILE04.TXT"), 0);
    EXPECT_EQ(Highlighted("Files"), "FILE25.TXT") << "back on the item highlighted before";
    EXPECT_EQ(ListItemsAreMarked(), 1) << "the highlighted item is marked";
    EXPECT_EQ(tqListHasMarkedItems("Files"), 1);
    ASSERT_EQ(tqMultipleSelect("Files", "FILE07.TXT", "file1?.txt", nullptr), 0) << Errors();
    // "file1?.txt" matches FILE10.TXT to FILE19.TXT, indices 9 to 18, and FILE07.TXT adds 6.
    EXPECT_EQ(sim_->Marked(), (std::set<std::size_t>{2, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 24}))
        << "one by name, ten by the pattern form";
    ASSERT_EQ(tqEscapePortal("Files"), 0) << Errors();
    Reach("Settings", "Settings");
    tqSetErrno(0);
    EXPECT_EQ(tqMark("Settings", "Name:", nullptr), -1) << "a form has no items";
    EXPECT_EQ(tqGetErrno(), 1044);
    ASSERT_EQ(tqEscapePortal("Settings"), 0) << Errors();
    Reach("Ring", "Ring");
    tqSetErrno(0);
    // The Ring layout has no pattern portal, so marking by pattern fails with its own error, 1042.
    EXPECT_EQ(MarkListItem("AL*"), -1) << "this list opens no pattern form";
    EXPECT_EQ(tqGetErrno(), 1042);
}

TEST_F(Operations, ColumnsOfAList) {
    Start("127.31.8.24");
    tqtest::QuickClock clock;
    Reach("Columns", "Columns");
    struct Case {
        const char *heading;
        short start, end;
    };
    // Each column runs from the start of its heading to the start of the next: "NAME SIZE" starts
    // at 0 and "SIZE" at 12, while the last column, "OWNER", ends at 36.
    const Case cases[] = {{"NAME SIZE", 0, 12}, {"SIZE", 12, 19}, {"OWNER", 19, 36}};
    for (const auto &c : cases) {
        short start = -1, end = -1;
        EXPECT_EQ(tqGetColumnOffsets("Columns", c.heading, &start, &end), 0) << c.heading << Errors();
        EXPECT_EQ(start, c.start) << c.heading;
        EXPECT_EQ(end, c.end) << c.heading;
    }
    tqSetErrno(0);
    // A heading text that is only part of a heading matches no column.
    EXPECT_EQ(tqGetColumnOffsets("Columns", "NAME S", nullptr, nullptr), -1);
    EXPECT_EQ(tqGetErrno(), 1021);
    char text[101];
    EXPECT_EQ(tqGetColumnText("Columns", "SIZE", text, sizeof text), 0) << Errors();
    // Characters 12 to 18 of "FILE1.TXT   120    ADMIN" are "120    ", seven characters.
    EXPECT_STREQ(text, "120    ") << "the second column, not the first";
    EXPECT_EQ(tqColumnContainsItem("Columns", "OWNER", "GUEST"), 1);
    EXPECT_EQ(Highlighted("Columns"), "FILE2.TXT   7      GUEST");
    EXPECT_EQ(tqColumnContainsItem("Columns", "OWNER", "ROOT"), 0) << "the short row has no owner";
    tqSetErrno(0);
    EXPECT_EQ(tqPositionListColumn("Columns", "OWNER", "ROOT"), -1);
    EXPECT_EQ(tqGetErrno(), 1021);
    // The short row: its columns past its end are empty, read from no further than it goes.
    ASSERT_EQ(tqPositionList("Columns", "F3"), 0) << Errors();
    // Fills the buffer with '#', so bytes the call leaves untouched can be told apart from those
    // it writes.
    std::memset(text, '#', sizeof text);
    // The row "F3" ends long before OWNER's offset of 19, so the column is empty; with size 4,
    // four NULs are written and text[4] stays '#'.
    EXPECT_EQ(tqGetColumnText("Columns", "OWNER", text, 4), 0) << Errors();
    EXPECT_EQ(std::string(text, 4), std::string(4, '\0'));
    EXPECT_EQ(text[4], '#') << "no more than the buffer's size";
    EXPECT_EQ(tqSelectListColumn("Columns", "NAME SIZE", "FILE1.TXT"), 0) << Errors();
}

TEST_F(Operations, FieldsTypedAndCycled) {
    Start("127.31.8.25");
    tqtest::QuickClock clock;
    Reach("Settings", "Settings");
    EXPECT_EQ(tqFormContainsField("Settings", "Mode:"), 1);
    // Labels match whole; "ode:" does not match "Mode:".
    EXPECT_EQ(tqFormContainsField("Settings", "ode:"), 0) << "part of a label is none";
    EXPECT_EQ(tqTryToPutCursorAtField("Settings", "Mode:"), 1) << Errors();
    EXPECT_EQ(tqIsCurrentFieldLabel("Settings", "Mode:"), 1);
    ASSERT_EQ(tqSetFieldValue("Settings", "Name:", "Tarquill", "Tarquill"), 0) << Errors();
    ASSERT_EQ(tqSetFieldValue("Settings", "Name:", "Second", nullptr), 0) << Errors();
    // The cycled field is given "off" but must come to show "Off".
    ASSERT_EQ(tqSetFieldValue("Settings", "Mode:", "off", "Off"), 0) << Errors();
    EXPECT_EQ(sim_->FieldValues(), (std::vector<std::string>{"Second", "Off"}));
    char value[TQ_PORTAL_TEXT_MAX + 1];
    EXPECT_EQ(tqGetFieldValue("Settings", "Mode:", value), 0) << Errors();
    EXPECT_STREQ(value, "Off");
    // The label and the value both match without regard to case.
    EXPECT_EQ(tqFieldContainsValue("Settings", "name:", "SECOND"), 1);
    tqSetErrno(0);
    // Fails with 1046 because the field never comes to show "Other".
    EXPECT_EQ(tqSetFieldValue("Settings", "Name:", "Third", "Other"), -1);
    EXPECT_EQ(tqGetErrno(), 1046);
}

// Values that never reach what is wanted, fields that no key leads to: errors, not loops.
TEST_F(Operations, FieldsThatNeverGetThere) {
    Start("127.31.8.26");
    tqtest::QuickClock clock;
    Reach("Settings", "Settings");
    tqSetErrno(0);
    // "Turbo" is not one of Fast, Safe or Off, so cycling never reaches it, and the call ends with
    // an error.
    EXPECT_EQ(tqSetFieldValue("Settings", "Mode:", "Turbo", nullptr), -1);
    EXPECT_EQ(tqGetErrno(), 1046);
    // The Try variant reports an absent field with 0; the plain variant below fails with 1047.
    EXPECT_EQ(tqTryToPutCursorAtField("Settings", "Colour:"), 0);
    tqSetErrno(0);
    EXPECT_EQ(tqPutCursorAtField("Settings", "Colour:"), -1);
    EXPECT_EQ(tqGetErrno(), 1047);
    char value[TQ_PORTAL_TEXT_MAX + 1];
    tqSetErrno(0);
    EXPECT_EQ(tqGetFieldValue("Settings", "Colour:", value), -1);
    EXPECT_EQ(tqGetErrno(), 1024);
}

// A single field scrolls: its value is read past the visible part, up to the maximum.
TEST_F(Operations, SingleFieldScrolls) {
    auto portals = tqtest::TourPortals();
    portals.push_back({"search", "Search", Kind::kForm, 10, 6, 30, 5, true, {}, {}, {{"Find:", {}}}});
    Start("127.31.8.27", portals, "search");
    tqtest::QuickClock clock;
    // The value, 29 characters, is read back whole although the field shows only part of it at a
    // time.
    ASSERT_EQ(tqSetFieldValue("Search", "Find:", "needle in a haystack of words", nullptr), 0) << Errors();
    char value[TQ_PORTAL_TEXT_MAX + 8];
    EXPECT_EQ(tqGetFieldValue("Search", "Find:", value), 0) << Errors();
    EXPECT_STREQ(value, "needle in a haystack of words");
    std::string endless;  // neighbours differ, so every scroll shows
    while (endless.size() < 160) endless += "abcdefghij";
    ASSERT_EQ(tqMenuType("Search", "%s", endless.c_str()), 0) << "longer than one typing request";
    std::memset(value, '#', sizeof value);
    EXPECT_EQ(tqGetFieldValue("Search", "Find:", value), 0) << Errors();
    // Sixteen copies of "abcdefghij" make 160 characters; the value read back is cut at
    // TQ_PORTAL_TEXT_MAX.
    EXPECT_EQ(std::strlen(value), TQ_PORTAL_TEXT_MAX);
    // Only TQ_PORTAL_TEXT_MAX characters and the terminator are written; the next of the eight
    // spare bytes keeps its '#'.
    EXPECT_EQ(value[TQ_PORTAL_TEXT_MAX + 1], '#');
}

TEST_F(Operations, EditScreenText) {
    Start("127.31.8.28");
    tqtest::QuickClock clock;
    Reach("Notes", "Notes");
    ASSERT_EQ(tqSetEditScreenText("Notes", "alpha", "beta gamma", nullptr), 0) << Errors();
    EXPECT_EQ(sim_->EditLines(), (std::vector<std::string>{"alpha", "beta gamma"}));
}

TEST_F(Operations, EscapingAndConfirming) {
    Start("127.31.8.29");
    tqtest::QuickClock clock;
    Reach("Settings", "Settings");
    // Escape on Settings brings up "Save Changes", which is answered "Yes"; afterwards only the
    // main menu is still open.
    ASSERT_EQ(tqEscapePortal("Settings"), 0) << Errors();
    EXPECT_EQ(sim_->Answers(), std::vector<std::string>{"Yes"}) << "the catalogue's answer word";
    EXPECT_EQ(sim_->OpenTitles(), std::vector<std::string>{"Main Menu"});
    Reach("Files", "Files");
    // Leaves the whole utility, not just the Files list, so no portal stays open.
    ASSERT_EQ(tqEscapeMenuUtility("Files"), 0) << Errors();
    EXPECT_TRUE(sim_->OpenTitles().empty());
    EXPECT_EQ(tqInMenuUtility(), 0);
}

TEST_F(Operations, AssociatedDataOfAnItem) {
    auto portals = tqtest::TourPortals();
    PortalLayout accounts{"accounts", "Accounts", Kind::kList, 10, 4, 34, 9, true, {"ADMIN", "GUEST", "ROOT"}};
    // Each item's associated text, in the same order as the items.
    accounts.details = {"Administrator", "Visitor", "Superuser"};
    portals.push_back(accounts);
    Start("127.31.8.30", portals, "accounts");
    tqtest::QuickClock clock;
    char text[TQ_PORTAL_TEXT_MAX + 1];
    // ADMIN, the highlighted item, gives "Administrator".
    EXPECT_EQ(tqGetAssocReverseVideoText("Accounts", text), 0) << Errors();
    EXPECT_STREQ(text, "Administrator");
    EXPECT_EQ(tqGetAssocListData("Accounts", "GUEST", text), 0) << Errors();
    EXPECT_STREQ(text, "Visitor");
    EXPECT_EQ(Highlighted("Accounts"), "ADMIN") << "back on the item highlighted before";
    tqSetErrno(0);
    EXPECT_EQ(tqGetAssocListData("Accounts", "NOBODY", text), -1);
    EXPECT_EQ(tqGetErrno(), 1021);
}

TEST_F(Operations, AbortingPortalsAndTheUtility) {
    auto portals = tqtest::TourPortals();
    PortalLayout exit{"exit", "Exit Utility", Kind::kMenu, 24, 10, 24, 7, true, {"Yes", "No"}};
    exit.leaves = true;
    portals.push_back(exit);
    Start("127.31.8.31", portals);
    tqtest::QuickClock clock;
    Reach("Settings", "Settings");
    // Aborting answers the confirmation with "No", where Escape answered "Yes".
    ASSERT_EQ(tqAbortPortal("Settings"), 0) << Errors();
    EXPECT_EQ(sim_->Answers(), std::vector<std::string>{"No"}) << "the catalogue's text 129";
    EXPECT_EQ(sim_->OpenTitles(), std::vector<std::string>{"Main Menu"});
    // The "Exit Utility" portal, marked leaves, is answered "Yes", and every portal closes.
    ASSERT_EQ(tqAbortUtility(), 0) << Errors();
    EXPECT_EQ(sim_->Answers(), (std::vector<std::string>{"No", "Yes"}));
    EXPECT_TRUE(sim_->OpenTitles().empty());
}

// Outside the utility the interrupt is answered with the catalogue's answer and Enter.
TEST_F(Operations, AbortingOutsideTheUtility) {
    Show("127.31.8.34", TextScreen({"Terminate (Y/N)?"}));
    KeysTyped();
    ASSERT_EQ(tqAbortUtility(), 0) << Errors();
    auto keys = KeysTyped();
    // Four keys: 3 (Ctrl-C), the answer 'Y', then two line ends, each 10 or 13.
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], 3);
    EXPECT_EQ(keys[1], 'Y');
    EXPECT_TRUE(keys[2] == 10 || keys[2] == 13) << keys[2];
    EXPECT_TRUE(keys[3] == 10 || keys[3] == 13) << keys[3];
}

TEST_F(Operations, TypingIntoASelectedPortal) {
    Start("127.31.8.32");
    tqtest::QuickClock clock;
    // Type-ahead of "Se" moves the highlight to Settings; Down then moves it to About, the next
    // item.
    ASSERT_EQ(tqMenuType("Main Menu", "%s", "Se"), 0) << Errors();
    EXPECT_EQ(Highlighted("Main Menu"), "Settings");
    ASSERT_EQ(tqMenuTypeInt("Main Menu", KEY_DOWN), 0) << Errors();
    EXPECT_EQ(Highlighted("Main Menu"), "About");
    ASSERT_EQ(WindowType(nullptr, "%s", "Fi"), 0) << Errors();
    EXPECT_EQ(Highlighted(nullptr), "Files");
    tqSetErrno(0);
    // With a time-out of 0, the absent portal fails at once; the test's time-out is set back to 10
    // afterwards.
    tqSetTimeOut(0);
    EXPECT_EQ(tqMenuTypeInt("Absent", KEY_DOWN), -1) << "no such portal: nothing typed";
    EXPECT_EQ(tqGetErrno(), 1004);
    tqSetTimeOut(10);
}

// The tour program: a C test program that walks the utility from its main menu and back.
TEST(TextUiTour, WalksTheUtilityAndComesBack) {
    // The simulator and slave live in this process; the child program connects to them through its
    // /SLAVE argument.
    FormitySim sim(FormitySim::Machine::kIbm, tqtest::TourPortals(), "main");
    RefSlave slave({.address = "127.31.9.1"});
    sim.Attach(slave);
    tqtest::TempDir dir;
    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    // Bounds how long the child may run.
    options.time_limit = std::chrono::seconds(60);
    auto result = tqtest::run_child({TQ_TEST_BIN_DIR "/text_ui_tour", "/SLAVE=00000000/00007F1F0901",
                                     "/LOG=tour.log"},
                                    options);
    // The child writes tour.log in its working directory, the temporary folder.
    std::string log = tqtest::read_file((dir.path() / "tour.log").string());
    EXPECT_EQ(result.exit_status, 0) << log << result.err;
    // Each line is a step the tour program logs as it walks the utility.
    for (const char *line : {"step highlighted item: Files\n", "step scrolled item: FILE25.TXT\n",
                             "step field label: Mode:\n", "step typed field: Tarquill\n",
                             "step cycled field: Off\n", "tour done\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // Only the Settings confirmation was answered, and the tour ends back on the main menu.
    EXPECT_EQ(sim.Answers(), std::vector<std::string>{"Yes"});
    EXPECT_EQ(sim.OpenTitles(), std::vector<std::string>{"Main Menu"});
}

}  // namespace
