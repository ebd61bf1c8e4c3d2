// Screen captures through GDI and reference images.
#include "screen_capture.h"

#include <filesystem>
#include <sstream>

namespace pixels_test {

namespace {

// 24-bit DIB rows store bytes in B, G, R order and are padded to a multiple of 4 bytes. For
// example, width 5 gives 15 bytes, padded to 16. Rows run bottom-up, so image row y is read from
// DIB row height-1-y.
w32::Image from_dib(const std::vector<uint8_t>& dib, int width, int height) {
    w32::Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    size_t stride = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = dib.data() + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<size_t>(y * width + x)] =
                (w32::Pixel(row[3 * x + 2]) << 16) | (w32::Pixel(row[3 * x + 1]) << 8) | row[3 * x];
    }
    return image;
}

// The source is blitted into a compatible bitmap held in a memory DC. That bitmap is then
// converted to a 24-bit DIB. Any failed step, or a short row count, returns an empty Capture.
Capture copy_from(HDC source, int x, int y, int width, int height) {
    Capture out;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    bool copied = BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    // The bitmap is deselected before GetDIBits, because GetDIBits requires that the bitmap not be
    // selected into any DC.
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A positive height asks GetDIBits for bottom-up rows, which is the order from_dib expects.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // The buffer uses the same padded row size as from_dib, times the number of rows.
    out.dib.resize(((static_cast<size_t>(width) * 24 + 31) / 32) * 4 * static_cast<size_t>(height));
    int rows = copied ? GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), out.dib.data(), &info, DIB_RGB_COLORS) : 0;
    DeleteDC(memory);
    DeleteObject(bitmap);
    if (rows != height) return {};
    out.image = from_dib(out.dib, width, height);
    return out;
}

std::filesystem::path reference_dir() { return TQ_PIXELS_REFERENCE_DIR; }

}  // namespace

Capture capture(const RECT& area) {
    HDC screen = GetDC(nullptr);
    if (!screen) return {};
    // The rectangle's corner becomes the source origin, and its extents become the size of the
    // capture.
    Capture c = copy_from(screen, area.left, area.top, area.right - area.left, area.bottom - area.top);
    ReleaseDC(nullptr, screen);
    return c;
}

Capture capture_screen() {
    return capture(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
}

w32::Image client_pixels(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    HDC dc = GetDC(hwnd);
    if (!dc) return {};
    // The client rectangle's origin is always (0,0), so right and bottom are its width and height.
    Capture c = copy_from(dc, 0, 0, client.right, client.bottom);
    ReleaseDC(hwnd, dc);
    return c.image;
}

std::string compare_with_reference(const w32::Image& image, const std::string& name) {
    return compare_with_reference(image, name, reference_dir());
}

// Any actual or diff file left by an earlier run is removed first, so that after a pass no stale
// failure images remain beside the reference.
std::string compare_with_reference(const w32::Image& image, const std::string& name, const std::filesystem::path& dir) {
    auto reference = dir / (name + ".png");
    auto actual = dir / (name + ".actual.png");
    auto difference = dir / (name + ".diff.png");
    std::error_code ignored;
    std::filesystem::remove(actual, ignored);
    std::filesystem::remove(difference, ignored);
    std::string error;
    w32::Image copy = image;
    // With no reference yet, the capture is written as the reference and the comparison passes.
    if (!std::filesystem::exists(reference)) {
        std::filesystem::create_directories(dir, ignored);
        if (!w32::write_png(reference.string(), copy.view(), error)) return "cannot write the reference: " + error;
        return {};
    }
    w32::Image expected;
    if (!w32::read_png(reference.string(), expected, error)) return "cannot read the reference: " + error;
    std::ostringstream report;
    // On a size mismatch, pixels cannot be paired, so only the actual image is written, with no
    // diff.
    if (expected.width != image.width || expected.height != image.height) {
        report << "size " << image.width << "x" << image.height << " where the reference is " << expected.width << "x"
               << expected.height;
        w32::write_png(actual.string(), copy.view(), error);
        return report.str();
    }
    // The difference image: changed pixels red, the rest the reference dimmed to grey.
    w32::Image diff = expected;
    size_t changed = 0;
    int first_x = -1, first_y = -1;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        w32::Pixel want = expected.pixels[i], got = image.pixels[i];
        if (want != got) {
            if (changed++ == 0) {
                first_x = static_cast<int>(i % static_cast<size_t>(image.width));
                first_y = static_cast<int>(i / static_cast<size_t>(image.width));
            }
            diff.pixels[i] = 0xFF0000;
        } else {
            // The mean channel value is halved and raised by 128, giving 128 to 255. Worked: black
            // gives grey 128 and white gives 765/6 + 128 = 255, so no grey is as dark as the pure
            // red of a changed pixel.
            w32::Pixel grey = (((want >> 16) & 0xFF) + ((want >> 8) & 0xFF) + (want & 0xFF)) / 6 + 128;
            diff.pixels[i] = (grey << 16) | (grey << 8) | grey;
        }
    }
    // When every pixel matches, no actual or diff file is written.
    if (changed == 0) return {};
    w32::write_png(actual.string(), copy.view(), error);
    w32::write_png(difference.string(), diff.view(), error);
    report << changed << " pixels differ from " << reference.string() << ", the first at (" << first_x << ","
           << first_y << "); see " << difference.string();
    return report.str();
}

}  // namespace pixels_test
