// How the config-table module reports a failure: log the numbered message through the host,
// then take the module's failure step, which marks the config-error flag that the plain
// navigation forms look at before adding their own "not found" message.
#pragma once

#include <cstddef>

#include "text/message_arg.h"

namespace tq::config {

// Sets the config-error flag and hands the error number to the host. Returns -1 (when the
// host's error mode lets the program go on at all).
short config_fail(short error_number);

// Logs message `number` with `args`, then config_fail(error_number).
short config_report(int number, MessageArgs args, short error_number);

// A memory request of the module failed; set-up reports it as message 8 with this size.
struct OutOfMemory {
    std::size_t requested;
};

}  // namespace tq::config
