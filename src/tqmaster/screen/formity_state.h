// What the library keeps between screens about the text-UI portals of the current slave:
// the stack of portals of the screen shown, the current portal and the loaded tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tqmaster/screen/formity_tables.h"

namespace tq::screen::formity {

struct PortalEntry {
    std::int64_t corner = 0;    // cell offset of the top-left corner
    bool been_current = false;  // was the current portal once
    bool opened_now = false;    // pushed by the latest stack update
    std::string title;          // at most 79 characters
};

// One portal stack: the slave screen it belongs to holds it while another screen is shown.
struct PortalStack {
    std::vector<PortalEntry> entries;  // at most kMaxPortals, newest last
    std::int64_t current = -1;         // corner of the current portal, -1 for none
    int title_cursor = -1;             // next entry GetAWindowTitle reports
};

inline constexpr std::size_t kMaxPortals = 20;

struct FormityState {
    PortalStack stack;  // of the screen shown now; the console screen records keep the others
    std::int64_t rect_x = 0, rect_y = 0, rect_width = 0, rect_height = 0;  // current portal
    std::array<char, 336> title_buffer{};
    bool hook_ran = false;  // cleared before every screen request
    const MachineTables *tables = nullptr;
    AttributeRoles roles;
    int loaded_slave_type = -1;
    // How list searches move: bit 1 steps with Down instead of typing the item, bit 2
    // starts where the highlight stands instead of at the first item.
    unsigned list_mode = 0;
    std::string loaded_machine_type;
};

}  // namespace tq::screen::formity
