// A directory daemon for one test: tqdird as a child on the test's own loopback address,
// with one-second advertising periods, and the client calls of this process pointed at it.
// Tests that use it link the directory client and the transport objects.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/directory/directory_client.h"
#include "platform/directory/zvcal.h"
#include "platform/net/ipv4_address.h"
#include "support/child_process.h"

namespace tqtest {

class DirectoryDaemon {
public:
    explicit DirectoryDaemon(tq::net::Ipv4Address address,
                             std::vector<std::string> extra = {"--no-broadcast"})
        : address_free_(nobody_answers_at(address)), child_(arguments(address, std::move(extra))) {
        // Ready once it answers (found or not); before that the port refuses. When another
        // daemon held the address (a test sharing it), the answers would be that one's.
        ready_ = address_free_ &&
                 wait_until([] { return tq::directory::ask_directory({}).has_value(); });
    }

    bool ready() const { return ready_; }
    RunningChild &child() { return child_; }

    static std::string program() { return std::string(TQ_TEST_BIN_DIR) + "/tqdird"; }

private:
    // Points this process's client calls at `address`; true when nothing answers there yet.
    static bool nobody_answers_at(tq::net::Ipv4Address address) {
        ::setenv("TQ_DIRECTORY", tq::net::to_text(address).c_str(), 1);
        return !tq::directory::ask_directory({}).has_value();
    }

    static std::vector<std::string> arguments(tq::net::Ipv4Address address,
                                              std::vector<std::string> extra) {
        std::vector<std::string> argv = {program(), "--listen", tq::net::to_text(address),
                                         "--expire", "1"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    }

    bool address_free_;
    RunningChild child_;
    bool ready_ = false;
};

// How many advertised slaves the directory of this process lists under `pattern`.
inline int listed_slaves(const char *pattern) {
    std::uint16_t connection = 0;
    if (tq::directory::ZVGetDefaultConnectionID(&connection) != 0) return 0;
    int count = 0;
    std::int32_t object = -1;
    char name[48];
    std::uint16_t type;
    std::uint8_t properties, flags, security;
    while (tq::directory::ZVScanObject(connection, pattern, tq::directory::kSlaveObjectType,
                                       &object, name, &type, &properties, &flags, &security) == 0)
        ++count;
    return count;
}

}  // namespace tqtest
