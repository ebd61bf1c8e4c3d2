// w32main's main(): the command line from W32_CMDLINE or from the arguments, the show
// command, the instance handle, WinMain's result as the exit status, and the failure to
// connect to the desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
// The same test program whose WinMain writes a report to the file named first on its command line.
const fs::path kProgram = fs::path(TQ_TEST_BIN_DIR) / "w32_kernel_winmain";

TEST(WinMain, StartFromShellOrFromWinExec) {
    tqtest::TempDir dir;
    const std::string report = (dir / "report").string();
    struct Case {
        const char *what;
        std::vector<std::string> arguments;
        std::optional<std::string> cmdline;
        std::optional<std::string> showcmd;
        std::string expected;
    };
    // Without W32_CMDLINE the arguments are joined by single blanks, so "b c" gives no quotes;
    // with it the arguments are ignored and its blanks are kept; W32_SHOWCMD sets the show
    // command, and an unusable value falls back to 1.
    const Case cases[] = {
        {"arguments joined by blanks",
         {report, "a", "b c"},
         std::nullopt,
         std::nullopt,
         "cmdline=" + report + " a b c\nshowcmd=1\n"},
        {"command line and show command passed by WinExec",
         {"ignored"},
         report + " from  env",
         "3",
         "cmdline=" + report + " from  env\nshowcmd=3\n"},
        {"unusable show command",
         {report},
         std::nullopt,
         "maximised",
         "cmdline=" + report + "\nshowcmd=1\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> argv{kProgram.string()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        tqtest::ChildOptions options;
        // A nullopt entry leaves the variable unset in the child, as the expected
        // "desktop=(unset)" shows.
        options.environment["W32_CMDLINE"] = c.cmdline;
        options.environment["W32_SHOWCMD"] = c.showcmd;
        options.environment["W32_TEST_CONNECT"] = std::nullopt;
        options.environment["W32_DESKTOP"] = std::nullopt;
        const auto result = tqtest::run_child(argv, options);
        // Exit status 7 is WinMain's return value.
        EXPECT_EQ(result.exit_status, 7) << c.what << ": " << result.err;
        EXPECT_EQ(tqtest::read_file(report),
                  c.expected + "desktop=(unset)\nprevious=null\ninstance=exe\n")
            << c.what;
        // Removed so that the next case cannot pass by reading this case's report.
        fs::remove(report);
    }
}

// The failing desktop connection makes the process exit with status 1, and the missing report
// shows WinMain never ran.
TEST(WinMain, NoDesktopEndsTheProgramBeforeWinMain) {
    tqtest::TempDir dir;
    const std::string report = (dir / "report").string();
    tqtest::ChildOptions options;
    options.environment["W32_TEST_CONNECT"] = "fail";
    options.environment["W32_DESKTOP"] = std::nullopt;
    options.environment["W32_CMDLINE"] = std::nullopt;
    const auto result = tqtest::run_child({kProgram.string(), report}, options);
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_FALSE(fs::exists(report));
}

}  // namespace
