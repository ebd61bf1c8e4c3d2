// The slave scan utility's command line: options by their first two characters, values
// after "=", "-", directly or in the next argument, and bare arguments by their position.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tq::slavescan {

inline constexpr int kMaxArguments = 6;
inline constexpr std::uint16_t kDefaultType = 0x0222;  // the service type, normal order
inline constexpr std::uint16_t kWildcardType = 0xFFFF;
inline constexpr int kDefaultWaitSeconds = 60;
inline constexpr const char *kDefaultPattern = "*";
inline constexpr const char *kDefaultNodeFile = "NODE.CFG";

struct ScanOptions {
    enum class Action { kRun, kHelp, kInvalidOption, kTooManyArguments };
    Action action = Action::kRun;

    std::string pattern = kDefaultPattern;  // upper case
    std::optional<std::string> node_path;   // as given: a path keeps its letter case
    std::uint16_t type = kDefaultType;      // normal order
    int lock_count = 0;                     // 0: list only
    bool unlock = false;
    bool force = false;
    std::optional<int> wait_seconds;        // set by "/W"
};

// Reads argv[1..argc-1].
ScanOptions parse_scan_options(int argc, const char *const *argv);

// The text after the last "\" or "/" of the program path.
std::string program_name(const char *path);

}  // namespace tq::slavescan
