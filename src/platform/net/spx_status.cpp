// The errno-to-status table of the master transport.
#include "platform/net/spx_status.h"

#include <cerrno>

#include "platform/net/net_result.h"
#include "platform/net/spx.h"

namespace tq::net {
namespace {

// Linux errno values stay far below this; anything at or above it would collide with
// the library's error numbers 1004-1149, so it is folded into one value outside them.
constexpr int kFirstReservedErrorNumber = 1004;
constexpr std::uint32_t kUnknownErrno = 0xFFFF;

}  // namespace

std::uint32_t status_from_errno(int error) {
    if (error <= 0 || error >= kFirstReservedErrorNumber) return kStatusErrnoBase | kUnknownErrno;
    return kStatusErrnoBase | static_cast<std::uint32_t>(error);
}

std::uint32_t transfer_status_from_errno(int error) {
    // The same errors that end an agent's connection are "connection gone" for the master.
    if (net_failure(error).status == NetStatus::kDisconnected) return kStatusConnectionGone;
    return status_from_errno(error);
}

}  // namespace tq::net
