// The slave scan utility's parts without a network: its command line, its help and pause,
// where the node file lies, and the node file lines, read back through the master's own
// node file reader however odd the advertised names.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "slavescan/help_text.h"
#include "slavescan/node_file_lines.h"
#include "slavescan/scan_options.h"
#include "support/file_text.h"
#include "support/master_in_process.h"
#include "support/temp_dir.h"
#include "tqmaster.h"
#include "tqmaster/core/slave_directory.h"

namespace {

using tq::slavescan::ScanOptions;
using Action = ScanOptions::Action;

ScanOptions parse(std::vector<const char *> arguments) {
    arguments.insert(arguments.begin(), "slavescan");
    return tq::slavescan::parse_scan_options(static_cast<int>(arguments.size()), arguments.data());
}

struct OptionCase {
    std::vector<const char *> arguments;
    Action action;
    std::string pattern;
    std::optional<std::string> node_path;
    int type;
    int lock_count;
    bool unlock, force;
    std::optional<int> wait;
};

TEST(SlaveScanCommandLine, OptionsValuesAndPositions) {
    const std::vector<OptionCase> cases = {
        {{}, Action::kRun, "*", std::nullopt, 0x0222, 0, false, false, std::nullopt},
        {{"/S=lab*"}, Action::kRun, "LAB*", std::nullopt, 0x0222, 0, false, false, std::nullopt},
        {{"/s-lab*"}, Action::kRun, "LAB*", std::nullopt, 0x0222, 0, false, false, std::nullopt},
        {{"/Slab*"}, Action::kRun, "LAB*", std::nullopt, 0x0222, 0, false, false, std::nullopt},
        {{"/S", "lab*"}, Action::kRun, "LAB*", std::nullopt, 0x0222, 0, false, false, std::nullopt},
        // The option's first two characters decide; the rest of a long word is its value.
        {{"/SLAVE=x"}, Action::kRun, "LAVE=X", std::nullopt, 0x0222, 0, false, false, std::nullopt},
        // A path keeps its letter case: Linux names are case-sensitive.
        {{"/P=/tmp/Lab/node.cfg"}, Action::kRun, "*", "/tmp/Lab/node.cfg", 0x0222, 0, false, false, std::nullopt},
        {{"/T=0x0333"}, Action::kRun, "*", std::nullopt, 0x0333, 0, false, false, std::nullopt},
        {{"/T", "0777"}, Action::kRun, "*", std::nullopt, 0777, 0, false, false, std::nullopt},
        {{"/T=65535"}, Action::kRun, "*", std::nullopt, 0xFFFF, 0, false, false, std::nullopt},
        {{"/L"}, Action::kRun, "*", std::nullopt, 0x0222, 1, false, false, std::nullopt},
        {{"/L=2"}, Action::kRun, "*", std::nullopt, 0x0222, 2, false, false, std::nullopt},
        {{"/L", "3"}, Action::kRun, "*", std::nullopt, 0x0222, 3, false, false, std::nullopt},
        // A next argument that is an option is not the lock count.
        {{"/L", "/F"}, Action::kRun, "*", std::nullopt, 0x0222, 1, false, true, std::nullopt},
        {{"/L=5", "/f"}, Action::kRun, "*", std::nullopt, 0x0222, 5, false, true, std::nullopt},
        {{"/L=2", "/W"}, Action::kRun, "*", std::nullopt, 0x0222, 2, false, false, 60},
        {{"/L=2", "/W30"}, Action::kRun, "*", std::nullopt, 0x0222, 2, false, false, 30},
        // The seconds follow the letters: a next argument stays a position.
        {{"/W", "30"}, Action::kRun, "*", "30", 0x0222, 0, false, false, 60},
        {{"/U"}, Action::kRun, "*", std::nullopt, 0x0222, 0, true, false, std::nullopt},
        {{"/u", "/P=mine.cfg"}, Action::kRun, "*", "mine.cfg", 0x0222, 0, true, false, std::nullopt},
        // Positions: name, file, type, lock count.
        {{"lab*", "my.cfg", "546", "2"}, Action::kRun, "LAB*", "my.cfg", 546, 2, false, false, std::nullopt},
        {{"/S=a", "b.cfg"}, Action::kRun, "A", "b.cfg", 0x0222, 0, false, false, std::nullopt},
        {{"/?"}, Action::kHelp, "*", std::nullopt, 0x0222, 0, false, false, std::nullopt},
        {{"/X"}, Action::kInvalidOption, "*", std::nullopt, 0x0222, 0, false, false, std::nullopt},
        {{"/L=1", "/Q"}, Action::kInvalidOption, "*", std::nullopt, 0x0222, 1, false, false, std::nullopt},
        {{"a", "b", "c", "d", "e", "f"}, Action::kRun, "A", "b", 0, 0, false, false, std::nullopt},
        {{"a", "b", "c", "d", "e", "f", "g"}, Action::kTooManyArguments, "*", std::nullopt, 0x0222, 0, false, false, std::nullopt},
    };
    for (const OptionCase &c : cases) {
        std::string label;
        for (const char *a : c.arguments) label += std::string(a) + " ";
        SCOPED_TRACE(label);
        ScanOptions o = parse(c.arguments);
        EXPECT_EQ(o.action, c.action);
        if (c.action != Action::kRun) continue;
        EXPECT_EQ(o.pattern, c.pattern);
        EXPECT_EQ(o.node_path, c.node_path);
        EXPECT_EQ(o.type, c.type);
        EXPECT_EQ(o.lock_count, c.lock_count);
        EXPECT_EQ(o.unlock, c.unlock);
        EXPECT_EQ(o.force, c.force);
        EXPECT_EQ(o.wait_seconds, c.wait);
    }
}

TEST(SlaveScanCommandLine, ProgramNameIsTheLastPathPart) {
    EXPECT_EQ(tq::slavescan::program_name("/usr/bin/slavescan"), "slavescan");
    EXPECT_EQ(tq::slavescan::program_name("C:\\TOOLS\\SLAVESCN.EXE"), "SLAVESCN.EXE");
    EXPECT_EQ(tq::slavescan::program_name("slavescan"), "slavescan");
}

TEST(SlaveScanNodeFile, PathFollowsTheWorkDirectoryRule) {
    struct Case {
        std::optional<std::string> given;
        const char *work;
        std::string path;
    };
    const std::vector<Case> cases = {
        {std::nullopt, nullptr, "NODE.CFG"},
        {std::nullopt, "/srv/work", "/srv/work/NODE.CFG"},
        {std::nullopt, "/srv/work/", "/srv/work/NODE.CFG"},
        {"lab.cfg", nullptr, "lab.cfg"},
        {"lab.cfg", "/srv/work", "/srv/work/lab.cfg"},
        {"lab.cfg", "/srv/work/", "/srv/work/lab.cfg"},
        {"lab.cfg", "C:", "C:lab.cfg"},
        // A path with a directory in it is used as given.
        {"/tmp/lab.cfg", "/srv/work", "/tmp/lab.cfg"},
        {"sub\\lab.cfg", "/srv/work", "sub\\lab.cfg"},
        // An empty TQWORK is no work directory (never the root folder).
        {std::nullopt, "", "NODE.CFG"},
        {"lab.cfg", "", "lab.cfg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tq::slavescan::node_file_path(c.given, c.work), c.path);
    }
}

TEST(SlaveScanNodeFile, UnlockTakesTheIdentifierOfRowsOnly) {
    struct Case {
        std::string piece;
        std::optional<std::string> identifier;
    };
    const std::vector<Case> cases = {
        {"SAP_TEMPLATE \"00000000/00007F210002\" \"SAP\"\n", "00000000/00007F210002"},
        {"sap_template \"00000000/00007F210003\"\n", "00000000/00007F210003"},
        {"TEMPLATE SAP_TEMPLATE NODE: SHORTNAME:\n", std::nullopt},
        // No quote: skipped, never read past the line.
        {"SAP_TEMPLATE 00000000/00007F210002\n", std::nullopt},
        {"SAP_TEMPLATE \"0000\n", "0000"},
        {"SAP_TEMPL", std::nullopt},
        {"; SAP_TEMPLATE \"00000000/00007F210002\"\n", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.piece);
        EXPECT_EQ(tq::slavescan::unlock_identifier(c.piece), c.identifier);
    }
}

class SlaveScanNodeLines : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(tqtest::start_master_in_process()); }
    void TearDown() override { DeRegisterAllSlaves(); }
};

