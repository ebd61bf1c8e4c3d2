// The failure of a screen operation that shows the slave's screen in the error log.
#pragma once

#include "text/message_arg.h"

namespace tq::screen {

// Logs message `number` with its arguments at the level that adds the screen to the error
// log, then fails with `error_number` (MyMasterQuit).
short fail_showing_screen(int number, short error_number, MessageArgs args = {});

}  // namespace tq::screen
