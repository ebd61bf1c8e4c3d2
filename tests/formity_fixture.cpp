// The shared set-up of the text-UI tests and the utility they drive.
#include "formity_fixture.h"

#include "tqmaster.h"
#include "tqmaster/core/master_state.h"

namespace tqtest {

using refslave::PortalLayout;
using Kind = PortalLayout::Kind;

// Registers this clock as the master's wait clock, so library waits run on its simulated time for
// as long as it lives; tests create it after Start and let it die at the end of the test body.
QuickClock::QuickClock() { tq::master().waits.clock = this; }
// Clears the registration so the master keeps no pointer to a destroyed clock; a second clock made
// meanwhile would lose its registration here as well.
QuickClock::~QuickClock() { tq::master().waits.clock = nullptr; }

std::vector<PortalLayout> TourPortals() {
    std::vector<std::string> files_items;
    // Zero-pads the numbers below 10, so i = 1 gives "FILE01.TXT" and i = 10 gives "FILE10.TXT",
    // the names the tests search for.
    for (int i = 1; i <= 30; ++i) files_items.push_back((i < 10 ? "FILE0" : "FILE") + std::to_string(i) + ".TXT");
    // A field with an empty option list is typed into; one with options ("Fast", "Safe", "Off") is
    // cycled.
    PortalLayout settings{"settings", "Settings", Kind::kForm, 12, 5, 40, 8, true, {}, {},
                          {{"Name:", {}}, {"Mode:", {"Fast", "Safe", "Off"}}}};
    // Names the portal by its id, "save", which Escape on this form brings up.
    settings.confirm = "save";
    PortalLayout save{"save", "Save Changes", Kind::kMenu, 20, 9, 24, 7, true, {"Yes", "No"}};
    save.answers = true;
    PortalLayout about{"about", "About", Kind::kInfo, 14, 6, 30, 7, true, {"Version 1", "Build 2"}};
    about.frame_attribute = 0x02;  // palette 2: no role of palette 0
    PortalLayout columns{"columns", "Columns", Kind::kList, 4, 4, 40, 10, true,
                         {"FILE1.TXT   120    ADMIN", "FILE2.TXT   7      GUEST", "F3"}};
    // "SIZE" stands first inside the first heading: only the second one is a column.
    columns.heading = "NAME SIZE   SIZE   OWNER";
    PortalLayout pattern{"pattern", "Mark Pattern", Kind::kForm, 14, 8, 30, 5, true, {}, {}, {{"Pattern:", {}}}};
    pattern.marks_pattern = true;
    PortalLayout files{"files", "Files", Kind::kList, 10, 4, 34, 12, true, files_items};
    // Links the list to the form with id "pattern", the one F6 opens.
    files.pattern = "pattern";
    PortalLayout ring{"ring", "Ring", Kind::kList, 6, 4, 30, 8, true, {"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON"}};
    ring.wraps = true;
    // The main menu's second list gives, item by item in the same order, the id of the portal each
    // item opens.
    return {
        {"main", "Main Menu", Kind::kMenu, 2, 2, 30, 12, true,
         {"Files", "Settings", "About", "Users", "Notes", "Columns", "Ring"},
         {"files", "settings", "about", "users", "notes", "columns", "ring"}},
        files,
        pattern,
        settings,
        save,
        about,
        {"users", "Users", Kind::kList, 12, 6, 30, 7, false, {"ADMIN", "GUEST"}},
        {"notes", "Notes", Kind::kEdit, 8, 4, 40, 9, true, {"first line", "second line"}},
        columns,
        ring,
    };
}

// The simulator is attached to the slave before the library connects, so a screen is already there
// to be read; the hook is installed last, on the live connection.
void FormityFixture::Start(const std::string &address, std::vector<PortalLayout> portals,
                           const std::string &first, refslave::FormitySim::Machine machine) {
    sim_ = std::make_unique<refslave::FormitySim>(machine, std::move(portals), first);
    slave_ = std::make_unique<refslave::RefSlave>(refslave::Options{.address = address});
    sim_->Attach(*slave_);
    ASSERT_GE(Attach(address), 0) << Errors();
    ASSERT_EQ(tqInstallScreenHook(FormityHook), 0) << Errors();
}

void FormityFixture::Show(const std::string &address, const refslave::RefScreen &screen) {
    slave_ = std::make_unique<refslave::RefSlave>(refslave::Options{.address = address, .screen = screen});
    ASSERT_GE(Attach(address), 0) << Errors();
    ASSERT_EQ(tqInstallScreenHook(FormityHook), 0) << Errors();
}

// Undoes Start in reverse order: hook first, then the slave, then the connection, then the base
// fixture.
void FormityFixture::TearDown() {
    tqInstallScreenHook(nullptr);
    slave_.reset();
    tqShutDownConnection();
    MasterFixture::TearDown();
}

// Gathers every key from the requests with code 2 the slave recorded; clearing them is what makes
// the next call see only newer keys, and tests call it once just to discard earlier ones.
std::vector<int> FormityFixture::KeysTyped() {
    std::vector<int> keys;
    for (const auto &request : slave_->RequestsWithCode(2))
        for (int key : slave_->DecodeKeys(request.frame).keys) keys.push_back(key);
    slave_->ClearRequests();
    return keys;
}

}  // namespace tqtest
