// A test program's start-up, reporting and shutdown, seen from outside: real programs run
// as child processes, their log and error files compared byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/catalogue_builder.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/log_match.h"
#include "support/temp_dir.h"

using tqtest::log_matches;
using tqtest::read_file;

namespace {

const std::string kProbe = TQ_TEST_BIN_DIR "/probe";
const std::string kFirstTest = TQ_TEST_BIN_DIR "/first_test";
// The two lines each run writes first. The program path appears as it was given, and <TIME> stands
// where the run's time goes, for log_matches to compare against.
const std::string kStartLines = "Tarquill master runtime\nBegan program " + kProbe + " on <TIME>\n";
const std::string kSuccess = "Program finished SUCCESSFULLY on <TIME>\n";
const std::string kFailure = "Program finished UNSUCCESSFULLY on <TIME>\n";

class StartupTest : public ::testing::Test {
protected:
    // Runs the program in the temporary folder, with the program path inserted as the first
    // argument.
    tqtest::ChildResult run(const std::string &program, std::vector<std::string> args,
                            std::map<std::string, std::optional<std::string>> env = {}) {
        args.insert(args.begin(), program);
        tqtest::ChildOptions options;
        options.working_directory = dir.path().string();
        // LANGUAGE, TQLOAD and TQWORK are set to nullopt, so the caller's environment cannot
        // change which catalogue is used or where files go. The test's own env entries are applied
        // afterwards and override these.
        options.environment = {{"LANGUAGE", std::nullopt}, {"TQLOAD", std::nullopt},
                               {"TQWORK", std::nullopt}};
        for (auto &[k, v] : env) options.environment[k] = v;
        return tqtest::run_child(args, options);
    }
    std::string file(const std::string &name) { return read_file(dir / name); }
    bool exists(const std::string &name) { return std::filesystem::exists(dir / name); }

