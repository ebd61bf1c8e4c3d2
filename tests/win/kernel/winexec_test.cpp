// WinExec: the started program sees its command line, show command and desktop; programs
// are found on PATH; failures give the Win32 codes; no zombie is ever left behind.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "kernel/command_line.h"
#include "support/scoped_environment.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
// The test program, built into the test binary directory, writes a report of what its WinMain
// received.
const fs::path kProgram = fs::path(TQ_TEST_BIN_DIR) / "w32_kernel_winmain";

// True when this process has no child at all, running or zombie.
bool has_no_children() {
    int status = 0;
    // waitpid gives 0 while a child runs and a pid for a zombie; only -1 with ECHILD means there
    // is no child of either kind.
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// What the test program's WinMain wrote, once it has written it.
std::string report_of(const fs::path &file) {
    // The program renames its report into place whole, so an existing file is complete; after 20
    // seconds the placeholder text makes the comparison fail visibly.
    if (!tqtest::wait_until([&] { return fs::exists(file); }, std::chrono::seconds(20)))
        return "(no report)";
    return tqtest::read_file(file.string());
}


// Leading blanks are skipped, the arguments keep their inner and trailing blanks and any quotes as
// written, and the words drop the quotes; a line of only blanks yields no result.
TEST(CommandLine, SplitsProgramAndArguments) {
    struct Case {
        const char *text;
        const char *program;
        const char *arguments;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"app", "app", "", {}},
        {"  app   a  b ", "app", "a  b ", {"a", "b"}},
        {"app\t/log x.log", "app", "/log x.log", {"/log", "x.log"}},
        {"\"/opt/my app/run\" \"a b\" c", "/opt/my app/run", "\"a b\" c", {"a b", "c"}},
    };
    for (const auto &c : cases) {
        const auto line = w32::kernel::parse_command_line(c.text);
        ASSERT_TRUE(line) << c.text;
        EXPECT_EQ(line->program, c.program) << c.text;
        EXPECT_EQ(line->arguments, c.arguments) << c.text;
        EXPECT_EQ(line->words, c.words) << c.text;
    }
    EXPECT_FALSE(w32::kernel::parse_command_line("   "));
}

TEST(WinExec, ProgramSeesCommandLineShowCommandAndDesktop) {
    tqtest::TempDir dir;
    tqtest::ScopedEnvironment desktop("W32_DESKTOP", (dir / "desktop.socket").string());
    const fs::path report = dir / "report";
    const std::string command = kProgram.string() + " " + report.string() + " hello   world";

    // WinExec returns 33 here on success; right after it returns, this process has no child left,
    // running or zombie.
    EXPECT_EQ(WinExec(command.c_str(), SW_SHOWMINIMIZED), 33u);
    EXPECT_TRUE(has_no_children());
    // The command line comes through without the program name and with its blanks intact,
    // SW_SHOWMINIMIZED arrives as 2, and W32_DESKTOP is inherited.
    EXPECT_EQ(report_of(report), "cmdline=" + report.string() + " hello   world\n" + "showcmd=2\n" +
                                     "desktop=" + (dir / "desktop.socket").string() + "\n" +
                                     "previous=null\ninstance=exe\n");
}

TEST(WinExec, ProgramFoundOnPath) {
    tqtest::TempDir dir;
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The first directory is never created, so the search must pass over it to find the program in
    // the binary directory.
    tqtest::ScopedEnvironment path(
        "PATH", (dir / "empty").string() + ":" + kProgram.parent_path().string() + ":" + old_path);
    const fs::path report = dir / "report";
    // The ".exe" a Win32 command line may carry is not part of the file name.
    const std::string command = "w32_kernel_winmain.exe " + report.string() + " x";

    EXPECT_EQ(WinExec(command.c_str(), SW_SHOWNORMAL), 33u);
    EXPECT_TRUE(has_no_children());
    const std::string text = report_of(report);
    EXPECT_NE(text.find("cmdline=" + report.string() + " x\n"), std::string::npos) << text;
    EXPECT_NE(text.find("showcmd=1\n"), std::string::npos) << text;
}

TEST(WinExec, FailuresGiveWin32Codes) {
    tqtest::TempDir dir;
    tqtest::write_file((dir / "not_a_program").string(), "neither a script nor a program\n");
    // Executable bits make the text file fail as a bad format rather than through permissions.
    chmod((dir / "not_a_program").c_str(), 0755);
    fs::create_directory(dir / "a_directory");
    struct Case {
        std::string command;
        UINT result;
    };
    // A name not on PATH, a missing file, or an empty command give ERROR_FILE_NOT_FOUND; a missing
    // directory gives ERROR_PATH_NOT_FOUND; a non-program file and a directory give
    // ERROR_BAD_FORMAT.
    const Case cases[] = {
        {"w32_no_such_program_on_the_path argument", ERROR_FILE_NOT_FOUND},
        {(dir / "missing").string(), ERROR_FILE_NOT_FOUND},
        {(dir / "no_directory" / "program").string() + " x", ERROR_PATH_NOT_FOUND},
        {(dir / "not_a_program").string(), ERROR_BAD_FORMAT},
        {(dir / "a_directory").string(), ERROR_BAD_FORMAT},
        {"", ERROR_FILE_NOT_FOUND},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WinExec(c.command.c_str(), SW_SHOWNORMAL), c.result) << c.command;
        // Failures must not leave a child behind either.
        EXPECT_TRUE(has_no_children()) << c.command;
    }
}

}  // namespace
