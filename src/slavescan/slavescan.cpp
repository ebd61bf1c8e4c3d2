// slavescan: lists the slaves that advertise themselves, locks some of them into the node
// file for a later test run, or unlocks the slaves a node file names and deletes it. The
// master library starts without parsing options and ends the program.
#include <cstdio>
#include <cstdlib>

#include "slavescan/help_text.h"
#include "slavescan/node_file_lines.h"
#include "slavescan/operator_modes.h"
#include "slavescan/scan_options.h"
#include "tqmaster.h"

namespace {

using tq::slavescan::ScanOptions;

int help_and_quit(const std::string &program) {
    tq::slavescan::print_help(program, tq::slavescan::read_terminal_key);
    return tqMasterQuit(1);
}

int run(int argc, char **argv) {
    if (LowMasterInit(argc, argv, nullptr, 0, nullptr, 0) != 0) return 1;
    std::printf("slavescan 3.0 - lists, locks and unlocks advertising slaves\n");
    std::fflush(stdout);
    const std::string program = tq::slavescan::program_name(argc > 0 ? argv[0] : "");
    ScanOptions options = tq::slavescan::parse_scan_options(argc, argv);
    switch (options.action) {
        case ScanOptions::Action::kRun:
            break;
        case ScanOptions::Action::kHelp:
            return help_and_quit(program);
        case ScanOptions::Action::kTooManyArguments:
            std::printf("\n%s: Too many arguments on command line\n", program.c_str());
            return help_and_quit(program);
        case ScanOptions::Action::kInvalidOption:
            std::printf("\n%s: Invalid Option specified\n", program.c_str());
            return help_and_quit(program);
    }
    const std::string node_path =
        tq::slavescan::node_file_path(options.node_path, std::getenv("TQWORK"));
    int status = 0;
    if (options.unlock) {
        status = tq::slavescan::unlock_slaves(node_path);
    } else if (options.lock_count > 0) {
        status = tq::slavescan::lock_slaves(options, node_path);
    } else {
        status = tq::slavescan::list_slaves(options);
    }
    return tqMasterQuit(status == 0 ? 0 : 1);
}

}  // namespace

int main(int argc, char **argv) { return run(argc, argv); }
