// Asking tqdird one question: where it is (TQ_DIRECTORY, "address" or "address:port",
// default 127.0.0.1 on the SAP port), and one request/reply exchange with a bounded wait.
#pragma once

#include <chrono>
#include <optional>

#include "platform/directory/directory_protocol.h"
#include "platform/net/ipv4_address.h"

namespace tq::directory {

struct DirectoryEndpoint {
    net::Ipv4Address address = net::kLoopbackAddress;
    std::uint16_t port = kDirectoryPort;
};

// nullopt when TQ_DIRECTORY is set but not an address (with an optional port).
std::optional<DirectoryEndpoint> directory_endpoint();

inline constexpr std::chrono::milliseconds kReplyWait{300};
inline constexpr int kAttempts = 2;

// The daemon's reply, or nullopt when it could not be asked or did not answer in time
// (kAttempts tries of kReplyWait each; a refused port ends at once).
std::optional<DirectoryReply> ask_directory(DirectoryRequest request);

}  // namespace tq::directory
