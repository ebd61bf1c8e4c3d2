// Turning errno values into the SPX statuses documented in spx.h.
#pragma once

#include <cstdint>

namespace tq::net {

// Any errno as kStatusErrnoBase | errno (the connect path: never "connection gone").
std::uint32_t status_from_errno(int error);
// A failure while sending or receiving: connection-gone errno values as
// kStatusConnectionGone, everything else as status_from_errno.
std::uint32_t transfer_status_from_errno(int error);

}  // namespace tq::net
