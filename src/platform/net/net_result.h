// The outcome of one socket operation on the agent side and in the directory daemon:
// what happened, and the errno behind a failure, so callers can print "label: reason".
#pragma once

#include <string>
#include <string_view>

namespace tq::net {

enum class NetStatus {
    kOk,
    kTimedOut,      // nothing (or not enough) arrived in time; the stream stays in step
    kInterrupted,   // a signal interrupted the wait (EINTR) before anything was transferred
    kDisconnected,  // the peer closed or reset the connection, or it broke (EPIPE, ETIMEDOUT)
    kError,         // any other failure; `error` holds the errno
};

struct NetResult {
    NetStatus status = NetStatus::kOk;
    int error = 0;  // errno behind kError or kDisconnected (0 for an orderly close)

    bool ok() const { return status == NetStatus::kOk; }
};

inline NetResult net_ok() {
    return {};
}
// kDisconnected for the errno values that mean the connection is gone, else kError.
NetResult net_failure(int error);

// "label: reason" in the manner of perror, for the agents' error texts.
std::string describe(std::string_view label, const NetResult &result);

}  // namespace tq::net
