// The console screens the library knows of: one record per slave and screen, each keeping
// that screen's portal stack while another screen is shown, and which record is current.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tqmaster/screen/formity_state.h"

namespace tq {

// Slave field of a record whose slave left the directory: no look-up ever finds it again.
inline constexpr int kNoSlave = -1;

struct ConsoleScreenRecord {
    int slave = kNoSlave;
    std::optional<std::string> screen_name;  // none: any screen (at most 79 characters)
    std::optional<std::string> module_name;  // none: any module (at most 20 characters)
    int engine = 0;                          // 0: any engine
    // The screen's portals while it is not shown; the count saved is its size.
    screen::formity::PortalStack portals;
};

struct ConsoleScreenState {
    std::vector<ConsoleScreenRecord> records;  // indexes stay stable until all are freed
    int current = -1;  // the record whose portals the library holds now; -1 for none
};

}  // namespace tq
