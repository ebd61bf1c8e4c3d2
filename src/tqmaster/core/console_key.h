// Waiting for one key press on the master's console.
#pragma once

namespace tq {

// Reads one key from the controlling terminal without echo. Without a terminal (unattended
// runs) it returns at once.
void wait_for_console_key();

}  // namespace tq