    tqtest::TempDir dir;
};

TEST_F(StartupTest, ErrorLineAndEndLinesInSeparateFiles) {
    // The error line goes only to the /ERR file, and the start and end lines only to the /LOG
    // file. Nothing reaches standard output or standard error.
    auto r = run(kProbe, {"--do=error-int", "/LOG=run.log", "/ERR=run.err"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(log_matches(file("run.log"), kStartLines + kFailure)) << file("run.log");
    EXPECT_EQ(file("run.err"), kProbe + "\nError opening file x.cfg\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(StartupTest, SameNameSharesOneStreamInOrder) {
    // Lower-case option names and spaces around "=" are accepted. When both options name the same
    // file, all lines go into it in the order they happen, with the error line between start and
    // end.
    auto r = run(kProbe, {"--do=error-int", "/log=both.txt", "/err = both.txt"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(log_matches(file("both.txt"),
                            kStartLines + kProbe + "\nError opening file x.cfg\n" + kFailure))
        << file("both.txt");
}

TEST_F(StartupTest, StandardStreamsGetALeadingNewline) {
    // Without /LOG or /ERR, the lines go to standard output and standard error, each preceded by
    // an empty line.
    auto r = run(kProbe, {"--do=error-int"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(log_matches(r.out, "\nTarquill master runtime\n\nBegan program " + kProbe +
                                       " on <TIME>\n\n" + kFailure))
        << r.out;
    EXPECT_EQ(r.err, "\n" + kProbe + "\nError opening file x.cfg\n");
}

TEST_F(StartupTest, LogFilesAreAppendedUnlessDeletedFirst) {
    tqtest::write_file(dir / "run.log", "earlier run\n");
    // Without /d, the existing line in run.log stays and the new run is appended after it.
    run(kProbe, {"--do=quit", "/LOG=run.log"});
    EXPECT_TRUE(log_matches(file("run.log"), "earlier run\n" + kStartLines + kSuccess));

    tqtest::write_file(dir / "run.log", "earlier run\n");
    tqtest::write_file(dir / "run.err", "earlier errors\n");
    // /d empties both files before anything is written. run.err still exists afterwards, but stays
    // empty because no error is reported.
    run(kProbe, {"/d", "--do=quit", "/LOG=run.log", "/ERR=run.err"});
    EXPECT_TRUE(log_matches(file("run.log"), kStartLines + kSuccess)) << file("run.log");
    EXPECT_EQ(file("run.err"), "");
}

TEST_F(StartupTest, ErrorModesOfTheFirstExample) {
    // The escape in "a\tb" is read as one character, so the guest password counts 3 characters and
    // "secret" counts 6.
    tqtest::write_file(dir / "logins.cfg",
                       "; test logins\nTEMPLATE Login user password\nLogin \"guest\" \"a\\tb\"\n"
                       "Login \"admin\" \"secret\"\n");
    const std::string start =
        "Tarquill master runtime\nBegan program " + kFirstTest + " on <TIME>\n"
        "login guest with a password of 3 characters\n"
        "login admin with a password of 6 characters\n";
    const std::string error_line = kFirstTest + "\nTemplate NoSuchTable is not defined\n";
    // Mode 1 stops on the lookup error with exit 1. Mode 2 writes the error line and carries on,
    // with the program seeing error 1062. Mode 3 carries on without writing the error file.
    struct Case {
        const char *mode;
        int status;
        std::string log;
        std::string err;
    } cases[] = {
        {"1", 1, start + kFailure, error_line},
        {"2", 0, start + "lookup failed with error 1062\n" + kSuccess, error_line},
        {"3", 0, start + "lookup failed with error 1062\n" + kSuccess, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        // Both files are removed before each mode, so the expected texts never include the
        // previous mode's lines.
        std::filesystem::remove(dir / "run.log");
        std::filesystem::remove(dir / "run.err");
        auto r = run(kFirstTest, {"/LOG=run.log", "/ERR=run.err", "/CONFIG=logins.cfg",
                                  std::string("--fail=") + c.mode});
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_TRUE(log_matches(file("run.log"), c.log)) << file("run.log");
        EXPECT_EQ(file("run.err"), c.err);
    }
}

TEST_F(StartupTest, FixedOptionsGivenTwiceStopBeforeTheCatalogue) {
    // Giving /i twice is refused before the catalogue is read. The text with its number 1089 must
    // therefore start standard output.
    auto r = run(kProbe, {"/i=en", "/I=de", "--do=quit"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.out.rfind("\n" + kProbe +
                              ":1089 - You may only specify one language on the command line\n",
                          0),
              0u)
        << r.out;
    // /m given twice, once without a value, is refused the same way with 1086.
    r = run(kProbe, {"/m=" TQ_TEST_BIN_DIR, "/m", "--do=quit"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.out.find(kProbe + ":1086 - You man only specify one base message directory\n"),
              std::string::npos)
        << r.out;
}

TEST_F(StartupTest, CatalogueOptionsGivenTwice) {
    // /SLAVE together with /LOCK counts as naming the slave twice.
    struct Case {
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {{"/ERR=a", "/ERR=b"}, ": the error file may only be given once (/ERR)"},
        {{"/LOG=a", "/LOG=b"}, ": the log file may only be given once (/LOG)"},
        {{"/WORK=.", "/WORK=."}, ": the work directory may only be given once (/WORK)"},
        {{"/NODE=a", "/NODE=b"}, ": the node file may only be given once (/NODE)"},
        {{"/SLAVE=00000000/00007F000001", "/LOCK=X"},
         ": only one slave may be named on the command line (/SLAVE or /LOCK)"},
        {{"/PASSWORD=a", "/PASSWORD=b"},
         ": the default slave password may only be given once (/PASSWORD)"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        // --do=quit would otherwise end with success, so exit 1 can come only from the repeated
        // option.
        c.args.push_back("--do=quit");
        auto r = run(kProbe, c.args);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_NE(r.err.find("\n" + kProbe + c.text + "\n"), std::string::npos) << r.err;
    }
}

TEST_F(StartupTest, OverlongLogNameIsRefusedNotCut) {
    // The name is 100 characters long. The check below makes sure no file was created under the
    // name cut to 99 characters.
    std::string name(100, 'l');
    auto r = run(kProbe, {"/LOG=" + name, "--do=quit"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Error opening file " + name + "\n"), std::string::npos) << r.err;
    EXPECT_FALSE(exists(name.substr(0, 99)));
}

// A password file that cannot be read stops the start: the program never runs without the
// password its user meant to give. A readable one, or /PASSWORD, starts as usual.
TEST_F(StartupTest, AnUnreadableSlavePasswordFileStopsTheStart) {
    // A folder at the password path exists but cannot be read as a file.
    std::filesystem::create_directory(dir / "a-folder");
    {
        std::ofstream(dir / "password") << "secret\n";
    }
    struct Case {
        std::vector<std::string> args;
        std::string file;
        int status;
    } cases[] = {
        {{}, "missing", 1},
        {{}, "a-folder", 1},
        {{}, "password", 0},
        {{"/PASSWORD=given"}, "missing", 0},  // the command line's wins; the file is not read
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.file);
        c.args.push_back("--do=quit");
        auto r = run(kProbe, c.args, {{"TQ_SLAVE_PASSWORD_FILE", (dir / c.file).string()}});
        EXPECT_EQ(r.exit_status, c.status) << r.out << r.err;
        if (c.status != 0) {
            EXPECT_NE(r.err.find("Error opening file " + (dir / c.file).string() + "\n"),
                      std::string::npos)
                << r.err;
        }
        // In no case may the password text appear on standard output.
        EXPECT_EQ(r.out.find("secret"), std::string::npos);
    }
}

TEST_F(StartupTest, DescriptionIsPrintedFromItsFirstNewlineAndNothingIsLogged) {
    // /about prints the description and ends with 0, and run.log is never created even though /LOG
    // names it.
    auto r = run(kProbe, {"/about", "/LOG=run.log", "--do=quit"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "\nDescribes itself.\n");
    EXPECT_FALSE(exists("run.log"));
}

TEST_F(StartupTest, HelpOptionPrintsUsageAndEndsWithSuccess) {
    // --do=wait would block, so exit 0 shows /help ends the program after the usage. The start and
    // success lines are still logged.
    auto r = run(kProbe, {"/LOG=run.log", "/help", "--do=wait"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out.rfind("Usage: " + kProbe + " [options]\n", 0), 0u) << r.out;
    // Every option and every variable a test program reads is named.
    for (const char *text :
         {"  /CONFIG=file ", "  /JUNIT=file ", "  /REPLYWAIT=secs ", "  /WORK=dir ", "  /LOCK=",
          "  TQWORK ", "  TQLOAD ", "  LANGUAGE ", "  TQ_SLAVE_PASSWORD ",
          "  TQ_SLAVE_PASSWORD_FILE ", "  TQ_DIRECTORY ", "  TQ_JUNIT ", "  TQ_REPLY_DEADLINE "})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    EXPECT_TRUE(log_matches(file("run.log"), kStartLines + kSuccess));
}

TEST_F(StartupTest, MyMasterInitWithoutASlavePrintsHelpAndFails) {
    auto r = run(kProbe, {"--do=myinit", "/LOG=run.log"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.out.find("Usage: " + kProbe), std::string::npos);
    EXPECT_TRUE(log_matches(file("run.log"), kStartLines + kFailure));
}

TEST_F(StartupTest, ShutdownPaths) {
    // The exit status comes from the program's own value for return and quit-code. restart gives
    // two complete runs in one log, the second with its own line.
    struct Case {
        const char *action;
        int status;
        std::string log;
    } cases[] = {
        // Returning from main without quitting releases everything but writes no end line.
        {"--do=return", 3, kStartLines},
        {"--do=quit-code", 5, kStartLines},
        {"--do=restart", 0, kStartLines + kSuccess + kStartLines + "second run\n" + kSuccess},
        // An error inside the quit hook re-enters the shutdown: one end line for it, one exit.
        {"--do=hook-error", 1, kStartLines + "hook ran\n" + kFailure},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        std::filesystem::remove(dir / "run.log");
        // Both log and errors go to run.log, removed beforehand, so only this action's lines are
        // compared. Signal 0 shows the program exited rather than being killed.
        auto r = run(kProbe, {c.action, "/LOG=run.log", "/ERR=run.log"});
        EXPECT_EQ(r.exit_status, c.status);
        EXPECT_EQ(r.signal, 0);
        EXPECT_TRUE(log_matches(file("run.log"), c.log)) << file("run.log");
    }
}

TEST_F(StartupTest, FatalErrorEndsTheProgramEvenInSilentMode) {
    auto r = run(kProbe, {"--do=fatal", "/LOG=run.log", "/ERR=run.err"});
    EXPECT_EQ(r.exit_status, 1);
    // Exit 1 and the failure end line come without any quit call. The error file holds the program
    // name, the error text and the heading for the slave's screen.
    EXPECT_EQ(file("run.err"), kProbe + "\nfatal 7\nScreen of the slave at the time of the error:\n");
    EXPECT_TRUE(log_matches(file("run.log"), kStartLines + kFailure));
}

TEST_F(StartupTest, CtrlCEndsTheProgramWithTheFailureLine) {
    tqtest::ChildOptions options;
    options.working_directory = dir.path().string();
    tqtest::RunningChild child({kProbe, "--do=wait", "--ready=ready", "/LOG=run.log"}, options);
    // The probe creates the ready file once it waits, so SIGINT arrives only after start-up. The
    // test fails if the file never appears.
    ASSERT_TRUE(tqtest::wait_until([&] { return exists("ready"); }));
    child.send_signal(SIGINT);
    auto r = child.wait();
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(log_matches(file("run.log"), kStartLines + kFailure)) << file("run.log");
}

TEST_F(StartupTest, WorkDirectoryHoldsTheLogFiles) {
    std::filesystem::create_directory(dir / "work");
    // The trailing slash in /WORK is accepted, and the log file is made inside work rather than
    // beside it.
    auto r = run(kProbe, {"/WORK=work/", "--do=quit", "/LOG=run.log"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "work" / "run.log"));
    EXPECT_FALSE(exists("run.log"));

    // An empty TQWORK names no work directory: the files stay where the program started.
    std::filesystem::remove(dir / "work" / "run.log");
    r = run(kProbe, {"--do=quit", "/LOG=run.log"}, {{"TQWORK", ""}});
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_TRUE(exists("run.log"));

    // A TQWORK naming a missing folder stops the start with exit 1 and names the folder on
    // standard error.
    r = run(kProbe, {"--do=quit"}, {{"TQWORK", (dir / "missing").string()}});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_NE(r.err.find("Cannot enter the work directory " + (dir / "missing").string()),
              std::string::npos)
        << r.err;
}

TEST_F(StartupTest, MissingCatalogueIsExplainedOnStandardOutput) {
    // The copy runs from the temporary folder, and PATH names a folder that does not exist, so no
    // TQUTIL.MSG is found.
    std::filesystem::copy_file(kProbe, dir / "probe");
    auto r = run((dir / "probe").string(), {"--do=quit"}, {{"PATH", "/nonexistent"}});
    EXPECT_EQ(r.exit_status, 1);
    // The explanation, then the (still empty) failure end line on standard output.
    EXPECT_EQ(r.out,
              "The message file TQUTIL.MSG could not be found.\n"
              "The directories specified by the SEARCH drives were searched\n");
}

TEST_F(StartupTest, LanguageFoldersAreSearchedInOrder) {
    // The load directory (given with /m) has the utility catalogue; the master catalogue is
    // found only in the second language folder, and its start banner tells which one.
    std::filesystem::create_directories(dir / "base" / "NLS" / "de");
    std::filesystem::create_directories(dir / "base" / "NLS" / "fr");
    // Only TQUTIL.MSG sits in the base folder. The master catalogue, with message 251 replaced by
    // "Deutsch", exists in the de folder alone.
    std::filesystem::copy_file(TQ_TEST_BIN_DIR "/TQUTIL.MSG", dir / "base" / "TQUTIL.MSG");
    tqtest::build_catalogue(tqtest::shipped_source_with("251 \"Deutsch\"\n"),
                            (dir / "base" / "NLS" / "de" / "TQMSG.MSG").string());
    std::string base = "/m=" + (dir / "base").string();
    // it is listed first but has no folder, so de is used. fr exists but is empty and is never
    // reached. The replaced banner must be the log's first line.
    auto r = run(kProbe, {"/i=it,de", base, "--do=quit", "/LOG=run.log"}, {{"PATH", "/nonexistent"}});
    EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
    EXPECT_EQ(file("run.log").rfind("Deutsch\n", 0), 0u) << file("run.log");
}

TEST_F(StartupTest, UnfittingCatalogueTextIsPrintedNeutrally) {
    std::filesystem::create_directories(dir / "base");
    std::filesystem::copy_file(TQ_TEST_BIN_DIR "/TQUTIL.MSG", dir / "base" / "TQUTIL.MSG");
    // Message 6 is given three conversions where the call supplies one text. The error file shows
    // the number and the argument, "message 6: x.cfg", instead of the formatted text.
    tqtest::build_catalogue(tqtest::shipped_source_with("6 \"%s %s %n\"\n"),
                            (dir / "base" / "TQMSG.MSG").string());
    auto r = run(kProbe, {"--do=error-int", "/ERR=run.err"}, {{"TQLOAD", (dir / "base").string()}});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(file("run.err"), kProbe + "\nmessage 6: x.cfg\n");
}

}  // namespace
