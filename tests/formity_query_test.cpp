// What the library reads from text-UI portals on the simulator's screens: the kind of each
// portal, its title, text, highlighted item and field labels; and screens that must end in
// a bounded result (a highlighted run without end, a cursor in the portal's first cell).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formity_fixture.h"
#include "tqmaster.h"

namespace {

using namespace tqtest::refslave;
using Kind = PortalLayout::Kind;

class Queries : public tqtest::FormityFixture {
  protected:
    // Opens the portal on top of the main menu and selects it by its title.
    void Reach(const std::string &name, const std::string &title) {
        sim_->Open(name);
        ASSERT_EQ(tqGetScreen(), 0) << Errors();
        ASSERT_EQ(tqCheckPortalTitle(title.c_str()), 0) << Errors();
    }
};

// An item that runs far past any portal; every character differs from its neighbour, so
// each scroll shows.
std::string Endless() {
    std::string text;
    while (text.size() < 200) text += "0123456789";
    return text;
}

std::vector<PortalLayout> WithExtras() {
    auto portals = tqtest::TourPortals();
    portals.push_back({"empty", "Empty", Kind::kList, 10, 4, 30, 8, true, {}});
    portals.push_back({"long", "Long", Kind::kList, 10, 4, 30, 8, true,
                       {"SHORT", "ITEM WITH MORE TEXT THAN THE PORTAL SHOWS", Endless()}});
    PortalLayout search{"search", "Search", Kind::kForm, 10, 6, 30, 5, true, {}, {}, {{"Find:", {}}}};
    portals.push_back(search);
    // The tallest form that can still have a single field.
    portals.push_back({"search6", "Search Six", Kind::kForm, 10, 6, 30, 6, true, {}, {}, {{"Find:", {}}}});
    // Information texts framed in the secondary role (palette 1) and in the label role: no
    // information boxes.
    PortalLayout notice{"notice", "Notice", Kind::kInfo, 14, 6, 30, 7, true, {"Saved"}};
    notice.frame_attribute = 0x13;
    portals.push_back(notice);
    PortalLayout tagged{"tagged", "Tagged", Kind::kInfo, 14, 6, 30, 7, true, {"Kept"}};
    tagged.frame_attribute = 0x1E;
    portals.push_back(tagged);
    return portals;
}

TEST_F(Queries, EachPortalIsClassified) {
    Start("127.31.8.1", WithExtras());
    struct Case {
        const char *name, *title;
        short menu, data_list, display_list, empty, data_form, display_form, info, input, edit;
    };
    const Case cases[] = {
        //                      menu list disp empty form dform info input edit
        {"main", "Main Menu", 1, 0, 0, 0, 0, 0, 0, 1, 0},
        {"files", "Files", 0, 1, 0, 0, 0, 0, 0, 1, 0},
        {"users", "Users", 0, 0, 1, 0, 0, 0, 0, 0, 0},
        {"empty", "Empty", 0, 1, 0, 1, 0, 0, 0, 1, 0},
        {"settings", "Settings", 0, 0, 0, 0, 1, 0, 0, 1, 0},
        {"about", "About", 0, 0, 0, 0, 1, 0, 1, 1, 0},
        {"notes", "Notes", 0, 0, 0, 0, 1, 0, 0, 1, 1},
        {"columns", "Columns", 0, 1, 0, 0, 0, 0, 0, 1, 0},
        {"notice", "Notice", 0, 0, 0, 0, 1, 0, 0, 1, 0},
        {"tagged", "Tagged", 0, 0, 0, 0, 1, 0, 0, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (std::strcmp(c.name, "main") != 0) {
            Reach(c.name, c.title);
        }
        ASSERT_EQ(tqCheckPortalTitle(c.title), 0) << Errors();
        EXPECT_EQ(IsMenu(), c.menu);
        EXPECT_EQ(IsDataList(), c.data_list);
        EXPECT_FALSE(IsMenu() && IsDataList());
        EXPECT_EQ(IsDisplayOnlyList(), c.display_list);
        EXPECT_EQ(IsEmptyMenuOrList(), c.empty);
        EXPECT_EQ(IsDataForm(), c.data_form);
        EXPECT_EQ(IsDisplayOnlyDataForm(), c.display_form);
        EXPECT_EQ(IsInfoScreen(), c.info);
        EXPECT_EQ(FormAllowsInput(), c.input);
        EXPECT_EQ(IsEditScreenForm(), c.edit);
        if (std::strcmp(c.name, "main") != 0) {
            ASSERT_EQ(tqEscapePortal(c.title), 0) << Errors();
        }
    }
}

// The frame characters and attributes of the other machine types read the same way.
TEST_F(Queries, ReadingOnTheOtherMachineTypes) {
    int slave = 0;
    for (auto machine : {FormitySim::Machine::kPs55, FormitySim::Machine::kPc98}) {
        SCOPED_TRACE(static_cast<int>(machine));
        Start("127.31.8." + std::to_string(40 + ++slave), WithExtras(), "main", machine);
        char text[TQ_PORTAL_TEXT_MAX + 1];
        ASSERT_EQ(tqGetReverseVideoText("Main Menu", text), 0) << Errors();
        EXPECT_STREQ(text, "Files");
        EXPECT_EQ(IsMenu(), 1);
        Reach("files", "Files");
        EXPECT_EQ(IsDataList(), 1);
        EXPECT_EQ(IsMenu(), 0);
        Reach("settings", "Settings");
        EXPECT_EQ(tqGetCurrentFieldLabel("Settings", text), 0) << Errors();
        EXPECT_STREQ(text, "Name:");
        tqInstallScreenHook(nullptr);
        slave_.reset();
        tqShutDownConnection();
    }
}

TEST_F(Queries, FormProperties) {
    Start("127.31.8.2", WithExtras());
    Reach("settings", "Settings");
    EXPECT_EQ(FormHasMultipleFields(), 1);
    EXPECT_EQ(FormHasSingleField(), 0) << "taller than 6 rows";
    EXPECT_EQ(FormHasFields(), 1);
    EXPECT_EQ(FormHeight(), 8);
    EXPECT_EQ(InverseVideoTextExists(), 1);
    EXPECT_EQ(InverseVideoAttrib(0), 0);
    // Up to 6 rows high a form can have a single field; an edit-screen test below 6 rows
    // takes the cursor back to the end of the field.
    using Keys = std::vector<int>;
    struct Case {
        const char *name, *title;
        short height;
        Keys edit_keys;
    };
    const Case cases[] = {{"search", "Search", 5, {KEY_HOME, KEY_END}},
                          {"search6", "Search Six", 6, {KEY_HOME}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Reach(c.name, c.title);
        EXPECT_EQ(FormHeight(), c.height);
        EXPECT_EQ(FormHasMultipleFields(), 0);
        KeysTyped();
        EXPECT_EQ(FormHasSingleField(), 1);
        EXPECT_EQ(KeysTyped(), (Keys{KEY_HOME, KEY_END}));
        EXPECT_EQ(FormHasFields(), 1);
        KeysTyped();
        EXPECT_EQ(IsEditScreenForm(), 0);
        EXPECT_EQ(KeysTyped(), c.edit_keys);
        ASSERT_EQ(tqEscapePortal(c.title), 0) << Errors();
    }
}

TEST_F(Queries, TitlesTextsAndHighlightedItems) {
    Start("127.31.8.3", WithExtras());
    char text[TQ_PORTAL_TEXT_MAX + 1];
    ASSERT_EQ(tqGetScreen(), 0) << Errors();
    EXPECT_STREQ(tqGetPortalTitle(), "Main Menu");
    EXPECT_EQ(tqGetReverseVideoText("Main Menu", text), 0) << Errors();
    EXPECT_STREQ(text, "Files");
    // The portal text is what stands inside the frame below the title, not the empty
    // rest of the separator row.
    EXPECT_EQ(tqGetPortalText("Main Menu", text), 0) << Errors();
    EXPECT_STREQ(text, "Files");
    EXPECT_EQ(tqPortalContainsString("Main Menu", "%s", "Settings"), 1);
    EXPECT_EQ(tqPortalContainsString("Main Menu", "Absent"), 0);
    EXPECT_EQ(tqDisplayPortal("Main Menu"), 0) << Errors();
    Reach("about", "About");
    EXPECT_EQ(tqGetPortalText("About", text), 0) << Errors();
    EXPECT_STREQ(text, "Version 1");
    EXPECT_STREQ(tqGetPortalTitle(), "About");
}

// An item cut by the right border is completed one Right per hidden character; one longer
// than the documented maximum is cut there.
TEST_F(Queries, HighlightedItemsPastTheRightBorder) {
    Start("127.31.8.4", WithExtras());
    Reach("long", "Long");
    char text[TQ_PORTAL_TEXT_MAX + 8];
    ASSERT_EQ(tqTypeInt(KEY_DOWN), 0);
    ASSERT_EQ(tqGetReverseVideoText("Long", text), 0) << Errors();
    EXPECT_STREQ(text, "ITEM WITH MORE TEXT THAN THE PORTAL SHOWS");
    ASSERT_EQ(tqTypeInt(KEY_DOWN), 0);
    std::memset(text, '#', sizeof text);
    ASSERT_EQ(tqGetReverseVideoText("Long", text), 0) << Errors();
    EXPECT_EQ(std::strlen(text), TQ_PORTAL_TEXT_MAX);
    EXPECT_EQ(std::string(text), Endless().substr(0, TQ_PORTAL_TEXT_MAX));
    EXPECT_EQ(text[TQ_PORTAL_TEXT_MAX + 1], '#') << "nothing written past the maximum";
    // Scrolled to the left, the item is read again from its start (Home first).
    ASSERT_EQ(tqGetReverseVideoText("Long", text), 0) << Errors();
    EXPECT_EQ(text[0], '0');
}

TEST_F(Queries, CurrentFieldLabels) {
    Start("127.31.8.5", WithExtras());
    Reach("settings", "Settings");
    char label[TQ_PORTAL_TEXT_MAX + 1] = "";
    EXPECT_EQ(tqGetCurrentFieldLabel("Settings", label), 0) << Errors();
    EXPECT_STREQ(label, "Name:");
    EXPECT_EQ(tqIsCurrentFieldLabel("Settings", "name:  "), 1) << "case and trailing blanks ignored";
    ASSERT_EQ(tqTypeInt(KEY_DOWN), 0);
    EXPECT_EQ(tqGetCurrentFieldLabel("Settings", label), 0) << Errors();
    EXPECT_STREQ(label, "Mode:");
    // Without a highlighted field the label is what stands left of the cursor.
    Reach("search", "Search");
    EXPECT_EQ(tqGetCurrentFieldLabel("Search", label), 0) << Errors();
    EXPECT_STREQ(label, "Find:");
}

// Screens drawn by hand: a double portal at (10, 3), 20 x 6, on an IBM colour screen.
RefScreen Portal(std::uint8_t row4_attribute, int cursor_column, int cursor_row) {
    RefScreen s = TextScreen({});
    s.video_mode = 3;
    s.fill_attribute = 0x1F;
    s.Write(24, 0, std::string(80, '\xB0'));
    s.Write(3, 10, "\xC9" + std::string(18, '\xCD') + "\xBB");
    s.Write(4, 10, "\xBA Bounded          \xBA");
    s.Write(5, 10, "\xCC" + std::string(18, '\xC4') + "\xB9");
    s.Write(6, 10, "\xBA \xB3ITEM            \x10");
    s.Write(7, 10, "\xBA                  \xBA");
    s.Write(8, 10, "\xC8" + std::string(18, '\xCD') + "\xBC");
    s.Paint(6, 13, 16, 0x71);
    s.Paint(4, 11, 18, row4_attribute);
    s.cursor_column = static_cast<std::uint8_t>(cursor_column);
    s.cursor_row = static_cast<std::uint8_t>(cursor_row);
    return s;
}

// A right arrow after the highlighted run that no Right key ever scrolls away: the reading
// ends after one Right that changes nothing.
TEST_F(Queries, HighlightedRunWhoseArrowNeverGoes) {
    Show("127.31.8.6", Portal(0x1B, 11, 6));
    char text[TQ_PORTAL_TEXT_MAX + 1];
    EXPECT_EQ(tqGetReverseVideoText("Bounded", text), 0) << Errors();
    EXPECT_STREQ(text, "ITEM");
}

// A highlight that covers every cell, the corner too, runs over the whole window: the read
// stops at the documented maximum.
TEST_F(Queries, HighlightedRunOverTheWholeWindow) {
    RefScreen screen = Portal(0x71, 11, 6);
    for (int row = 3; row <= 7; ++row) screen.Paint(row, 10, 20, 0x71);
    Show("127.31.8.7", screen);
    char text[TQ_PORTAL_TEXT_MAX + 4];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(tqGetReverseVideoText(nullptr, text), 0) << Errors();
    EXPECT_EQ(InverseVideoTextExists(), 0) << "the corner itself is highlighted";
    EXPECT_LE(std::strlen(text), TQ_PORTAL_TEXT_MAX);
    EXPECT_EQ(text[TQ_PORTAL_TEXT_MAX + 1], '#');
}

// The cursor on the portal's top-left corner: no cell before the window is read, and the
// portal is no edit screen.
TEST_F(Queries, CursorInThePortalsFirstCell) {
    Show("127.31.8.8", Portal(0x1B, 10, 3));
    ASSERT_EQ(tqCheckPortalTitle("Bounded"), 0) << Errors();
    EXPECT_EQ(IsEditScreenForm(), 0);
}

// The cursor one cell past the portal's right or bottom border still counts as inside: the
// edit-screen test types its keys and reads the cell left of the cursor (the right border,
// a double vertical), and every read from a cursor cell past the window stays inside it.
// Two cells past, or before the left or top border, the cursor is outside and nothing is
// typed.
TEST_F(Queries, CursorOneCellPastTheBordersCountsAsInside) {
    struct Case {
        int column, row;
        short edit;
        std::vector<int> keys;
    };
    const Case cases[] = {
        {28, 7, 0, {KEY_HOME}},   // inside, left of the right border
        {30, 7, 1, {KEY_HOME}},   // one past the right border: the border is left of it
        {31, 7, 0, {}},           // two past
        {15, 9, 0, {KEY_HOME}},   // one below the bottom border: a cell past the window
        {30, 9, 0, {KEY_HOME}},   // past both, diagonally
        {15, 10, 0, {}},          // two below
        {9, 7, 0, {}},            // left of the left border
        {15, 2, 0, {}},           // above the top border
    };
    int slave = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        RefScreen screen = Portal(0x1B, c.column, c.row);
        screen.Paint(6, 13, 16, 0x1F);  // no highlighted field
        Show("127.31.8." + std::to_string(60 + ++slave), screen);
        ASSERT_EQ(tqCheckPortalTitle("Bounded"), 0) << Errors();
        KeysTyped();
        EXPECT_EQ(IsEditScreenForm(), c.edit);
        EXPECT_EQ(KeysTyped(), c.keys);
        char label[TQ_PORTAL_TEXT_MAX + 1] = "kept";
        EXPECT_EQ(tqGetCurrentFieldLabel("Bounded", label), 0) << Errors();
        if (c.keys.empty())
            EXPECT_STREQ(label, "kept");
        else
            EXPECT_LE(std::strlen(label), 20u) << "read from the portal's own cells";
        tqInstallScreenHook(nullptr);
        slave_.reset();
        tqShutDownConnection();
    }
}

// Two portals side by side, neither highlighted: the older one ("First", at (10, 3)) is the
// active one when the cursor stands one cell past its right or bottom border, and the newer
// one above it on the stack is let go; anywhere else the newer one stays current.
TEST_F(Queries, CursorOneCellPastTheBordersMakesThePortalActive) {
    auto frame = [](RefScreen &s, int x, int y, const std::string &title) {
        s.Write(y, x, "\xC9" + std::string(18, '\xCD') + "\xBB");
        s.Write(y + 1, x, "\xBA " + title + std::string(17 - title.size(), ' ') + "\xBA");
        for (int row = y + 2; row < y + 5; ++row) s.Write(row, x, "\xBA" + std::string(18, ' ') + "\xBA");
        s.Write(y + 5, x, "\xC8" + std::string(18, '\xCD') + "\xBC");
        s.Paint(y + 1, x + 2, static_cast<int>(title.size()), 0x1B);
    };
    struct Case {
        int column, row;
        const char *current;
    };
    const Case cases[] = {{30, 6, "First"}, {15, 9, "First"}, {31, 6, "Second"}, {15, 10, "Second"}};
    int slave = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + ", " + std::to_string(c.row));
        RefScreen s = TextScreen({});
        s.video_mode = 3;
        s.fill_attribute = 0x1F;
        s.Write(24, 0, std::string(80, '\xB0'));
        frame(s, 10, 3, "First");
        frame(s, 44, 12, "Second");
        s.cursor_column = static_cast<std::uint8_t>(c.column);
        s.cursor_row = static_cast<std::uint8_t>(c.row);
        Show("127.31.8." + std::to_string(80 + ++slave), s);
        ASSERT_EQ(tqGetScreen(), 0) << Errors();
        const char *title = tqGetPortalTitle();
        ASSERT_NE(title, nullptr) << Errors();
        EXPECT_STREQ(title, c.current);
        tqInstallScreenHook(nullptr);
        slave_.reset();
        tqShutDownConnection();
    }
}

TEST_F(Queries, TitleRowOfBlanksIsNoTitle) {
    RefScreen screen = Portal(0x1B, 11, 6);
    screen.Write(4, 11, std::string(18, ' '));
    Show("127.31.8.10", screen);
    ASSERT_EQ(tqCheckPortalTitle(nullptr), 0) << Errors();
    EXPECT_STREQ(tqGetPortalTitle(), "");
}

// No highlighted field and the cursor outside the portal: no label, the buffer untouched.
TEST_F(Queries, NoFieldLabelWithTheCursorOutside) {
    RefScreen screen = Portal(0x1B, 40, 20);
    screen.Paint(6, 13, 16, 0x1F);
    Show("127.31.8.9", screen);
    char label[TQ_PORTAL_TEXT_MAX + 1] = "kept";
    EXPECT_EQ(tqGetCurrentFieldLabel("Bounded", label), 0) << Errors();
    EXPECT_STREQ(label, "kept");
}

}  // namespace
