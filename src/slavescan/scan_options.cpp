// Parsing the slave scan utility's command line.
#include "slavescan/scan_options.h"

#include <cstdlib>
#include <string_view>

namespace tq::slavescan {
namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool is_option(const char *argument) { return argument[0] == '/'; }

// A number as written: decimal, octal with a leading 0, hexadecimal with 0x. Text that is no
// number reads as 0, as the classic conversion did.
long number(const std::string &text) { return std::strtol(text.c_str(), nullptr, 0); }

}  // namespace

std::string program_name(const char *path) {
    std::string_view text = path ? path : "";
    std::size_t cut = text.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? text : text.substr(cut + 1));
}

ScanOptions parse_scan_options(int argc, const char *const *argv) {
    ScanOptions options;
    if (argc - 1 > kMaxArguments) {
        options.action = ScanOptions::Action::kTooManyArguments;
        return options;
    }
    for (int i = 1; i < argc; ++i) {
        const char *argument = argv[i];
        if (!is_option(argument)) {
            // By position on the command line: name, file, type, lock count.
            switch (i) {
                case 1: options.pattern = upper(argument); break;
                case 2: options.node_path = argument; break;
                case 3: options.type = static_cast<std::uint16_t>(number(argument)); break;
                case 4: options.lock_count = static_cast<int>(number(argument)); break;
                default: break;
            }
            continue;
        }
        const std::string letters = upper(std::string_view(argument).substr(0, 2));
        const char *rest = argument[1] != '\0' ? argument + 2 : argument + 1;
        bool has_attached = *rest != '\0';
        if (*rest == '=' || *rest == '-') ++rest;
        // The value of an option that takes one: in this argument, or the next one.
        auto value = [&](bool next_may_be_option) -> std::optional<std::string> {
            if (has_attached) return std::string(rest);
            if (i + 1 < argc && (next_may_be_option || !is_option(argv[i + 1])))
                return std::string(argv[++i]);
            return std::nullopt;
        };
        if (letters == "/?") {
            options.action = ScanOptions::Action::kHelp;
            return options;
        } else if (letters == "/S") {
            if (auto v = value(true)) options.pattern = upper(*v);
        } else if (letters == "/P") {
            if (auto v = value(true)) options.node_path = *v;
        } else if (letters == "/T") {
            if (auto v = value(true)) options.type = static_cast<std::uint16_t>(number(*v));
        } else if (letters == "/L") {
            auto v = value(false);
            options.lock_count = v ? static_cast<int>(number(*v)) : 1;
        } else if (letters == "/F") {
            options.force = true;
        } else if (letters == "/U") {
            options.unlock = true;
        } else if (letters == "/W") {
            // The seconds follow the letters directly; never taken from the next argument.
            options.wait_seconds = has_attached ? static_cast<int>(number(rest)) : kDefaultWaitSeconds;
        } else {
            options.action = ScanOptions::Action::kInvalidOption;
            return options;
        }
    }
    return options;
}

}  // namespace tq::slavescan
