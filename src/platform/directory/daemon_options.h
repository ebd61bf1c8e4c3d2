// tqdird's command line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/directory/directory_store.h"
#include "platform/net/ipv4_address.h"

namespace tq::directory {

struct DaemonOptions {
    net::Ipv4Address listen_address = net::kLoopbackAddress;
    std::uint16_t port = 0x0452;
    int expire_seconds = 60;  // entries go after three periods without an advertisement
    std::size_t max_entries = DirectoryStore::kDefaultCapacity;  // new names beyond this are refused (and logged)
    bool hear_broadcasts = true;
    bool show_help = false;
};

// nullopt after printing the problem to `error`; help is a result, not an error.
std::optional<DaemonOptions> parse_daemon_options(int argc, char **argv, std::string &error);
std::string daemon_usage(const char *program);

}  // namespace tq::directory
