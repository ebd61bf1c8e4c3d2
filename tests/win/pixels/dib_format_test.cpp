// DIB headers as applications hand them over, and the row conversions both ways.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/win/common/dib_format.h"

namespace {

using w32::Pixel;

// The bare 40-byte header with no colour table; biClrUsed is the colors argument.
BITMAPINFOHEADER header(LONG width, LONG height, WORD bits, DWORD colors = 0) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = BI_RGB;
    h.biClrUsed = colors;
    return h;
}

TEST(DibLayout, RefusesHeadersItCannotDrawSafely) {
    struct Case {
        const char* name;
        BITMAPINFOHEADER h;
    } cases[] = {
        {"short header", [] { auto h = header(4, 4, 24); h.biSize = 12; return h; }()},
        {"two planes", [] { auto h = header(4, 4, 24); h.biPlanes = 2; return h; }()},
        {"compressed", [] { auto h = header(4, 4, 8); h.biCompression = 1; return h; }()},
        {"16 bits", header(4, 4, 16)},
        {"zero width", header(0, 4, 24)},
        {"negative width", header(-4, 4, 24)},
        {"huge width", header(w32::kMaxDibSide + 1, 4, 24)},
        {"zero height", header(4, 0, 24)},
        {"huge height", header(4, w32::kMaxDibSide + 1, 24)},
        {"huge top-down height", header(4, -w32::kMaxDibSide - 1, 24)},
        {"most negative height", header(4, INT32_MIN, 24)},
        {"more colours than 1 bit indexes", header(4, 4, 1, 3)},
        {"more colours than 8 bits index", header(4, 4, 8, 257)},
        {"huge colour count", header(4, 4, 24, 0xFFFFFFFFu)},
    };
    // A refused header gives a falsy layout. The size limits sit just past w32::kMaxDibSide in
    // both directions, and an 8-bit colour count of 257 is one more than 8 bits can index.
    for (const Case& c : cases) EXPECT_FALSE(w32::dib_layout(c.h)) << c.name;
}

// The stride is width * bits rounded up to whole 32-bit words. For example, 33 px at 1 bit is 33
// bits, which is 2 words, which is 8 bytes; 5 px at 24 bits is 15 bytes, padded to 16.
TEST(DibLayout, RowsArePaddedToFourBytesAndTablesSizedByDepth) {
    struct Case {
        BITMAPINFOHEADER h;
        size_t stride;
        int colors;
        bool bottom_up;
    } cases[] = {
        {header(1, 1, 1), 4, 2, true},     {header(33, 2, 1), 8, 2, true},
        {header(3, 2, 4), 4, 16, true},    {header(9, 2, 4), 8, 16, true},
        {header(5, 2, 8, 7), 8, 7, true},  {header(1, 1, 24), 4, 0, true},
        {header(3, 1, 24), 12, 0, true},   {header(5, -3, 24), 16, 0, false},
        {header(3, 1, 32), 12, 0, true},   {header(640, 480, 24), 1920, 0, true},
    };
    for (const Case& c : cases) {
        auto l = w32::dib_layout(c.h);
        ASSERT_TRUE(l) << c.h.biWidth << "x" << c.h.biHeight << "@" << c.h.biBitCount;
        EXPECT_EQ(l->stride, c.stride) << c.h.biWidth << "@" << c.h.biBitCount;
        EXPECT_EQ(l->colors, c.colors) << c.h.biBitCount;
        EXPECT_EQ(l->bottom_up, c.bottom_up);
        // The header is 40 bytes plus 4 bytes for each table entry; the image is stride *
        // |height|.
        EXPECT_EQ(l->header_bytes, 40u + 4u * static_cast<size_t>(c.colors));
        EXPECT_EQ(l->image_bytes, c.stride * static_cast<size_t>(std::abs(c.h.biHeight)));
    }
    // Palette indices are two bytes each.
    EXPECT_EQ(w32::dib_layout(header(1, 1, 8), DIB_PAL_COLORS)->header_bytes, 40u + 2u * 256u);
}

TEST(DibLayout, PackedDibMustLieInsideItsBuffer) {
    // Builds a buffer of the given size that starts with the header (cut short if the buffer is
    // smaller) and is zero after it.
    auto packed = [](BITMAPINFOHEADER h, size_t total) {
        std::vector<uint8_t> bytes(total, 0);
        std::memcpy(bytes.data(), &h, std::min(sizeof h, total));
        return bytes;
    };
    // 4 x 2 at 8 bits: 40 + 1024 + 8 bytes.
    EXPECT_TRUE(w32::packed_dib_layout(packed(header(4, 2, 8), 1072)));
    EXPECT_FALSE(w32::packed_dib_layout(packed(header(4, 2, 8), 1071)));  // last row short
    EXPECT_FALSE(w32::packed_dib_layout(packed(header(4, 2, 8), 500)));   // table short
    EXPECT_FALSE(w32::packed_dib_layout(packed(header(4, 2, 8), 20)));    // header short
    auto big_header = header(4, 2, 24);
    // A biSize larger than the whole buffer must be refused even though the rest would fit.
    big_header.biSize = 4000;  // claims more header than the buffer has
    EXPECT_FALSE(w32::packed_dib_layout(packed(big_header, 100)));
    // 24 bits has no table: 40 + 2 rows * 12 bytes fits exactly.
    EXPECT_TRUE(w32::packed_dib_layout(packed(header(4, 2, 24), 40 + 2 * 12)));
}

