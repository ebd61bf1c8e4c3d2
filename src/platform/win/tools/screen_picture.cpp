// Composes the screen on the desktop, maps the composite and writes the chosen part.
#include "platform/win/tools/screen_picture.h"

#include "platform/win/common/png_file.h"

#include <sys/mman.h>

#include <chrono>

namespace w32::ctl {

namespace {

// Each call to the desktop below waits at most this long for its answer.
constexpr std::chrono::seconds kLimit{10};

// Starting at MAP_FAILED lets the destructor skip munmap on every return taken before a successful
// mmap. The view written by write_png stays mapped until the function returns.
struct Mapping {
    void* address = MAP_FAILED;
    std::size_t bytes = 0;
    ~Mapping() {
        if (address != MAP_FAILED) ::munmap(address, bytes);
    }
};

}  // namespace

PictureResult write_screen_png(ControlLink& link, const std::string& path, std::optional<uint32_t> window,
                               std::string& message) {
    // This 2^20 by 2^20 square from the origin is larger than the screen's bounds. Without a
    // window, its intersection with the screen is therefore the whole screen.
    Rect area{0, 0, 1 << 20, 1 << 20};
    if (window) {
        // An empty result means the link itself failed. A reply with a non-Ok status means the
        // desktop answered but has no such window.
        auto info = link.call(wire::Op::WindowInfo, [&](wire::Writer& w) { w.u32(*window); }, kLimit, message);
        if (!info) return PictureResult::Unreachable;
        if (info->status != wire::Status::Ok) {
            message = "no window " + std::to_string(*window) + " on this desktop";
            return PictureResult::Failed;
        }
        // Two strings and six u32 fields come before the window's rectangle in the reply. They are
        // read only to step past them.
        auto r = info->reader();
        r.str();
        r.str();
        for (int i = 0; i < 6; ++i) r.u32();
        // A braced initializer evaluates its elements left to right, so the four i32 values are
        // taken in wire order.
        area = {r.i32(), r.i32(), r.i32(), r.i32()};
        // ok() is checked once, after all the reads of the reply.
        if (!r.ok()) {
            message = "the desktop sent a malformed answer";
            return PictureResult::Unreachable;
        }
    }
    auto composed = link.call(
        wire::Op::ScreenCompose,
        [](wire::Writer& w) { w.i32(0).i32(0).i32(1 << 20).i32(1 << 20).u32(1); }, kLimit, message);
    if (!composed) return PictureResult::Unreachable;
    auto r = composed->reader();
    int32_t width = r.i32(), height = r.i32();
    // Every condition the mapping size and descriptor depend on is checked before mmap is tried.
    if (composed->status != wire::Status::Ok || !r.ok() || composed->fds.empty() || width <= 0 || height <= 0) {
        message = "the desktop gave no picture of its screen";
        return PictureResult::Failed;
    }
    Mapping map;
    // The product is taken in size_t, not int. For example, 1920 × 1080 gives 2,073,600 pixels,
    // and that count is then multiplied by sizeof(Pixel).
    map.bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(Pixel);
    map.address = ::mmap(nullptr, map.bytes, PROT_READ, MAP_SHARED, composed->fds[0].get(), 0);
    if (map.address == MAP_FAILED) {
        message = "cannot map the desktop's screen";
        return PictureResult::Failed;
    }
    // The stride equals the width, so the screen's rows lie back to back.
    PixelView screen{static_cast<Pixel*>(map.address), width, height, width};
    Rect part = intersect(area, screen.bounds());
    if (part.empty()) {
        message = "the window lies outside the screen";
        return PictureResult::Failed;
    }
    // The sub-view keeps the full screen width as its stride. On a 1920-wide screen with part.top
    // 50 and part.left 100, it starts at pixel 50 × 1920 + 100.
    PixelView view{screen.row(part.top) + part.left, part.width(), part.height(), width};
    if (!write_png(path, view, message)) return PictureResult::Failed;
    return PictureResult::Written;
}

}  // namespace w32::ctl