// What the utility writes, the next test program reads back exactly: the name as advertised
// and, when it carries the slave's address, its parts.
TEST_F(SlaveScanNodeLines, EveryNameReadsBackAsAdvertised) {
    struct Case {
        std::string identifier;
        std::string name;
        std::string short_name, os, shell, driver, field;
    };
    // A name as an agent builds it: the parts around the address it is reached at.
    auto carrying = [](const std::string &short_name, const std::string &node,
                       const std::string &field) {
        return short_name + "KD515_" + "0000" + "0000" + "00000000" + node + field;
    };
    const std::vector<Case> cases = {
        {"00000000/00007F210002", carrying("SAP", "00007F210002", "LAB1"),
         "SAP", "KD515_", "0000", "0000", "LAB1"},
        {"00000000/00007F210003", carrying("SAP", "00007F210003", ""),
         "SAP", "KD515_", "0000", "0000", ""},
        // A name chosen freely: the middle columns are empty.
        {"00000000/00007F210004", "BENCH 4", "", "", "", "", ""},
        {"00000000/00007F210005", "QUOTE\"IN\"NAME", "", "", "", "", ""},
        {"00000000/00007F210006", "BACK\\SLASH\\", "", "", "", "", ""},
        {"00000000/00007F210007", "LINE\nBREAK\rTAB\tBS\bFF\fVT\v", "", "", "", "", ""},
        {"00000000/00007F210008", "SEMI;COLON \"\" ; X", "", "", "", "", ""},
        // A name that carries the address and whose parts hold the escapes too.
        {"00000000/00007F210009", carrying("A\"B", "00007F210009", "F\\\"\n"),
         "A\"B", "KD515_", "0000", "0000", "F\\\"\n"},
        // A field part with its full 10 characters: the name's whole 47.
        {"00000000/00007F21000B", carrying("SAP", "00007F21000B", "FIELD67890"),
         "SAP", "KD515_", "0000", "0000", "FIELD67890"},
        // Another slave's address in a name: not this slave's parts.
        {"00000000/00007F21000A", carrying("SAP", "00007F210002", "X"), "", "", "", "", ""},
    };
    tqtest::TempDir dir;
    std::string text = tq::slavescan::template_line();
    for (const Case &c : cases) text += tq::slavescan::data_line(c.identifier, c.name);
    const std::string path = dir / "NODE.CFG";
    tqtest::write_file(path, text);
    ASSERT_EQ(tq::read_node_file(path), 0) << text;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.identifier);
        const short index = static_cast<short>(i);
        char identifier[30] = {}, short_name[4] = {}, os[7] = {}, shell[5] = {}, driver[5] = {},
             field[11] = {}, name[48] = {};
        tqGetSlaveInfo(index, identifier, short_name, os, shell, driver, field);
        tqGetSlaveName(index, name);
        EXPECT_EQ(std::string(identifier), c.identifier);
        EXPECT_EQ(std::string(name), c.name);
        EXPECT_EQ(std::string(short_name), c.short_name);
        EXPECT_EQ(std::string(os), c.os);
        EXPECT_EQ(std::string(shell), c.shell);
        EXPECT_EQ(std::string(driver), c.driver);
        EXPECT_EQ(std::string(field), c.field);
    }
}

