// Comparing screens and windows of a reference slave with stored ones: attributes of 1, 2
// and 4 bytes a cell, "?" cells, the actual screen kept beside the reference, the readable
// side-by-side file, records from a screen of another size, and the synchronisation waits
// with their tries (on a wait clock of the test's own, so no second is spent sleeping).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "master_fixture.h"
#include "refslave/ref_slave.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tqmaster.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/screen/wait_clock.h"

namespace {

using namespace tqtest::refslave;

// Counts the sleeps and moves time on by them, instead of sleeping.
class TestClock final : public tq::screen::WaitClock {
  public:
    // Time starts at a fixed base of 1000000 seconds and moves on only by the whole seconds of the
    // accumulated sleeps. For example, three 500 ms sleeps give 1500 ms, so the clock reads
    // 1000001.
    std::int64_t now_seconds() override { return 1000000 + elapsed_ms_ / 1000; }
    // Nothing actually sleeps. The duration is added to the elapsed milliseconds and the call is
    // counted, so tests can compare sleeps with the screens fetched.
    void sleep(std::chrono::milliseconds duration) override {
        elapsed_ms_ += duration.count();
        ++sleeps_;
    }
    int sleeps() const { return sleeps_; }

  private:
    std::int64_t elapsed_ms_ = 0;
    int sleeps_ = 0;
};

// A fixture that gives the master's waits this test clock and sends output files into the
// temporary directory.
class SnapComparisons : public tqtest::MasterFixture {
  protected:
    void SetUp() override {
        tqtest::MasterFixture::SetUp();
        // The master holds only a pointer to clock_, so TearDown clears it before the fixture and
        // its clock are destroyed.
        tq::master().waits.clock = &clock_;
        // The side-by-side files go next to the log.
        tq::master().startup.log_file_name = (dir_ / "test.log").string();
        // The side-by-side file names begin with this program name, as DifferenceFile builds them.
        tq::master().startup.program_name = "snaptest";
    }
    void TearDown() override {
        tq::master().waits.clock = nullptr;
        tqtest::MasterFixture::TearDown();
    }
    std::string Path(const std::string &name) const { return (dir_ / name).string(); }
    // For example, ("failed.snp", "screen", 0) gives dir_/snaptest-failed.snp-screen0.txt.
    std::string DifferenceFile(const std::string &snap, const char *kind, int number) const {
        return (dir_ / ("snaptest-" + snap + "-" + kind + std::to_string(number) + ".txt"))
            .string();
    }
    // Stores the current screen with its attributes as a new reference.
    short StoreScreen(const std::string &file) {
        // Number -1 appends a new record and returns its number: 0, then 1, and so on. The record
        // is the whole screen from cell 0,0 with its attributes.
        return tqWriteWindowToFile(file.c_str(), -1, tqGetScreenText(), nullptr,
                                   tqGetScreenAttributes(), nullptr, 0, 0,
                                   static_cast<unsigned char>(tqGetSlaveColumns()),
                                   static_cast<unsigned char>(tqGetSlaveRows()));
    }
    // Four zero-filled buffers of size bytes receive the record's blocks. Block 0 holds the
    // reference text and block 1 the actual screen kept after a failed comparison. The chosen
    // block is returned as a C string, and "<failed>" is returned if the read does not return 0.
    std::string ReadBlock(const std::string &file, short number, int block, int size = 40000) {
        std::vector<char> buffers[4];
        char *pointers[4] = {};
        for (int b = 0; b < 4; ++b) {
            buffers[b].assign(static_cast<std::size_t>(size), 0);
            pointers[b] = buffers[b].data();
        }
        if (tqReadWindowFromFile(file.c_str(), number, pointers[0], pointers[1],
                                 reinterpret_cast<unsigned char *>(pointers[2]),
                                 reinterpret_cast<unsigned char *>(pointers[3]), size, nullptr,
                                 nullptr, nullptr, nullptr) != 0)
            return "<failed>";
        return buffers[block].data();
    }

