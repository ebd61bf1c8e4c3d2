// tqsnap: look into a snap file without writing a program.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tqsnap/snap_commands.h"

namespace {

constexpr const char *kHelp =
    "Usage: tqsnap [--list] FILE\n"
    "       tqsnap --show N [--actual] FILE\n"
    "       tqsnap --diff N [--attributes] FILE\n"
    "       tqsnap --accept N FILE\n"
    "\n"
    "Looks into a snap file of stored screens and windows.\n"
    "  -l, --list          list the screen numbers in use with their position, size,\n"
    "                      block length and whether the last comparison differed\n"
    "  -s, --show N        print the reference screen N\n"
    "  -a, --actual        with --show: print the screen N was last compared with\n"
    "  -d, --diff N        print the reference and the last compared screen of N side by\n"
    "                      side, differing cells marked\n"
    "  -A, --attributes    with --diff: compare the attributes too\n"
    "      --accept N      make the last compared screen of N its reference (a '?' of\n"
    "                      the old reference is not kept)\n"
    "  -h, --help          this text\n"
    "\n"
    "Exit status: 0 done (with --diff: the screens are the same), 1 the screens differ,\n"
    "2 a problem with the file or the arguments.\n";

// The number must fill the whole argument and lie in 0..32767. "12x" stops strtol at 'x', and an
// empty argument leaves no digits, so both are refused. An overflow saturates far above 32767 and
// is refused too.
bool parse_number(const char *text, int &number) {
    char *end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < 0 || value > 32767) return false;
    number = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    using namespace tq::snaptool;
    // With no command option given, the command is a listing.
    enum class Command { kList, kShow, kDiff, kAccept } command = Command::kList;
    // Each command option adds one here, so two commands, or the same one given twice, show the
    // help and exit with 2.
    int commands = 0;
    int number = -1;
    bool actual = false, attributes = false;
    // The value 256 lies outside every char, so --accept has no short letter and cannot clash with
    // one.
    enum { kAcceptOption = 256 };
    const option options[] = {
        {"list", no_argument, nullptr, 'l'},
        {"show", required_argument, nullptr, 's'},
        {"actual", no_argument, nullptr, 'a'},
        {"diff", required_argument, nullptr, 'd'},
        {"attributes", no_argument, nullptr, 'A'},
        {"accept", required_argument, nullptr, kAcceptOption},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0},
    };
    for (int c; (c = getopt_long(argc, argv, "ls:ad:Ah", options, nullptr)) != -1;) {
        switch (c) {
            case 'l':
                command = Command::kList;
                ++commands;
                break;
            case 's':
                command = Command::kShow;
                ++commands;
                break;
            case 'd':
                command = Command::kDiff;
                ++commands;
                break;
            case kAcceptOption:
                command = Command::kAccept;
                ++commands;
                break;
            case 'a':
                actual = true;
                break;
            case 'A':
                attributes = true;
                break;
            case 'h':
                std::fputs(kHelp, stdout);
                return kExitSame;
            // An unknown option, or a command option without its number, comes back as '?' and
            // ends here.
            default:
                std::fputs(kHelp, stderr);
                return kExitTrouble;
        }
        // The number is checked after the switch, for only the three options that carry one. The
        // last valid number given wins.
        if ((c == 's' || c == 'd' || c == kAcceptOption) && !parse_number(optarg, number)) {
            std::fprintf(stderr, "tqsnap: %s is not a screen number\n", optarg);
            return kExitTrouble;
        }
    }
    // Exactly one argument must remain after the options: the file. --actual without --show, or
    // --attributes without --diff, is accepted and has no effect.
    if (commands > 1 || optind + 1 != argc) {
        std::fputs(kHelp, stderr);
        return kExitTrouble;
    }
    const std::string file = argv[optind];
    switch (command) {
        case Command::kList:
            return list_screens(file, stdout, stderr);
        case Command::kShow:
            return show_screen(file, number, actual, stdout, stderr);
        case Command::kDiff:
            return diff_screen(file, number, attributes, stdout, stderr);
        case Command::kAccept:
            return accept_screen(file, number, stdout, stderr);
    }
    // Only a command outside the four enumerators could reach this line.
    return kExitTrouble;
}
