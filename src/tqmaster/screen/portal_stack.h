// The portal stack kept after every screen by the text-UI hook, and the view of the current
// screen image the recognition reads.
#pragma once

#include <optional>

#include "tqmaster/screen/portal_frames.h"

namespace tq::screen::formity {

// The current image read with the loaded tables and roles; none before the tables are
// loaded (the hook has not run yet). The view refers to the master state: use it at once.
std::optional<PortalScreen> portal_screen();

// The first visible portal on the screen (double corners first), if any.
std::optional<std::int64_t> first_visible_portal(const PortalScreen &screen);

// Copies a portal's rectangle into the window image and remembers it as the current one.
void show_portal(const PortalScreen &screen, std::int64_t corner);

// Clears the hook-ran flag before a screen request.
void forget_hook_run();

}  // namespace tq::screen::formity
