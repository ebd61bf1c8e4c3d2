// The GUI library's own config tables: the switching keyword of its command line, which its
// start-up options leave alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_state.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tqconfig.h"
#include "wyndrack.h"
#include "wyndrack/arguments.h"
#include "wyndrack/library_state.h"
#include "wyndrack/options.h"

namespace {

// Both spellings, /XCONFIG and /xconfig, are taken as switch keywords. read_start_options leaves
// config_file empty and still finds /l, and the switches then yield the files in command-line
// order: alpha, then beta.
TEST(GuiConfigTables, SwitchKeywordIsNoStartOption) {
    tqtest::TempDir dir;
    const std::string first = dir / "first.cfg", second = dir / "second.cfg";
    tqtest::write_file(first, "TEMPLATE Host name\nHost \"alpha\"\n");
    tqtest::write_file(second, "TEMPLATE Host name\nHost \"beta\"\n");
    const std::string line = "/l run.log /XCONFIG=" + first + " /xconfig=" + second;
    wr::Arguments& args = wr::library().args;
    wr::split_command_line(args, line.c_str());

    // The words start after the first entry of args.argv and stop at args.argc.
    std::vector<const char*> words(args.argv.begin() + 1, args.argv.begin() + args.argc);
    const wr::StartOptions options = wr::read_start_options(words);
    EXPECT_EQ(options.config_file, "");
    EXPECT_EQ(options.log_file, "run.log");

    const std::vector<std::string> expected{"alpha", "beta"};
    std::vector<std::string> names;
    // Each switch that returns 1 loads the next file; the zeroed buffer receives that file's first
    // Host name.
    while (tqTryToSwitchConfigFile() == 1) {
        char buffer[32] = {};
        if (grTryToGetFirstTableData("Host", "name", buffer)) names.emplace_back(buffer);
    }
    EXPECT_EQ(names, expected);
    // Releases the config state the switches loaded.
    tq::config::release_config_state();
}

}  // namespace
