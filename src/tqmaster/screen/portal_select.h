// Portal selection by title: every function that takes a portal title selects it first.
#pragma once

namespace tq::screen::formity {

// Waits for the text UI, then makes the portal with the title current (null or empty: the
// current one stays) and copies it into the window image. 0, or -1 after the failure.
short select_portal(const char *title);

}  // namespace tq::screen::formity