TEST(SlaveScanHelp, PauseWaitsForOneKeyAndEscCancels) {
    struct Case {
        std::optional<char> key;
        bool notes;
    };
    const std::vector<Case> cases = {
        {std::nullopt, true},  // no terminal: no pause, the whole text
        {'\n', true},
        {'c', true},
        {tq::slavescan::kEscape, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key ? static_cast<int>(*c.key) : -1);
        int asked = 0;
        testing::internal::CaptureStdout();
        bool finished = tq::slavescan::print_help("slavescan", [&]() -> std::optional<char> {
            ++asked;
            return c.key;
        });
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(finished, c.notes);
        std::string expected = tq::slavescan::help_before_pause("slavescan") +
                               tq::slavescan::help_pause_prompt();
        if (c.notes) expected += tq::slavescan::help_notes();
        EXPECT_EQ(out, expected);
    }
    std::string before = tq::slavescan::help_before_pause("slavescan");
    EXPECT_EQ(before.rfind("\nUsage: slavescan [Options] \nOptions:\n", 0), 0u);
    EXPECT_NE(before.find("\tSlave Type = 546 (Wildcard = 65535)\n\tLock Number = 1\n"),
              std::string::npos);
    EXPECT_EQ(tq::slavescan::help_pause_prompt(),
              "\n>>> Enter = More  C = Continuous  Esc = Cancel\n");
}

}  // namespace
