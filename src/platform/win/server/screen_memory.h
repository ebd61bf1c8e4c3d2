// Shared pixel memory: a memfd of XRGB pixels mapped into the server, handed to clients as a
// descriptor so that they map the same pixels. Window surfaces and the composite screen are
// each one of these.
#pragma once

#include "platform/win/common/pixel_view.h"
#include "platform/win/proto/socket_io.h"

#include <cstddef>

namespace w32::server {

class SharedPixels {
  public:
    // width x height pixels, zero; invalid() when the memory cannot be had.
    SharedPixels(int width, int height, const char* name);
    ~SharedPixels();
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;

    bool valid() const { return pixels_ != nullptr; }
    PixelView view() const { return {pixels_, width_, height_, width_}; }
    int width() const { return width_; }
    int height() const { return height_; }
    // A new descriptor of the memory for a client; invalid on failure.
    wire::UniqueFd share() const;

  private:
    wire::UniqueFd memory_;
    Pixel* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace w32::server
