// Reading the selected portal: its title, its first text line, the highlighted text and the
// label of the current field. The operations of lists and forms read through these too.
#pragma once

#include <string>
#include <string_view>

#include "tqmaster/screen/portal_window.h"

namespace tq::screen::formity {

// The highlighted run of the current portal, completed past the right edge by scrolling
// (key Right) while a right arrow follows it: 0, or -1 after a typing failure. At most
// kPortalTextMax characters; a Right that scrolls nothing ends it.
short read_highlighted_text(std::string &text);

// The label of the current field: 1 read, 0 none (text untouched), -1 typing failure.
short read_current_field_label(std::string &label);

// The label that ends at `end` (inclusive) in the window: the label cells before it, from
// the nearest border, cut at the arrow-down marker, blanks trimmed.
std::string label_ending_at(const PortalWindow &window, std::int64_t end, bool beside_field);

// The contains-search on the selected portal's window: 1, 0, or -1.
short portal_contains(std::string_view text);

// The current portal's title as its window shows it (at most the title buffer).
std::string window_title(const PortalWindow &window);

}  // namespace tq::screen::formity
