// PNG files of XRGB pixels through libpng: 8-bit RGB, no time stamp or other chunk that
// would make two files of the same pixels differ.
#pragma once

#include "platform/win/common/pixel_view.h"

#include <string>
#include <vector>

namespace w32 {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;  // width * height, rows top-down
    PixelView view() { return {pixels.data(), width, height, width}; }
};

// Writes `pixels`; false with a reason in `error` when the file cannot be written.
bool write_png(const std::string& path, const PixelView& pixels, std::string& error);
// Reads any PNG libpng understands as opaque RGB; false with a reason when it cannot.
bool read_png(const std::string& path, Image& out, std::string& error);

}  // namespace w32
