// PNG writing and reading with libpng's simplified interface.
#include "platform/win/common/png_file.h"

#include <png.h>

#include <cstring>

namespace w32 {

// Each XRGB pixel becomes three packed bytes, R then G then B, with rows top-down and the top byte
// dropped. A stride wider than the width is skipped, so the buffer holds exactly width × height ×
// 3 bytes.
bool write_png(const std::string& path, const PixelView& pixels, std::string& error) {
    if (!pixels.valid()) {
        error = "nothing to write";
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height) * 3);
    uint8_t* o = rgb.data();
    for (int y = 0; y < pixels.height; ++y)
        for (const Pixel* p = pixels.row(y); p != pixels.row(y) + pixels.width; ++p) {
            *o++ = static_cast<uint8_t>(*p >> 16);
            *o++ = static_cast<uint8_t>(*p >> 8);
            *o++ = static_cast<uint8_t>(*p);
        }
    // The simplified API needs a zeroed png_image with its version set before any call.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.width);
    image.height = static_cast<png_uint_32>(pixels.height);
    image.format = PNG_FORMAT_RGB;
    // The 0 after the path asks for no conversion to 8 bits, and the row stride of 0 tells libpng
    // the rows are packed as built above. On failure the image is freed and the path is prefixed
    // to libpng's message.
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

bool read_png(const std::string& path, Image& out, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = path + ": " + image.message;
        return false;
    }
    // The format is set between begin_read and finish_read so that libpng converts whatever the
    // file holds to 8-bit RGB. PNG_IMAGE_SIZE then sizes the buffer for that format.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    // `out` is written only after a successful read, so it is unchanged on any failure.
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    // Three bytes per pixel are repacked into 0x00RRGGBB, in the same top-down order.
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = (Pixel(rgb[3 * i]) << 16) | (Pixel(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    return true;
}

}  // namespace w32
