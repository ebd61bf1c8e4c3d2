// memfd-backed pixels.
#include "platform/win/server/screen_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace w32::server {

SharedPixels::SharedPixels(int width, int height, const char* name) {
    // With a non-positive side, pixels_ stays null and the object reports invalid.
    if (width <= 0 || height <= 0) return;
    bytes_ = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(Pixel);
    memory_.reset(::memfd_create(name, MFD_CLOEXEC));
    // ftruncate grows the memfd; the new bytes read as zero, which is where the zero pixels come
    // from.
    if (!memory_ || ::ftruncate(memory_.get(), static_cast<off_t>(bytes_)) != 0) return;
    void* p = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, memory_.get(), 0);
    if (p == MAP_FAILED) return;
    pixels_ = static_cast<Pixel*>(p);
    // The sides are set only after the mapping succeeds, so an invalid object reports 0 x 0 and
    // gives an empty view.
    width_ = width;
    height_ = height;
}

SharedPixels::~SharedPixels() {
    if (pixels_) ::munmap(pixels_, bytes_);
}

wire::UniqueFd SharedPixels::share() const {
    if (!memory_) return wire::UniqueFd();
    // The duplicate is the caller's own descriptor; the server's descriptor stays open for later
    // shares.
    return wire::UniqueFd(::fcntl(memory_.get(), F_DUPFD_CLOEXEC, 0));
}

}  // namespace w32::server