    TestClock clock_;
    tqtest::TempDir dir_;
};

// A four-row screen whose fill attribute has the given byte width, with attribute 0x70 in three
// cells, so attribute bytes of each width are stored and compared.
RefScreen WideScreen(const char *machine, std::uint8_t width) {
    RefScreen s = TextScreen({"Report", "  total   42", "", "last row"});
    s.machine_type = machine;
    s.attribute_width = width;
    s.fill_attribute = width == 1 ? 0x07 : width == 2 ? 0x0107 : 0x01020307;
    s.attributes = {{0x70, 0x70, 0x70}};
    return s;
}

// Every attribute width: an unchanged screen matches; a changed attribute in the very last
// cell fails only when attributes are compared; a changed character fails either way.
TEST_F(SnapComparisons, AttributeWidthsAreComparedOverEveryCell) {
    struct Case {
        const char *name;
        const char *machine;
        std::uint8_t width;
    };
    const std::vector<Case> cases = {
        {"1 byte a cell", "IBM", 1}, {"2 bytes a cell", "PC98", 2}, {"4 bytes a cell", "DOSV", 4}};
    RefSlave slave({.address = "127.32.1.1"});
    ASSERT_GE(Attach("127.32.1.1"), 0);
    int k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each width gets its own snap file, so record 0 in each file comes from that width alone.
        const std::string file = Path("widths" + std::to_string(k++) + ".snp");
        ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
        RefScreen screen = WideScreen(c.machine, c.width);
        slave.SetScreen(screen);
        ASSERT_EQ(tqGetScreen(), 0) << Errors();
        ASSERT_EQ(StoreScreen(file), 0) << Errors();
        // The last argument 1 makes attributes count in the comparison. The unchanged screen
        // matches and returns 1.
        EXPECT_EQ(tqCompareWithScreenFromFile(file.c_str(), 0, 0, 1), 1) << Errors();

        RefScreen last_attribute = screen;
        // Row 24, column 79 is the last cell of the 80 x 25 screen. Changing only its attribute
        // fails with errno 1050 when attributes are compared, and matches when they are not.
        last_attribute.Paint(24, 79, 1, 0x4E);
        slave.SetScreen(last_attribute);
        ASSERT_EQ(tqGetScreen(), 0);
        // Errno is cleared so the 1050 checked next can only come from this comparison.
        tqSetErrno(0);
        EXPECT_EQ(tqCompareWithScreenFromFile(file.c_str(), 0, 0, 1), 0);
        EXPECT_EQ(tqGetErrno(), 1050);
        EXPECT_EQ(tqCompareWithScreenFromFile(file.c_str(), 0, 0, 0), 1);

        RefScreen changed_text = screen;
        // Column 10 of "  total   42" holds the '4', so the row becomes "  total   32". This text
        // change fails the comparison with or without attributes.
        changed_text.Write(1, 10, "3");
        slave.SetScreen(changed_text);
        ASSERT_EQ(tqGetScreen(), 0);
        EXPECT_EQ(tqCompareWithScreenFromFile(file.c_str(), 0, 0, 0), 0);
        EXPECT_EQ(tqCompareWithScreenFromFile(file.c_str(), 0, 0, 1), 0);
    }
}