// A 3 x 2 target with a guard band around it: nothing may be written outside.
struct Canvas {
    // The guard band is two pixels wide on every side.
    static constexpr int kGuard = 2;
    static constexpr Pixel kGuardValue = 0x00ABCDEF;
    int width, height;
    std::vector<Pixel> memory;
    // Memory is (w + 4) * (h + 4), filled with the guard value; only the w x h interior is zeroed.
    // For 3 x 2 that is 7 * 6 = 42 pixels.
    Canvas(int w, int h) : width(w), height(h), memory(static_cast<size_t>((w + 2 * kGuard) * (h + 2 * kGuard)), kGuardValue) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = 0;
    }
    // Coordinates are shifted by the guard, so x and y from -2 to width + 1 and height + 1 are
    // valid.
    Pixel& at(int x, int y) { return memory[static_cast<size_t>((y + kGuard) * (width + 2 * kGuard) + x + kGuard)]; }
    // The view starts at the interior's first pixel; its row pitch in pixels includes both guard
    // bands.
    w32::PixelView view() { return {&at(0, 0), width, height, width + 2 * kGuard}; }
    // Checks every cell outside the interior, corners included, against the guard value.
    bool guard_intact() {
        for (int y = -kGuard; y < height + kGuard; ++y)
            for (int x = -kGuard; x < width + kGuard; ++x)
                if ((x < 0 || y < 0 || x >= width || y >= height) && at(x, y) != kGuardValue) return false;
        return true;
    }
};

struct DrawCase {
    const char* name;
    BITMAPINFOHEADER h;
    std::vector<RGBQUAD> table;
    // The rows field is raw DIB bytes in stored order, each row padded to 4 bytes; expected is the
    // 3 x 2 result read top-down.
    std::vector<uint8_t> rows;  // as stored
    std::vector<Pixel> expected;  // 3 x 2, top-down
};

TEST(DrawDib, EveryDepthLandsTopDownOnTheTarget) {
    const std::vector<RGBQUAD> two{{0, 0, 0, 0}, {255, 255, 255, 0}};
    const std::vector<RGBQUAD> four{{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}};
    // Pixels are 0xRRGGBB, while RGBQUAD and 24/32-bit bytes are ordered blue, green, red.
    const Pixel R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, W = 0xFFFFFF, K = 0;
    const DrawCase cases[] = {
        // Bottom-up: the first stored row is the bottom one.
        {"1 bit", header(3, 2, 1), two, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}, {K, W, K, W, K, W}},
        {"4 bits", header(3, 2, 4, 4), four, {0x01, 0x20, 0, 0, 0x22, 0x10, 0, 0}, {B, B, G, R, G, B}},
        {"8 bits", header(3, 2, 8, 4), four, {2, 1, 0, 0, 0, 0, 2, 0}, {R, R, B, B, G, R}},
        {"24 bits", header(3, 2, 24), {},
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0},
         {0x030201, 0x060504, 0x090807, B, G, R}},
        {"24 bits top-down", header(3, -2, 24), {},
         {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0},
         {B, G, R, 0x030201, 0x060504, 0x090807}},
        {"32 bits", header(3, 2, 32), {},
         {0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9, 1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0},
         {0x010101, 0x020202, 0x030303, R, G, B}},
    };
    for (const DrawCase& c : cases) {
        auto l = w32::dib_layout(c.h);
        ASSERT_TRUE(l) << c.name;
        Canvas canvas(3, 2);
        // The whole 3 x 2 DIB goes to (0, 0) at the same size, with 2 scan lines from scan 0. The
        // later cases show the field order: destination, source, first scan, scan count.
        w32::DibPlacement p{0, 0, 3, 2, 0, 0, 3, 2, 0, 2};
        // draw_dib returns the 2 scan lines used; guard_intact confirms nothing was written
        // outside the 3 x 2 interior.
        EXPECT_EQ(w32::draw_dib(canvas.view(), canvas.view().bounds(), *l, w32::dib_colors(c.table.data(), l->colors),
                                c.rows.data(), p),
                  2)
            << c.name;
        std::vector<Pixel> got;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) got.push_back(canvas.at(x, y));
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_TRUE(canvas.guard_intact()) << c.name;
    }
}

