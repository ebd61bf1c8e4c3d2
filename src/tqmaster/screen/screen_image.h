// The screen image's buffers: sizing them for a reception and the views the stream decoder
// writes into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "tqmaster/screen/screen_header.h"

namespace tq::screen {

// Gives the four buffers (screen and window text and attributes) the size of the geometry,
// zero-filled, when the image size or the attribute width changed; otherwise keeps them.
// False when memory runs out (the image is then empty).
bool size_image(const ImageGeometry &geometry);

// The cells a stream fills: every screen cell, without the text's final NUL.
std::span<std::uint8_t> text_cells();
std::span<std::uint8_t> attribute_cells();

// Ends the screen text as one string: every NUL cell becomes a space, the final byte NUL.
void terminate_text();

}  // namespace tq::screen
