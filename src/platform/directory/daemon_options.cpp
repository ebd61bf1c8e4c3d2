// Parsing tqdird's options with getopt_long.
#include "platform/directory/daemon_options.h"

#include <getopt.h>

#include <charconv>
#include <string_view>

namespace tq::directory {
namespace {

// One day in seconds: 24 * 60 * 60 = 86400.
constexpr int kMaxExpireSeconds = 24 * 60 * 60;
constexpr int kMaxEntries = 1000000;

// The whole text must be a decimal int within [low, high]. "80" gives 80, while "80x", "", " 80"
// and "+80" are refused, as is "0" when low is 1. from_chars also refuses values beyond the range
// of int.
std::optional<int> parse_number(const char *text, int low, int high) {
    std::string_view digits(text);
    int value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<DaemonOptions> parse_daemon_options(int argc, char **argv, std::string &error) {
    // Each long option maps to the same code as its short form, so one switch handles both. The
    // all-null entry ends the table.
    static const option kLongOptions[] = {
        {"listen", required_argument, nullptr, 'l'}, {"port", required_argument, nullptr, 'p'},
        {"expire", required_argument, nullptr, 'e'}, {"no-broadcast", no_argument, nullptr, 'n'},
        {"max-entries", required_argument, nullptr, 'm'},
        {"help", no_argument, nullptr, 'h'},         {nullptr, 0, nullptr, 0}};
    DaemonOptions options;
    // Starts getopt's scan at argv[1] again, which matters if the parser runs more than once in a
    // process.
    optind = 1;
    opterr = 0;  // the messages below name the option in our own words
    for (;;) {
        // In "l:p:e:m:nh" a colon marks an option that takes a value. A result of -1 means no
        // options are left.
        int option_code = getopt_long(argc, argv, "l:p:e:m:nh", kLongOptions, nullptr);
        if (option_code == -1) break;
        switch (option_code) {
            case 'l': {
                auto address = net::parse_ipv4(optarg);
                if (!address) {
                    error = std::string("--listen needs an IPv4 address, not \"") + optarg + "\"";
                    return std::nullopt;
                }
                options.listen_address = *address;
                break;
            }
            case 'p': {
                auto port = parse_number(optarg, 1, 0xFFFF);
                if (!port) {
                    error = std::string("--port needs a number from 1 to 65535, not \"") + optarg +
                            "\"";
                    return std::nullopt;
                }
                // The range check above keeps this narrowing cast exact: 65535 fits, and 65536 was
                // already refused.
                options.port = static_cast<std::uint16_t>(*port);
                break;
            }
            case 'e': {
                auto seconds = parse_number(optarg, 1, kMaxExpireSeconds);
                if (!seconds) {
                    error = std::string("--expire needs whole seconds from 1 to ") +
                            std::to_string(kMaxExpireSeconds) + ", not \"" + optarg + "\"";
                    return std::nullopt;
                }
                options.expire_seconds = *seconds;
                break;
            }
            case 'm': {
                auto entries = parse_number(optarg, 1, kMaxEntries);
                if (!entries) {
                    error = std::string("--max-entries needs a number from 1 to ") +
                            std::to_string(kMaxEntries) + ", not \"" + optarg + "\"";
                    return std::nullopt;
                }
                // parse_number already limited the value to 1..1000000, so the conversion to
                // size_t cannot go negative.
                options.max_entries = static_cast<std::size_t>(*entries);
                break;
            }
            case 'n':
                options.hear_broadcasts = false;
                break;
            case 'h':
                // Parsing goes on after --help, so a later bad option still fails and every other
                // option is still checked.
                options.show_help = true;
                break;
            // getopt_long returns '?' both for an unknown option and for one missing its value.
            // argv[optind - 1] is taken as the offending argument, and the bounds check keeps that
            // index inside argv.
            default:
                error = std::string("unknown option or missing value: ") +
                        (optind > 0 && optind <= argc ? argv[optind - 1] : "?");
                return std::nullopt;
        }
    }
    // GNU getopt_long moves operands behind the options, so anything left from optind on is a word
    // that is not an option. The first such word is reported.
    if (optind < argc) {
        error = std::string("unexpected argument: ") + argv[optind];
        return std::nullopt;
    }
    return options;
}

std::string daemon_usage(const char *program) {
    // The defaults here are written out by hand: port 1106 is DaemonOptions' 0x0452, and 60 is its
    // expire_seconds. A changed default has to be repeated in this text.
    return std::string("Usage: ") + program +
           " [--listen ADDRESS] [--port PORT] [--expire SECONDS] [--max-entries N]\n"
           "       [--no-broadcast]\n"
           "Keeps the directory of SAP advertisements and answers directory look-ups.\n"
           "  --listen ADDRESS  IPv4 address to take advertisements and requests on"
           " (default 127.0.0.1)\n"
           "  --port PORT       UDP port for both (default 1106, the SAP port)\n"
           "  --expire SECONDS  advertising period: an entry not heard for three periods is\n"
           "                    dropped (default 60)\n"
           "  --max-entries N   table size: advertisements of new names beyond it are\n"
           "                    refused, with one log line, until entries leave (default 10000)\n"

           "  --no-broadcast    hear advertisements sent to ADDRESS only, not those broadcast\n"
           "                    to 127.255.255.255 and 255.255.255.255\n"
           "  --help            show this text\n"
           "A name belongs to the address it is first heard from until it expires or that\n"
           "address withdraws it: the same name from another address is refused (and logged).\n"
           "A withdrawal counts only when it comes from the address it names.\n"
           "Clients find the daemon through TQ_DIRECTORY=ADDRESS[:PORT].\n";
}

}  // namespace tq::directory
