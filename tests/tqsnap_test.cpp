// The tqsnap command on snap files the library wrote: listing, printing, the side-by-side
// difference, accepting the actual screen, and the problems it must name instead of
// crashing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master_fixture.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tqmaster.h"

namespace {

// Each test gets a fresh snap file in its own temporary directory, holding three 80 by 25 screens
// that the tqsnap program is then run against.
class Tqsnap : public tqtest::MasterFixture {
  protected:
    void SetUp() override {
        tqtest::MasterFixture::SetUp();
        file_ = (dir_ / "screens.snp").string();
        ASSERT_EQ(tqCreateSnapFile(file_.c_str()), 0);
        // 0: compared and different; 1: compared and the same; 2: never compared.
        const std::string reference = Screen({"C:\\>dir", "   3 files"});
        const std::string changed = Screen({"C:\\>dir", "   4 files"});
        // Each write must return 0, 1 and 2 in turn, the screen numbers the tests ask for later.
        ASSERT_EQ(Write(reference, changed), 0);
        ASSERT_EQ(Write(reference, reference), 1);
        ASSERT_EQ(Write(reference, ""), 2);
    }
    // Pads every row to 80 columns and the whole text to 80 * 25 = 2000 characters, the size the
    // listing reports; two rows give 160 characters followed by 1840 spaces.
    static std::string Screen(std::vector<std::string> rows) {
        std::string text;
        for (auto &row : rows) {
            row.resize(80, ' ');
            text += row;
        }
        text.resize(80 * 25, ' ');
        return text;
    }
    short Write(const std::string &reference, const std::string &actual) {
        // Every cell gets attribute 0x07, which is why the diff below reports "attribute 07" on
        // both sides.
        const std::string attributes(reference.size(), '\x07');
        const auto *bytes = reinterpret_cast<const unsigned char *>(attributes.data());
        // An empty actual screen passes null for both its text and its attributes, which makes the
        // record one that was never compared.
        return tqWriteWindowToFile(file_.c_str(), -1, reference.c_str(),
                                   actual.empty() ? nullptr : actual.c_str(), bytes,
                                   actual.empty() ? nullptr : bytes, 0, 0, 80, 25);
    }
    tqtest::ChildResult Run(std::vector<std::string> arguments) {
        // The program's path goes first, as the child's argv[0].
        arguments.insert(arguments.begin(), TQ_TEST_BIN_DIR "/tqsnap");
        return tqtest::run_child(arguments);
    }

    tqtest::TempDir dir_;
    std::string file_;
};

TEST_F(Tqsnap, ListsEveryScreenWithItsComparison) {
    auto result = Run({file_});
    EXPECT_EQ(result.exit_status, 0) << result.err;
    EXPECT_NE(result.out.find("512 screen numbers"), std::string::npos) << result.out;
    // One line per record written in SetUp: its size, its 2000 characters and its comparison
    // state.
    for (const char *line : {"     0  0    0    80    25      2000   differs",
                             "     1  0    0    80    25      2000   same",
                             "     2  0    0    80    25      2000   none"})
        EXPECT_NE(result.out.find(line), std::string::npos) << result.out;
    // --list must give exactly what the bare file argument gives.
    EXPECT_EQ(Run({"--list", file_}).out, result.out);
}

TEST_F(Tqsnap, ShowsTheReferenceOrTheActualScreen) {
    auto reference = Run({"--show", "0", file_});
    EXPECT_EQ(reference.exit_status, 0) << reference.err;
    // Row text follows a "|" margin; the trailing space comes from padding row 1 to 80 columns.
    EXPECT_NE(reference.out.find("|   3 files "), std::string::npos) << reference.out;
    auto actual = Run({"--show", "0", "--actual", file_});
    EXPECT_NE(actual.out.find("|   4 files "), std::string::npos) << actual.out;
    // Row numbers count from 0, so row 24 showing means every one of the 25 rows was printed.
    EXPECT_NE(actual.out.find("   24 |"), std::string::npos) << "all 25 rows";
}

TEST_F(Tqsnap, DiffMarksTheDifferenceAndSaysSoInItsStatus) {
    auto differs = Run({"--diff", "0", "--attributes", file_});
    EXPECT_EQ(differs.exit_status, 1) << differs.err;
    EXPECT_NE(differs.out.find("*   1 |   3 files"), std::string::npos) << differs.out;
    // Row 1, column 3 holds '3' (hex 33) in the reference and '4' (hex 34) in the actual screen,
    // with the same attribute on both sides.
    EXPECT_NE(differs.out.find("1, 3: '3' 33 attribute 07 / '4' 34 attribute 07"),
              std::string::npos)
        << differs.out;
    EXPECT_EQ(Run({"-d", "1", file_}).exit_status, 0);
}

TEST_F(Tqsnap, AcceptMakesTheActualScreenTheReference) {
    const std::string before = tqtest::read_file(file_);
    auto accepted = Run({"--accept", "0", file_});
    ASSERT_EQ(accepted.exit_status, 0) << accepted.err;
    // After accepting, the reference equals the actual screen, so the diff exits 0.
    EXPECT_EQ(Run({"--diff", "0", file_}).exit_status, 0);
    EXPECT_NE(Run({"--show", "0", file_}).out.find("|   4 files "), std::string::npos);
    // Only record 0's reference text changed: the same length, one byte.
    const std::string after = tqtest::read_file(file_);
    ASSERT_EQ(after.size(), before.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_EQ(changed, 1u);
}

TEST_F(Tqsnap, NamesEveryProblemWithStatus2) {
    tqtest::write_file((dir_ / "text.txt").string(), "not a snap file at all\n");
    struct Case {
        const char *name;
        std::vector<std::string> arguments;
        const char *message;
    };
    // Every case must exit with status 2 and name its problem on standard error.
    const std::vector<Case> cases = {
        {"missing file", {(dir_ / "none.snp").string()}, "cannot open"},
        {"not a snap file", {(dir_ / "text.txt").string()}, "not a snap file"},
        {"absent screen", {"--show", "7", file_}, "screen 7: no such screen"},
        {"screen number beyond the index", {"--diff", "9999", file_}, "no such screen"},
        {"not a number", {"--show", "x", file_}, "x is not a screen number"},
        {"two commands", {"--show", "0", "--diff", "0", file_}, "Usage"},
        {"no file", {"--list"}, "Usage"},
        {"unknown option", {"--frobnicate", file_}, "Usage"},
        {"nothing compared yet", {"--accept", "2", file_}, "nothing to accept"},
    };
    const std::string before = tqtest::read_file(file_);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto result = Run(c.arguments);
        EXPECT_EQ(result.exit_status, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    }
    // No failing run may touch the file, not even the refused accept of record 2.
    EXPECT_EQ(tqtest::read_file(file_), before);
    // --help is not an error: it exits 0 and lists the accept option.
    auto help = Run({"--help"});
    EXPECT_EQ(help.exit_status, 0);
    EXPECT_NE(help.out.find("--accept N"), std::string::npos);
}

}  // namespace
