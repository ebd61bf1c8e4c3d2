// Disconnecting the test process from a desktop before that desktop is shut down. A desktop
// ends by killing the processes of its clients, and a test that called the window functions
// is one of them; it must be gone from the desktop's client list before the desktop stops.
#pragma once

#include <string>

namespace w32test {

// Ends every connection this process holds to the desktop at `socket_path`, and returns once
// the desktop has seen them end (bounded). Afterwards the window functions of this process
// fail: it is meant for tear-down.
void leave_desktop(const std::string& socket_path);

}  // namespace w32test
