// The communications process: the slave side of the session protocol. It serves one master
// at a time on port 36897 (0x9021) of the agent's address, answers from the screen block,
// types the master's keys into the pseudo-terminal, and while no master is connected and the
// slave is unlocked, keeps a SAP sender running.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/net/ipv4_address.h"
#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/serve/sap_sender.h"

namespace tq::ttyagent {

struct CommsSettings {
    net::Ipv4Address address;
    std::string network_digits;  // 8 hex digits
    std::string node_digits;     // 12 hex digits
    std::string sap_name;
    std::string password;  // empty: none
    // Without a password, masters from any host are served; otherwise only loopback ones.
    bool trusted_network = false;
    int pty_master = -1;
    SharedSegment *segment = nullptr;  // attached (inherited from the start-up process)
    SapSettings sap;
    // While locked, no master for this long unlocks the slave; a connected master that sends
    // nothing for this long is let go. Unset: neither.
    std::optional<std::chrono::milliseconds> lease;
};

// Exit statuses of the communications process.
namespace comms_exit {
inline constexpr int kDone = 0;
inline constexpr int kBind = 2;
inline constexpr int kListen = 4;
inline constexpr int kAccept = 5;
inline constexpr int kReceive = 6;
inline constexpr int kSend = 7;
}  // namespace comms_exit

// Runs in the forked process until SIGTERM or SIGINT; returns its exit status.
int run_communications(const CommsSettings &settings);

}  // namespace tq::ttyagent