TEST(DrawDib, PlacementsOffTheTargetOrOutsideTheDibAreClipped) {
    // A 2 x 2 24-bit DIB of four distinct colours.
    auto h = header(2, 2, 24);
    auto l = *w32::dib_layout(h);
    // Only the blue byte is set, so the pixels read as 1..4. The bottom row (stored first) is 1,
    // 2, and the top row is 3, 4.
    std::vector<uint8_t> rows = {1, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 4, 0, 0, 0, 0};
    const Pixel top_left = 3, top_right = 4, bottom_left = 1, bottom_right = 2;
    struct Case {
        const char* name;
        w32::DibPlacement place;
        std::vector<Pixel> expected;  // 3 x 2 canvas, top-down
    } cases[] = {
        {"left of the target", {-1, 0, 2, 2, 0, 0, 2, 2, 0, 2}, {top_right, 0, 0, bottom_right, 0, 0}},
        {"far off", {-100000, -100000, 2, 2, 0, 0, 2, 2, 0, 2}, {0, 0, 0, 0, 0, 0}},
        {"below the target", {2, 1, 2, 2, 0, 0, 2, 2, 0, 2}, {0, 0, 0, 0, 0, top_left}},
        {"source beyond the DIB", {0, 0, 3, 2, 1, 0, 3, 2, 0, 2}, {top_right, 0, 0, bottom_right, 0, 0}},
        {"only the bottom scan line given", {0, 0, 2, 2, 0, 0, 2, 2, 0, 1}, {0, 0, 0, bottom_left, bottom_right, 0}},
        {"stretched wide", {0, 0, 3, 2, 0, 0, 1, 2, 0, 2}, {top_left, top_left, top_left, bottom_left, bottom_left, bottom_left}},
        {"mirrored", {1, 0, -2, 2, 0, 0, 2, 2, 0, 2}, {top_right, top_left, 0, bottom_right, bottom_left, 0}},
        {"no scan lines", {0, 0, 2, 2, 0, 0, 2, 2, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"negative first scan", {0, 0, 2, 2, 0, 0, 2, 2, -1, 2}, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Canvas canvas(3, 2);
        // 24 bits needs no colours, so an empty list is passed; the return value is not checked
        // here.
        w32::draw_dib(canvas.view(), canvas.view().bounds(), l, {}, rows.data(), c.place);
        std::vector<Pixel> got;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) got.push_back(canvas.at(x, y));
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_TRUE(canvas.guard_intact()) << c.name;
    }
}

TEST(WriteDibRows, RowsComeBottomUpWithZeroPadding) {
    std::vector<Pixel> pixels = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x102030};
    w32::PixelView v{pixels.data(), 3, 2, 3};
    // A positive height writes the bottom row first; -2 writes top-down. The buffer is prefilled
    // with 0xEE so the padding must be written as zeros.
    for (LONG height : {2L, -2L}) {
        auto l = *w32::dib_layout(header(3, height, 24));
        std::vector<uint8_t> out(l.image_bytes, 0xEE);
        w32::write_dib_rows(v, l, 0, 2, out.data());
        // 0x112233 becomes bytes 33, 22, 11, then 3 padding zeros bring 9 bytes up to the 12-byte
        // stride.
        std::vector<uint8_t> top = {0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0, 0, 0};
        std::vector<uint8_t> bottom = {0xCC, 0xBB, 0xAA, 0xFF, 0xEE, 0xDD, 0x30, 0x20, 0x10, 0, 0, 0};
        std::vector<uint8_t> expected = height > 0 ? bottom : top;
        auto& second = height > 0 ? top : bottom;
        expected.insert(expected.end(), second.begin(), second.end());
        EXPECT_EQ(out, expected) << "height " << height;
    }
    // Widths past the four-pixel blocks: every pixel as blue, green, red bytes.
    for (int width : {4, 5, 7, 8, 9}) {
        std::vector<Pixel> wide(static_cast<size_t>(width));
        // Pixel x is 0x010203 * (x + 1) with 0xFF in the top byte. For example, x = 1 gives bytes
        // 06, 04, 02, and the 0xFF must not appear in the output.
        for (int x = 0; x < width; ++x) wide[static_cast<size_t>(x)] = 0x010203u * static_cast<Pixel>(x + 1) | 0xFF000000u;
        auto l = *w32::dib_layout(header(width, 1, 24));
        std::vector<uint8_t> row(l.stride, 0xEE);
        w32::write_dib_rows({wide.data(), width, 1, width}, l, 0, 1, row.data());
        for (int x = 0; x < width; ++x) {
            Pixel p = wide[static_cast<size_t>(x)];
            EXPECT_EQ(row[3 * x], uint8_t(p)) << width << ":" << x;
            EXPECT_EQ(row[3 * x + 1], uint8_t(p >> 8)) << width << ":" << x;
            EXPECT_EQ(row[3 * x + 2], uint8_t(p >> 16)) << width << ":" << x;
        }
        // Everything from 3 * width up to the stride is zero. For width 5, that is byte 15 of 16.
        for (size_t i = 3 * static_cast<size_t>(width); i < l.stride; ++i) EXPECT_EQ(row[i], 0) << width;
    }
    // 32 bits: the fourth byte of each pixel is 0; a one-row layout takes the view's first row.
    auto l32 = *w32::dib_layout(header(3, 1, 32));
    std::vector<uint8_t> out(l32.image_bytes, 0xEE);
    w32::write_dib_rows(v, l32, 0, 1, out.data());
    EXPECT_EQ(out, (std::vector<uint8_t>{0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0, 0x99, 0x88, 0x77, 0}));
}

}  // namespace
