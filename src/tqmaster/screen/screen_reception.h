// Receiving a screen from the current slave into the screen image.
#pragma once

namespace tq::screen {

// Processes the screen reply whose header packet is in the receive buffer: the header, the
// stream that follows it, the image and the screen hook. Used by tqGetScreen and by typing
// replies that carry screens. 0, or -1 (after a message where one applies).
short receive_screen_from_header();

}  // namespace tq::screen
