// What the communications process shows on the local terminal's first line: while no master
// is connected, "name [network/node]" right-aligned; once one connects, the first row of the
// screen image again. The cursor is saved and restored around either.
#pragma once

#include <string>
#include <string_view>

#include "ttyagent/vt100/screen_block.h"

namespace tq::ttyagent {

// "%s [%s/%s]" of the name and the address digits. Control characters show as "?": the
// name may have come from the network (request 21) and must not drive the local terminal.
std::string status_text(std::string_view sap_name, std::string_view network_digits,
                        std::string_view node_digits);

// The bytes that put `text` right-aligned on row 1 of the local terminal.
std::string status_line(std::string_view text);

// The bytes that rewrite row 1 of the local terminal from row 0 of the image; line-drawing
// codes below 0x20 and 0x7F show as blanks.
std::string first_row_line(const ScreenBlock &screen);

// Stores `text` in the segment's status field (cut, NUL-terminated).
void store_status_text(SharedSegment &segment, std::string_view text);

}  // namespace tq::ttyagent