TEST_F(SnapComparisons, QuestionMarksInTheReferenceMatchAnyCharacter) {
    RefSlave slave({.address = "127.32.2.1"});
    ASSERT_GE(Attach("127.32.2.1"), 0);
    const std::string file = Path("wild.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    slave.SetScreen(TextScreen({"Time 12:00", "Status ready"}));
    ASSERT_EQ(tqGetScreen(), 0);
    std::string reference = tqGetScreenText();
    // Cells 5 to 9, "12:00", become "?" cells. The reference is stored without attributes over the
    // whole 80 x 25 screen.
    reference.replace(5, 5, "??:??");
    ASSERT_EQ(tqWriteWindowToFile(file.c_str(), -1, reference.c_str(), nullptr, nullptr, nullptr, 0,
                                  0, 80, 25),
              0);
    struct Case {
        const char *name;
        std::vector<std::string> rows;
        short result;
    };
    const std::vector<Case> cases = {
        {"the same screen", {"Time 12:00", "Status ready"}, 1},
        {"other cells under the question marks", {"Time 09:41", "Status ready"}, 1},
        {"a cell outside them", {"Time 09:41", "Status Ready"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        slave.SetScreen(TextScreen(c.rows));
        ASSERT_EQ(tqGetScreen(), 0);
        EXPECT_EQ(tqCompareWithScreenFromFile(file.c_str(), 0, 0, 0), c.result);
    }
}

TEST_F(SnapComparisons, FailedComparisonKeepsBothScreensAndWritesThemSideBySide) {
    RefSlave slave({.address = "127.32.3.1"});
    ASSERT_GE(Attach("127.32.3.1"), 0);
    const std::string file = Path("failed.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    slave.SetScreen(TextScreen({"C:\\>dir", "   3 files"}));
    ASSERT_EQ(tqGetScreen(), 0);
    const std::string expected = tqGetScreenText();
    ASSERT_EQ(StoreScreen(file), 0);

    slave.SetScreen(TextScreen({"C:\\>dir", "   4 files"}));
    ASSERT_EQ(tqGetScreen(), 0);
    const std::string actual = tqGetScreenText();
    // The flag is cleared first, so its true value can only come from this comparison.
    tq::master().startup.comparison_failed = false;
    EXPECT_EQ(tqCompareWithScreenFromFile(file.c_str(), 0, 0, 1), 0);
    EXPECT_EQ(tqGetErrno(), 1050);
    EXPECT_TRUE(tq::master().startup.comparison_failed);
    // After the failed comparison the record holds both screens: the reference in block 0 and the
    // actual screen in block 1.
    EXPECT_EQ(ReadBlock(file, 0, 0), expected);
    EXPECT_EQ(ReadBlock(file, 0, 1), actual);

    const std::string difference = DifferenceFile("failed.snp", "screen", 0);
    EXPECT_NE(Errors().find("Screen 0 of snap file " + file +
                            " does not match the current screen; side by side in " + difference),
              std::string::npos)
        << Errors();
    const std::string text = tqtest::read_file(difference);
    // 80 x 25 gives 2000 cells. The file marks the differing row 1 with "*" and puts "^" under its
    // column. It then lists the cell as row 1, column 3, with both characters, their hex codes 33
    // and 34, and attribute 07.
    EXPECT_NE(text.find("1 of 2000 cells differ"), std::string::npos) << text;
    EXPECT_NE(text.find("*   1 |   3 files"), std::string::npos) << text;
    EXPECT_NE(text.find("|   ^    "), std::string::npos) << text;
    EXPECT_NE(text.find("1, 3: '3' 33 attribute 07 / '4' 34 attribute 07"), std::string::npos)
        << text;
}

// A record stored from an 80 x 25 screen, compared on screens of other sizes: no crash, a
// mismatch, and the record stored after it is untouched.
TEST_F(SnapComparisons, RecordFromAnotherScreenSizeFailsWithoutTouchingOthers) {
    RefSlave slave({.address = "127.32.4.1"});
    ASSERT_GE(Attach("127.32.4.1"), 0);
    const std::string file = Path("sizes.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    slave.SetScreen(TextScreen({"eighty by twenty-five"}));
    ASSERT_EQ(tqGetScreen(), 0);
    ASSERT_EQ(StoreScreen(file), 0);
    // The second record gets number 1.
    ASSERT_EQ(StoreScreen(file), 1);
    // The file text from this fixed offset to its end is saved, and it must stay byte for byte the
    // same after each case below.
    const std::string second = tqtest::read_file(file).substr(2073 + 6 + 4 * 2000 + 6);
    struct Case {
        const char *name;
        std::uint16_t rows, columns;
        short error_in_step;  // the wait's error: the step fails before comparing when the
                              // stored record is too long for the image
    };
    // A 132-column screen makes the wait fail with 1082, the same as running out of tries. A 10 x
    // 40 screen fails with 1056 before any comparison.
    const std::vector<Case> cases = {{"wider screen", 25, 132, 1082},
                                     {"smaller screen", 10, 40, 1056}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RefScreen screen = TextScreen({"eighty by twenty-five"});
        screen.rows = c.rows;
        screen.columns = c.columns;
        slave.SetScreen(screen);
        ASSERT_EQ(tqGetScreen(), 0);
        tqSetErrno(0);
        EXPECT_EQ(tqCompareWithScreenFromFile(file.c_str(), 0, 0, 1), 0);
        EXPECT_EQ(tqGetErrno(), 1050);
        EXPECT_EQ(tqWaitForSyncScreen(file.c_str(), 0, 1, 2), -1);
        EXPECT_EQ(tqGetErrno(), c.error_in_step);
        EXPECT_EQ(tqtest::read_file(file).substr(2073 + 6 + 4 * 2000 + 6), second);
    }
}

// Screens of the slave stored past the first 512 numbers: the index grows, and every stored
// screen still compares with the slave's screen as it did.
TEST_F(SnapComparisons, ScreensStoredPastTheFirstIndexStillCompare) {
    RefSlave slave({.address = "127.32.10.1"});
    ASSERT_GE(Attach("127.32.10.1"), 0);
    const std::string file = Path("many.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    // Screen k shows "screen k" and paints its first six cells with attribute k & 0xFF, so any two
    // screens differ in both text and attributes.
    auto show = [&slave](int k) {
        RefScreen screen = TextScreen({"screen " + std::to_string(k)});
        screen.Paint(0, 0, 6, static_cast<std::uint32_t>(k & 0xFF));
        slave.SetScreen(screen);
        return tqGetScreen();
    };
    // This stores 513 records numbered 0 to 512. Record 512 is the first one past the first 512
    // numbers.
    for (int k = 0; k <= 512; ++k) {
        ASSERT_EQ(show(k), 0);
        ASSERT_EQ(StoreScreen(file), k) << Errors();
    }
    struct Case {
        const char *name;
        int shown, compared;
        short result;
    };
    const std::vector<Case> cases = {{"the first screen", 0, 0, 1},
                                     {"the last of the first index", 511, 511, 1},
                                     {"the first of the grown index", 512, 512, 1},
                                     {"another screen", 3, 512, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(show(c.shown), 0);
        EXPECT_EQ(tqCompareWithScreenFromFile(file.c_str(), static_cast<short>(c.compared), 0, 1),
                  c.result);
    }
    // The next valid number after 511 is 512, and nothing follows 512, so the call returns -1.
    EXPECT_EQ(tqGetNextValidScreenNum(file.c_str(), 511), 512);
    EXPECT_EQ(tqGetNextValidScreenNum(file.c_str(), 512), -1);
}

TEST_F(SnapComparisons, SyncScreenMakesTheGivenNumberOfTries) {
    struct Case {
        const char *name;
        short tries;
        int comparisons;  // screens fetched = comparisons (one after each failed one)
    };
    const std::vector<Case> cases = {
        {"0 tries count as 1", 0, 1}, {"1 try", 1, 1}, {"3 tries", 3, 3}};
    RefSlave slave({.address = "127.32.5.1"});
    ASSERT_GE(Attach("127.32.5.1"), 0);
    const std::string file = Path("tries.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    slave.SetScreen(TextScreen({"ready"}));
    ASSERT_EQ(tqGetScreen(), 0);
    ASSERT_EQ(StoreScreen(file), 0);
    slave.SetScreen(TextScreen({"busy"}));
    ASSERT_EQ(tqGetScreen(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Requests are cleared and the sleep count is read before each case, so the counts checked
        // below belong to this case alone.
        slave.ClearRequests();
        const int sleeps = clock_.sleeps();
        EXPECT_EQ(tqWaitForSyncScreen(file.c_str(), 0, 1, c.tries), -1);
        EXPECT_EQ(tqGetErrno(), 1082);
        // Each try makes one sleep and one screen request, which is code 3. A tries value of 0
        // still makes one try. Once none matches, the wait fails with errno 1082.
        EXPECT_EQ(clock_.sleeps() - sleeps, c.comparisons);
        EXPECT_EQ(slave.RequestsWithCode(3).size(), static_cast<std::size_t>(c.comparisons));
    }
    // The side-by-side file for record 0 shows the last screen fetched, which is "busy".
    const std::string difference = DifferenceFile("tries.snp", "screen", 0);
    EXPECT_NE(Errors().find("within the tries allowed; side by side in " + difference),
              std::string::npos)
        << Errors();
    EXPECT_NE(tqtest::read_file(difference).find("busy"), std::string::npos);
}

TEST_F(SnapComparisons, SyncScreenSucceedsOnALaterScreenAndClearsTheFailure) {
    RefSlave slave({.address = "127.32.6.1"});
    ASSERT_GE(Attach("127.32.6.1"), 0);
    const std::string file = Path("later.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    slave.SetScreen(TextScreen({"done"}));
    ASSERT_EQ(tqGetScreen(), 0);
    ASSERT_EQ(StoreScreen(file), 0);
    slave.SetScreen(TextScreen({"working"}));
    ASSERT_EQ(tqGetScreen(), 0);
    // This failed comparison sets comparison_failed, which the successful wait below must clear
    // again.
    EXPECT_EQ(tqCompareWithScreenFromFile(file.c_str(), 0, 0, 0), 0);
    ASSERT_TRUE(tq::master().startup.comparison_failed);
    // The second screen fetched by the wait shows the finished state.
    int fetched = 0;
    // The handler changes only the second fetched screen to "done", so the wait matches on its
    // second fetch and makes exactly two code-3 requests.
    slave.OnScreenRequest([&fetched](int, RefScreen &screen) {
        if (++fetched == 2) screen = TextScreen({"done"});
    });
    slave.ClearRequests();
    EXPECT_EQ(tqWaitForSyncScreen(file.c_str(), 0, 1, 5), 0) << Errors();
    EXPECT_EQ(slave.RequestsWithCode(3).size(), 2u);
    EXPECT_FALSE(tq::master().startup.comparison_failed);
}

TEST_F(SnapComparisons, SyncWaitEndsAtOnceWhenTheComparisonCannotBeMade) {
    RefSlave slave({.address = "127.32.7.1"});
    ASSERT_GE(Attach("127.32.7.1"), 0);
    const std::string file = Path("absent.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    struct Case {
        const char *name;
        std::string file;
        short number;
        short error;
    };
    // An absent record number fails with 1055 and a missing file with 1053. In both cases the wait
    // returns before it fetches any screen.
    const std::vector<Case> cases = {{"absent screen number", file, 3, 1055},
                                     {"missing file", Path("none.snp"), 0, 1053}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        slave.ClearRequests();
        EXPECT_EQ(tqWaitForSyncScreen(c.file.c_str(), c.number, 0, 5), -1);
        EXPECT_EQ(tqGetErrno(), c.error);
        EXPECT_TRUE(slave.RequestsWithCode(3).empty());
    }
}

TEST_F(SnapComparisons, WindowComparisonAndWindowWait) {
    RefSlave slave({.address = "127.32.8.1"});
    ASSERT_GE(Attach("127.32.8.1"), 0);
    const std::string file = Path("window.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    slave.SetScreen(TextScreen({"header", "  name: Ada", "  city: Oslo"}));
    ASSERT_EQ(tqGetScreen(), 0);
    // The window starts at column 2, row 1 and is 10 wide and 2 high, so it covers "name: Ada "
    // and "city: Oslo". Row 0 lies outside it.
    tqDefineWindow(2, 1, 10, 2);
    ASSERT_EQ(tqWriteWindowToFile(file.c_str(), -1, tqGetWindowText(), nullptr,
                                  tqGetWindowAttributes(), nullptr, 2, 1, 10, 2),
              0);
    EXPECT_EQ(tqCompareWithWindowFromFile(file.c_str(), 0, 0, 1), 1) << Errors();

    // Outside the window nothing counts; inside, a change fails the comparison and the wait.
    slave.SetScreen(TextScreen({"other header", "  name: Ada", "  city: Oslo"}));
    ASSERT_EQ(tqGetScreen(), 0);
    // The window is defined again after each new screen and before each comparison.
    tqDefineWindow(2, 1, 10, 2);
    EXPECT_EQ(tqCompareWithWindowFromFile(file.c_str(), 0, 0, 1), 1);
    slave.SetScreen(TextScreen({"header", "  name: Bob", "  city: Oslo"}));
    ASSERT_EQ(tqGetScreen(), 0);
    tqDefineWindow(2, 1, 10, 2);
    EXPECT_EQ(tqCompareWithWindowFromFile(file.c_str(), 0, 0, 1), 0);
    // A changed cell inside the window fails with errno 1052 and writes the window0 side-by-side
    // file. The two-try wait then fails with 1083.
    EXPECT_EQ(tqGetErrno(), 1052);
    EXPECT_TRUE(std::filesystem::exists(DifferenceFile("window.snp", "window", 0)));
    EXPECT_EQ(tqWaitForSyncWindow(file.c_str(), 0, 1, 2), -1);
    EXPECT_EQ(tqGetErrno(), 1083);

    // The wait copies the window from every new screen: the second one matches.
    int fetched = 0;
    // The handler makes the first screen the wait fetches show "name: Ada" again.
    slave.OnScreenRequest([&fetched](int, RefScreen &screen) {
        if (++fetched == 1) screen = TextScreen({"header", "  name: Ada", "  city: Oslo"});
    });
    EXPECT_EQ(tqWaitForSyncWindow(file.c_str(), 0, 1, 3), 0) << Errors();

    // A window of another size is reported once and ends the wait at once, also when only
    // its height differs and the cells it has are the stored ones.
    struct Size {
        int width, height;
    };
    // A window that is one column narrower, one row shorter or one row taller each fail with 1051,
    // and the wait fetches no screen.
    for (Size size : {Size{9, 2}, Size{10, 1}, Size{10, 3}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        tqDefineWindow(2, 1, size.width, size.height);
        // Errno is cleared before both the comparison and the wait, so each 1051 is that call's
        // own.
        tqSetErrno(0);
        EXPECT_EQ(tqCompareWithWindowFromFile(file.c_str(), 0, 0, 1), 0);
        EXPECT_EQ(tqGetErrno(), 1051);
        slave.ClearRequests();
        tqSetErrno(0);
        EXPECT_EQ(tqWaitForSyncWindow(file.c_str(), 0, 1, 3), -1);
        EXPECT_EQ(tqGetErrno(), 1051);
        EXPECT_TRUE(slave.RequestsWithCode(3).empty());
    }
}

}  // namespace
