// Classifying socket errors and printing them for the agents' error texts.
#include "platform/net/net_result.h"

#include <cerrno>
#include <cstring>

namespace tq::net {

NetResult net_failure(int error) {
    // These errno values mean the connection itself is gone, so callers can tell a lost peer from
    // a failed call. EINTR is kept apart as kInterrupted.
    switch (error) {
        case ECONNRESET:
        case EPIPE:
        case ETIMEDOUT:
        case ECONNABORTED:
        case EHOSTUNREACH:
        case ENETUNREACH:
            return {NetStatus::kDisconnected, error};
        case EINTR:
            return {NetStatus::kInterrupted, error};
        default:
            return {NetStatus::kError, error};
    }
}

std::string describe(std::string_view label, const NetResult &result) {
    std::string text(label);
    text += ": ";
    switch (result.status) {
        case NetStatus::kOk:
            text += "done";
            break;
        case NetStatus::kTimedOut:
            text += "timed out";
            break;
        case NetStatus::kDisconnected:
            // An error of 0 marks an orderly close, which has no errno text. Any other value
            // prints as strerror gives it.
            text += result.error != 0 ? std::strerror(result.error) : "connection closed by peer";
            break;
        case NetStatus::kInterrupted:
        case NetStatus::kError:
            // kInterrupted prints its errno text the same way kError does.
            text += std::strerror(result.error);
            break;
    }
    return text;
}

}  // namespace tq::net
