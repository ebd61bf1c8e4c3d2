// Scanning the directory of advertised services for the slaves the operator asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tq::slavescan {

inline constexpr std::size_t kFoundLimit = 500;

struct FoundSlave {
    std::string name;        // the advertised name (at most 47 characters)
    std::string identifier;  // "network/node", 21 characters
    std::uint16_t type = 0;  // in the directory library's byte order
};

// Scans for objects matching `pattern` of `library_type` (the directory library's order).
// Lines the scan prints (set members, the limit warning) go to `print`.
std::vector<FoundSlave> scan_directory(const std::string &pattern, std::uint16_t library_type,
                                       const std::function<void(std::string_view)> &print);

}  // namespace tq::slavescan
