// Config files: what a set-up builds from a file, what it reports for a file it refuses, and
// that damaged or hostile files are refused cleanly.
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "config_test_host.h"
#include "support/file_text.h"
#include "tqmaster.h"
#include "text/dbcs.h"

namespace tqtest {
namespace {

using ConfigParserTest = ConfigTableTest;
using Values = std::vector<std::string>;

// No file is loaded and nothing of the refused one is left.
void expect_nothing_loaded() {
    EXPECT_STREQ(tqGetConfigFileName(), "");
    EXPECT_EQ(tqGetNumberOfRows(), 0);
    // Every refused file in these tests defines T, so a null template shows that none of it was
    // kept.
    EXPECT_EQ(GetTemplate("T"), nullptr);
}

TEST_F(ConfigParserTest, BuildsRowsFromTemplatesAndQuotedValues) {
    load_config("data.cfg",
                "Login \"early\" \"e1\"\n"  // before its template: templates come first
                "; Login \"commented\" \"out\"\n"
                "TEMPLATE Login user password\n"
                "TEMPLATE\tHost\tname\r\n"  // tabs separate; a CR before the LF is dropped
                "\n"
                "   \n"
                "Login \"guest\" \"a\\tb\"\n"
                "Login \"q\\\"uote\" \"back\\\\slash\\q\"\n"
                "Login\t\"ctl\"\t\"\\n\\r\\b\\f\\v\"\n"
                "Login \"x\"\"y\"\"third is ignored\"\n"
                "Login \"only\"\n"
                "Host \"h\" \"extra\" not read\r\n");

    EXPECT_EQ(column("Login", "user"), (Values{"early", "guest", "q\"uote", "ctl", "x", "only"}));
    EXPECT_EQ(column("Login", "password"),
              (Values{"e1", "a\tb", "back\\slashq", "\n\r\b\f\v", "y", ""}));
    EXPECT_EQ(column("Host", "name"), (Values{"h"}));
    EXPECT_EQ(tqGetNumberOfRows(), 7);
    EXPECT_EQ(messages(), std::vector<LoggedMessage>{});
}

// A backslash at the end of a line joins the next line with no newline ("ab" + "cd"). Comment
// lines inside a continuation are dropped, and spaces inside quotes are kept.
TEST_F(ConfigParserTest, ContinuationsJoinLinesAndSkipCommentsInside) {
    load_config("joined.cfg",
                "TEMPLATE T a b\n"
                "T \"ab\\\n"
                "; a comment inside the continuation\n"
                "cd\" \\\n"
                "   \"  leading spaces stay\"\n");
    EXPECT_EQ(column("T", "a"), (Values{"abcd"}));
    EXPECT_EQ(column("T", "b"), (Values{"  leading spaces stay"}));
}

// One refused file: message and error are the numbers expected, and line is the physical line that
// is reported.
struct FormatErrorCase {
    const char *what;
    std::string text;
    int message;
    int line;
    Values more_args;  // after the full path and the line
    short error;
};

// Each refused file returns -1 with exactly one message, whose arguments start with the full path
// and the line, and nothing of it stays loaded. A template without fields is not defined: its
// first use gives 198 like an undefined template. ';' marks a comment only in the first column, so
// after spaces ";T" is taken as a template name.
TEST_F(ConfigParserTest, FormatErrorsNameTheFileAndLineAndLoadNothing) {
    const std::vector<FormatErrorCase> cases = {
        {"quote at line start", "TEMPLATE T a\n\"T\" \"x\"\n", 208, 2, {}, 1063},
        {"quoted template name", "TEMPLATE \"T\" a\n", 208, 1, {}, 1063},
        {"quoted field name", "TEMPLATE T a \"b\"\n", 208, 1, {}, 1063},
        {"duplicate template", "TEMPLATE T a\n\nTEMPLATE T b\n", 197, 3, {"T"}, 1061},
        {"template without fields", "TEMPLATE T\nT \"x\"\n", 198, 2, {"T"}, 1062},
        {"undefined template", "TEMPLATE T a\nU \"x\"\n", 198, 2, {"U"}, 1062},
        {"comment marker after spaces", "TEMPLATE T a\n  ;T \"x\"\n", 198, 2, {";T"}, 1062},
        {"unquoted value", "TEMPLATE T a b\nT \"x\" y\n", 207, 2, {}, 1065},
        {"unterminated quote", "TEMPLATE T a\nT \"x\n", 206, 2, {}, 1064},
        {"escaped closing quote", "TEMPLATE T a\nT \"x\\\"\n", 206, 2, {}, 1064},
        // The last backslash continues the line; the one before it then escapes its end.
        {"escape at the end of the line", "TEMPLATE T a\nT \"x\\\\\n", 206, 2, {}, 1064},
        {"line numbers count comments and continuations",
         "; one\nTEMPLATE T a b\nT \"x\" \\\n; inside\n  y\n",
         207,
         5,
         {},
         1065},
    };
    int file_number = 0;
    for (const FormatErrorCase &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh file name per case, so the path in the expected message belongs to that case
        // alone.
        std::string path = write_config("bad" + std::to_string(++file_number) + ".cfg", c.text);
        EXPECT_EQ(tqSetupConfigTable(path.c_str()), -1);
        Values args{path, std::to_string(c.line)};
        args.insert(args.end(), c.more_args.begin(), c.more_args.end());
        EXPECT_EQ(messages(), (std::vector<LoggedMessage>{{c.message, args}}));
        EXPECT_EQ(errors(), std::vector<short>{c.error});
        expect_nothing_loaded();
        forget_reports();
    }
}

TEST_F(ConfigParserTest, LinesLongerThanTheLimitAreCutAndTheRestReadAsTheNextLine) {
    // 4000 bytes is the longest logical line: `T "` + 3996 bytes + `"`.
    load_config("fits.cfg", "TEMPLATE T a\nT \"" + std::string(3996, 'v') + "\"\n");
    EXPECT_EQ(column("T", "a"), (Values{std::string(3996, 'v')}));

    struct Case {
        const char *what;
        std::string text;
        LoggedMessage expected;
    };
    // One path shared by all cases and overwritten each round, so the expected messages can name
    // it in advance.
    std::string path = dir_ / "long.cfg";
    const std::vector<Case> cases = {
        // One byte too many: the closing quote starts the next line.
        {"line one byte too long",
         "TEMPLATE T a\nT \"" + std::string(3997, 'v') + "\"\n",
         {208, {path, "2"}}},
        {"value cut short",
         "TEMPLATE T a\nT \"" + std::string(4500, 'v') + "\"\n",
         {206, {path, "2"}}},
        {"the rest of a long template line is a line of its own, with the same number",
         "TEMPLATE T " + std::string(4500, 'f') + "\n",
         {198, {path, "1", std::string(511, 'f')}}},
        {"a continuation stops where the line is full",
         "TEMPLATE T a\nT \"" + std::string(3990, 'a') + "\\\nbbbbbbbbbb\"\n",
         {206, {path, "3"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forget_reports();
        write_file(path, c.text);
        EXPECT_EQ(tqSetupConfigTable(path.c_str()), -1);
        EXPECT_EQ(messages(), std::vector<LoggedMessage>{c.expected});
    }
}

// A NUL byte drops the rest of its line, so fields c and d and the trailing junk are never read.
// Inside a quoted value, the NUL leaves the quote unterminated (206).
TEST_F(ConfigParserTest, NulByteEndsTheTextOfItsLine) {
    using namespace std::string_literals;
    load_config("nul.cfg",
                "TEMPLATE T a b\0 c d\n"
                "T \"x\" \"y\"\0\"junk\n"
                "T \"2\" \"3\"\n"s);
    EXPECT_EQ(column("T", "a"), (Values{"x", "2"}));
    EXPECT_EQ(column("T", "b"), (Values{"y", "3"}));
    char name[8];
    EXPECT_EQ(GetTemplateFieldName("T", 2, name, sizeof name), -1);  // c and d were dropped

    std::string path = write_config("nul-in-value.cfg", "TEMPLATE T a\nT \"p\0q\"\n"s);
    forget_reports();
    EXPECT_EQ(tqSetupConfigTable(path.c_str()), -1);
    EXPECT_EQ(messages(), (std::vector<LoggedMessage>{{206, {path, "2"}}}));
}

// With these lead bytes set, the byte after a lead byte belongs to that character, so a 0x5c there
// neither escapes the closing quote nor continues the line. This holds both in a field name and in
// a value.
TEST_F(ConfigParserTest, SecondByteOfADoubleByteCharacterIsNeitherEscapeNorContinuation) {
    tq::text::set_lead_bytes_for_slave(2, "PC98");
    const std::string kanji = "\x95\x5c";  // its second byte is the backslash
    load_config("sjis.cfg", "TEMPLATE T a" + kanji +
                                "\n"
                                "T \"" +
                                kanji + "\"\n");
    EXPECT_EQ(column("T", ("a" + kanji).c_str()), (Values{kanji}));
}

// Fuzzes set-up with a fixed seed, so failures repeat: 3 bytes in 4 come from the syntax alphabet
// and the rest are random. Rounds alternate the lead-byte setting, every third one gets a valid
// template in front, and the last one is long enough to pass the line limit. Each round must
// either load with no messages or be refused with exactly one message and one error and nothing
// kept.
TEST_F(ConfigParserTest, BinaryJunkIsReadOrRefusedWithOneMessage) {
    const std::string alphabet = std::string("TEMPLATE \"\\;\n\t\r=x") + '\0' + "\x81\x95\xfc\x5c";
    std::mt19937 generator(20240613);
    std::string path = dir_ / "junk.cfg";
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        if (round % 2)
            tq::text::set_lead_bytes_for_slave(2, "PC98");
        else
            tq::text::clear_lead_bytes();
        std::string bytes(generator() % (round == 299 ? 20000 : 600), ' ');
        for (char &b : bytes) {
            b = generator() % 4 ? alphabet[generator() % alphabet.size()]
                                : static_cast<char>(generator() % 256);
        }
        if (round % 3 == 0) bytes = "TEMPLATE T a b\n" + bytes;
        write_file(path, bytes);
        forget_reports();
        short result = tqSetupConfigTable(path.c_str());
        if (result == 0) {
            EXPECT_TRUE(messages().empty());
            // The values are not checked: this only walks a table that did load.
            column("T", "a");
        } else {
            EXPECT_EQ(messages().size(), 1u);
            EXPECT_EQ(errors().size(), 1u);
            expect_nothing_loaded();
        }
    }
}

// Builds a path of exactly 255 characters: the directory, a slash, then n's. An empty or
// 256-character name is refused and leaves the loaded file in place. A missing file or a directory
// is refused and drops the loaded file. Every refusal gives message 6 with the name as given and
// error 1060.
TEST_F(ConfigParserTest, NamesThatCannotBeOpenedOrKeptAreRefused) {
    // The longest name a position record keeps is 255 characters.
    std::string longest = dir_ / std::string(255 - dir_.path().string().size() - 1, 'n');
    ASSERT_EQ(longest.size(), 255u);
    std::string loaded =
        load_config(longest.substr(dir_.path().string().size() + 1), "TEMPLATE T a\nT \"1\"\n");
    EXPECT_STREQ(tqGetConfigFileName(), longest.c_str());

    struct Case {
        const char *what;
        std::string name;
        bool keeps_loaded_file;
    };
    const std::vector<Case> cases = {
        {"empty name", "", true},
        // One character more: its first 255 characters name the loaded file, which must
        // not be opened in its place.
        {"name too long", longest + "x", true},
        {"missing file", dir_ / "missing.cfg", false},
        {"a directory", dir_.path().string(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        forget_reports();
        EXPECT_EQ(tqSetupConfigTable(c.name.c_str()), -1);
        EXPECT_EQ(messages(), (std::vector<LoggedMessage>{{6, {c.name}}}));
        EXPECT_EQ(errors(), std::vector<short>{1060});
        if (c.keeps_loaded_file) {
            EXPECT_STREQ(tqGetConfigFileName(), loaded.c_str());
            EXPECT_EQ(tqGetNumberOfRows(), 1);
        } else {
            expect_nothing_loaded();
        }
    }
    forget_reports();
    // A null name is refused like an empty one, with "" as the message argument.
    EXPECT_EQ(tqSetupConfigTable(nullptr), -1);
    EXPECT_EQ(messages(), (std::vector<LoggedMessage>{{6, {""}}}));
}

TEST_F(ConfigParserTest, FailedSetUpLeavesNoTablesForTheNextOne) {
    std::string bad = write_config("bad.cfg", "TEMPLATE T a\nT \"1\"\nT \"2\"\nT three\n");
    EXPECT_EQ(tqSetupConfigTable(bad.c_str()), -1);
    expect_nothing_loaded();
    forget_reports();
    EXPECT_EQ(tqGetFirstTableData("T", "a"), nullptr);
    EXPECT_EQ(messages(), (std::vector<LoggedMessage>{{212, {}}}));

    forget_reports();
    load_config("good.cfg", "TEMPLATE T a\nT \"only\"\n");
    EXPECT_EQ(column("T", "a"), (Values{"only"}));
}

// A vanished file is refused and unloaded, but its rows are remembered by name: once it is
// recreated and loaded again, T's cursor is back on row 1 ("2").
TEST_F(ConfigParserTest, FileThatVanishesIsReportedAndItsPositionsSurvive) {
    std::string path = load_config("gone.cfg", "TEMPLATE T a\nT \"1\"\nT \"2\"\n");
    tqGetFirstTableData("T", "a");
    tqGetNextTableData("T", "a");
    std::filesystem::remove(path);

    EXPECT_EQ(tqSetupConfigTable(path.c_str()), -1);
    EXPECT_EQ(messages(), (std::vector<LoggedMessage>{{6, {path}}}));
    expect_nothing_loaded();

    forget_reports();
    load_config("gone.cfg", "TEMPLATE T a\nT \"1\"\nT \"2\"\n");
    EXPECT_STREQ(tqGetCurrentTableData("T", "a"), "2");
}

// Changes the working directory for one test and restores it.
class WorkingDirectory {
  public:
    // Saves the current directory before changing it. The destructor restores it even when an
    // ASSERT leaves the loop body early.
    explicit WorkingDirectory(const std::filesystem::path &path)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }

  private:
    std::filesystem::path previous_;
};

TEST_F(ConfigParserTest, MessagesNameTheFullPathOfARelativeName) {
    const std::string bad_text = "TEMPLATE T a\nU \"x\"\n";
    std::filesystem::path deep = dir_.path();
    // Three levels of 100 characters each make the full path longer than 255 characters.
    for (int level = 0; level < 3; ++level) deep /= std::string(100, 'd' + level);
    std::filesystem::create_directories(deep);

    for (const std::filesystem::path &where : {dir_.path(), deep}) {
        WorkingDirectory in(where);
        write_file("rel.cfg", bad_text);
        forget_reports();
        EXPECT_EQ(tqSetupConfigTable("rel.cfg"), -1);
        std::string full = (std::filesystem::current_path() / "rel.cfg").string();
        ASSERT_EQ(messages().size(), 1u);
        // Cut to 255 characters when the directory is deep.
        EXPECT_EQ(messages()[0], (LoggedMessage{198, {full.substr(0, 255), "2", "U"}}));
    }
}

// 600 fields force allocations over the limit. Any request of 16000 bytes or more throws
// std::bad_alloc, and set-up returns -1 with message 8, whose first argument is the requested
// size, and error 1019.
TEST_F(ConfigParserTest, RunningOutOfMemoryReportsTheRequestedSize) {
    std::string text = "TEMPLATE T";
    for (int field = 0; field < 600; ++field) text += " f" + std::to_string(field);
    text += "\nT \"1\"\n";
    std::string path = write_config("big.cfg", text);

    const std::size_t limit = 16000;
    fail_allocations_from(limit);
    short result = tqSetupConfigTable(path.c_str());
    // Reset straight after the call, so the expectations and gtest's own allocations below are not
    // refused.
    fail_allocations_from(0);

    EXPECT_EQ(result, -1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].number, 8);
    EXPECT_GE(std::stoul(messages()[0].args.at(0)), limit);
    EXPECT_EQ(errors(), std::vector<short>{1019});
    expect_nothing_loaded();

    forget_reports();
    EXPECT_EQ(tqSetupConfigTable(path.c_str()), 0);
    EXPECT_EQ(column("T", "f0"), (Values{"1"}));
}

}  // namespace
}  // namespace tqtest
