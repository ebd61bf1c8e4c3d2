// Captures of a private desktop: each demonstration application against its reference
// image, stacking order, the caret where GetCaretPos says, repeatable captures, w32ctl png,
// and bad bitmap arguments from applications.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ids.h"
#include "screen_capture.h"
#include "support/private_desktop.h"

namespace {

using pixels_test::capture_screen;
using pixels_test::compare_with_reference;
using w32test::PrivateDesktop;

// A failed ASSERT here returns only from this helper, so a caller that must stop on a timeout has
// to check HasFatalFailure or live with later failures; 10000 is the timeout passed to wait-idle.
void settle(PrivateDesktop& desktop) {
    auto idle = desktop.ctl({"wait-idle", "--timeout", "10000"});
    ASSERT_EQ(idle.exit_status, 0) << idle.err;
}

// demoform with its children made and everything painted; null when it did not start.
HWND start_form(PrivateDesktop& desktop) {
    // The log path makes demoform write its progress to form.log, where the "ready " line is
    // awaited below.
    desktop.start_app("demoform", {"/log", desktop.file("form.log").string()});
    HWND form = desktop.wait_for_window(DEMOFORM_CLASS, DEMOFORM_TITLE);
    // Null on a missing window or a missing "ready " line, so callers only need to check for null.
    if (!form || !desktop.wait_for_text(desktop.file("form.log"), "ready ")) return nullptr;
    // Returns the form only once wait-idle exits with 0, so nothing is captured while painting is
    // still due.
    return desktop.ctl({"wait-idle", "--timeout", "10000"}).exit_status == 0 ? form : nullptr;
}

// Row-major with no bounds check: x must lie in [0, width) and y in [0, height). For example, in a
// 4-wide image (2, 1) is index 1 * 4 + 2 = 6.
w32::Pixel pixel(const w32::Image& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y * image.width + x)];
}

// One parameter set: the program to start, extra arguments, the window class to wait for, and the
// reference name passed to compare_with_reference.
struct AppCase {
    const char* program;
    std::vector<std::string> args;
    const char* window_class;
    const char* reference;
};
// Makes gtest print only the program name for a failing parameter, instead of a byte dump of the
// struct.
void PrintTo(const AppCase& c, std::ostream* os) { *os << c.program; }

class AppCapture : public ::testing::TestWithParam<AppCase> {};

// Each application as it first shows itself, pixel for pixel; a second capture is the same
// bytes.
TEST_P(AppCapture, MatchesItsReference) {
    const AppCase& c = GetParam();
    PrivateDesktop desktop;
    // GetParam gives a const reference, so the arguments are copied before the log option is
    // appended.
    auto args = c.args;
    args.insert(args.end(), {"/log", desktop.file("app.log").string()});
    desktop.start_app(c.program, args);
    // The server log is printed only when the window never appears.
    ASSERT_NE(desktop.wait_for_window(c.window_class, nullptr), nullptr) << desktop.server_log();
    ASSERT_TRUE(desktop.wait_for_text(desktop.file("app.log"), "ready "));
    settle(desktop);
    // Two captures in a row must give identical DIB bytes, so nothing may still be painting or
    // blinking between them.
    auto first = capture_screen();
    ASSERT_FALSE(first.dib.empty());
    auto second = capture_screen();
    EXPECT_EQ(first.dib, second.dib);
    // An empty string means the capture matched the reference; otherwise it is the report, printed
    // on failure.
    std::string difference = compare_with_reference(first.image, c.reference);
    EXPECT_TRUE(difference.empty()) << difference;
}

// The name generator uses the program, giving test names such as
// Apps/AppCapture.MatchesItsReference/demodelay; demodelay alone gets "/delay 0" as extra
// arguments.
INSTANTIATE_TEST_SUITE_P(Apps, AppCapture,
                         ::testing::Values(AppCase{"demoform", {}, DEMOFORM_CLASS, "demoform"},
                                           AppCase{"demoframes", {}, DEMOFRAME_CLASS, "demoframes"},
                                           AppCase{"demokeys", {}, DEMOKEYS_CLASS, "demokeys"},
                                           AppCase{"demodelay", {"/delay", "0"}, DEMODELAY_CLASS, "demodelay"}),
                         [](const auto& info) { return std::string(info.param.program); });

// Two windows of this process in plain colours.
class ColourWindows : public ::testing::Test {
  protected:
    // Every message goes to DefWindowProc, which erases each window with its class brush, so each
    // window shows one flat colour.
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
    // Each window is a 150 x 100 bordered popup at (x, y). Its colour comes only from the class
    // background brush, which is never deleted.
    HWND make(const char* cls, COLORREF colour, int x, int y) {
        WNDCLASS wc{};
        wc.lpfnWndProc = proc;
        wc.lpszClassName = cls;
        wc.hbrBackground = CreateSolidBrush(colour);
        RegisterClass(&wc);
        HWND h = CreateWindow(cls, cls, WS_POPUP | WS_BORDER | WS_VISIBLE, x, y, 150, 100, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }
    // Paints whatever is due: this process's windows paint in its own message loop.
    static void pump() {
        // Only messages already queued are dispatched; the loop ends as soon as the queue is
        // empty, and no TranslateMessage is done.
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }
    // A member, so it is constructed before the test body makes its windows.
    PrivateDesktop desktop;
};

// Red covers x 40..189, y 40..139. Blue, after the move, covers x 150..299, y 80..179. So (170,
// 100) lies in both, (60, 100) only in red, and (250, 170) only in blue.
TEST_F(ColourWindows, AWindowMovedOverAnotherShowsOnTopUntilTheOtherIsRaised) {
    HWND red = make("RedWindow", RGB(255, 0, 0), 40, 40);
    HWND blue = make("BlueWindow", RGB(0, 0, 255), 300, 40);
    pump();
    const int overlap_x = 170, overlap_y = 100, red_only_x = 60, blue_only_x = 250;
    auto apart = capture_screen().image;
    // Before the move, blue is at x 300 and (170, 100) is red alone. Pixels read as 0xRRGGBB, so
    // RGB(255, 0, 0) comes back as 0xFF0000.
    EXPECT_EQ(pixel(apart, overlap_x, overlap_y), 0xFF0000u);
    // Blue was created after red, so with no raise it is drawn above red at the overlap; this is
    // what the first step checks.
    ASSERT_TRUE(MoveWindow(blue, 150, 80, 150, 100, TRUE));
    pump();
    struct Step {
        const char* after;
        HWND raise;
        w32::Pixel at_overlap;
    } steps[] = {{"moving the blue window over", nullptr, 0x0000FF}, {"raising the red window", red, 0xFF0000},
                 {"raising the blue window", blue, 0x0000FF}};
    // Each step raises a window, or none, then checks that the overlap follows the top window
    // while the red-only, blue-only and desktop points never change.
    for (const Step& s : steps) {
        if (s.raise) BringWindowToTop(s.raise);
        pump();
        auto screen = capture_screen().image;
        EXPECT_EQ(pixel(screen, overlap_x, overlap_y), s.at_overlap) << s.after;
        EXPECT_EQ(pixel(screen, red_only_x, overlap_y), 0xFF0000u) << s.after;
        EXPECT_EQ(pixel(screen, blue_only_x, 170), 0x0000FFu) << s.after;
        EXPECT_EQ(pixel(screen, 5, 5), w32::Pixel(0x008080)) << s.after;  // the desktop
    }
    // With blue hidden, the overlap must show red again, so hiding repaints what blue covered.
    ShowWindow(blue, SW_HIDE);
    pump();
    EXPECT_EQ(pixel(capture_screen().image, overlap_x, overlap_y), 0xFF0000u);
}

// The caret shows, black over the edit's white, exactly where GetCaretPos puts it, and
// follows typing; a capture through the edit's window DC (another process's) shows it as
// the screen DC does, pixel for pixel.
TEST(CaretCapture, CaretIsDrawnAtGetCaretPos) {
    PrivateDesktop desktop;
    HWND form = start_form(desktop);
    ASSERT_NE(form, nullptr);
    // The edit control whose caret is checked.
    HWND name = GetDlgItem(form, IDC_NAME);
    ASSERT_NE(name, nullptr);
    std::vector<int> seen_x;
    // The empty string takes a first reading with nothing typed; "xy" types two characters and
    // waits for the desktop to settle before the second reading.
    for (const char* typed : {"", "xy"}) {
        if (*typed) {
            ASSERT_EQ(desktop.ctl({"type", typed}).exit_status, 0);
            settle(desktop);
        }
        POINT caret{};
        ASSERT_TRUE(GetCaretPos(&caret));
        seen_x.push_back(caret.x);
        // Read through the edit's own window DC, in this process's coordinates; it is compared
        // below with the screen at the edit's screen origin.
        auto own = pixels_test::client_pixels(name);
        ASSERT_GT(own.width, 0);
        POINT origin{0, 0};
        // Converts the edit's client origin to screen coordinates, so own(x, y) can be compared
        // with screen(origin + (x, y)).
        ClientToScreen(name, &origin);
        auto screen = capture_screen().image;
        int caret_rows = 0, differing = 0;
        for (int y = 0; y < own.height; ++y) {
            for (int x = 0; x < own.width; ++x)
                differing += pixel(screen, origin.x + x, origin.y + y) != pixel(own, x, y);
            // A row counts as inverted when the caret column is black in the window-DC capture.
            bool inverted = pixel(own, caret.x, y) == 0x000000u;
            caret_rows += inverted;
            // The caret is expected to be 14 rows tall, starting at caret.y.
            if (y >= caret.y && y < caret.y + 14) {
                EXPECT_TRUE(inverted) << "typed '" << typed << "', row " << y;
            }
        }
        // Exactly 14 black rows means nothing else in that column is black, such as text.
        EXPECT_EQ(caret_rows, 14) << typed;
        EXPECT_EQ(differing, 0) << "the window DC shows what the screen shows, typed '" << typed << "'";
    }
    // Typing "xy" must move the caret to the right of where it started.
    EXPECT_GT(seen_x[1], seen_x[0]);
}

TEST(CtlPicture, PngOfAWindowIsItsPartOfTheScreenAndRepeatable) {
    PrivateDesktop desktop;
    HWND form = start_form(desktop);
    ASSERT_NE(form, nullptr);
    char handle[16];
    // The window handle is given to w32ctl as 8 lower-case hex digits of its low 32 bits.
    std::snprintf(handle, sizeof handle, "%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(form)));
    auto a = desktop.file("a.png").string(), b = desktop.file("b.png").string();
    // The same window is written twice, to a.png and b.png, so the two files can be compared byte
    // for byte.
    for (const auto& path : {a, b}) {
        auto result = desktop.ctl({"png", path, "--window", handle});
        ASSERT_EQ(result.exit_status, 0) << result.err;
    }
    auto bytes = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    // Identical files show that the PNG encoding and the capture are repeatable.
    EXPECT_EQ(bytes(a), bytes(b));
    w32::Image picture;
    std::string error;
    ASSERT_TRUE(w32::read_png(a, picture, error)) << error;
    RECT frame{};
    GetWindowRect(form, &frame);
    // The screen inside the window rectangle, frame included, must equal the PNG pixel for pixel.
    auto part = pixels_test::capture(frame).image;
    EXPECT_EQ(picture.width, part.width);
    EXPECT_EQ(picture.height, part.height);
    EXPECT_EQ(picture.pixels, part.pixels);
    // The whole screen, and the failures: no such window, an unwritable file.
    ASSERT_EQ(desktop.ctl({"png", a}).exit_status, 0);
    ASSERT_TRUE(w32::read_png(a, picture, error));
    EXPECT_EQ(picture.width, GetSystemMetrics(SM_CXSCREEN));
    // The expected exit codes are 1 for an unknown handle and for an unwritable path (the
    // directory "none" does not exist), and 2 for a handle that is not hex.
    EXPECT_EQ(desktop.ctl({"png", a, "--window", "7fff0001"}).exit_status, 1);
    EXPECT_EQ(desktop.ctl({"png", desktop.file("none/x.png").string()}).exit_status, 1);
    EXPECT_EQ(desktop.ctl({"png", a, "--window", "zz"}).exit_status, 2);
}

// The first comparison makes the reference; a changed pixel fails and leaves the actual image
// and a difference image (changed pixels red) beside it; a match clears them away again.
TEST(ReferenceImages, AChangedPixelFailsWithADifferenceImage) {
    tqtest::TempDir dir;
    w32::Image image;
    image.width = 4;
    image.height = 3;
    // A 4 x 3 image with all 12 pixels the same.
    image.pixels.assign(12, 0x336699);
    // With no shot.png yet, the first comparison writes it and reports a match.
    EXPECT_EQ(compare_with_reference(image, "shot", dir.path()), "");
    ASSERT_TRUE(std::filesystem::exists(dir / "shot.png"));
    EXPECT_EQ(compare_with_reference(image, "shot", dir.path()), "");
    w32::Image changed = image;
    // Index 6 is (2, 1), since 1 * 4 + 2 = 6. Only the blue byte changes, by one, so a difference
    // of one step still counts.
    changed.pixels[6] = 0x336698;  // (2, 1)
    std::string report = compare_with_reference(changed, "shot", dir.path());
    EXPECT_NE(report.find("1 pixels differ"), std::string::npos) << report;
    EXPECT_NE(report.find("(2,1)"), std::string::npos) << report;
    w32::Image diff, actual;
    std::string error;
    ASSERT_TRUE(w32::read_png((dir / "shot.diff.png").string(), diff, error)) << error;
    ASSERT_TRUE(w32::read_png((dir / "shot.actual.png").string(), actual, error)) << error;
    EXPECT_EQ(actual.pixels, changed.pixels);
    // In the difference image exactly index 6 is red; every other pixel is something else.
    for (size_t i = 0; i < diff.pixels.size(); ++i) EXPECT_EQ(diff.pixels[i] == 0xFF0000u, i == 6) << i;
    w32::Image smaller = image;
    smaller.width = 3;
    smaller.pixels.resize(9);
    // A 3 x 3 image against the 4 x 3 reference yields a report that mentions the size.
    EXPECT_NE(compare_with_reference(smaller, "shot", dir.path()).find("size"), std::string::npos);
    // A match after a failure removes shot.diff.png and shot.actual.png.
    EXPECT_EQ(compare_with_reference(image, "shot", dir.path()), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.diff.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.actual.png"));
}

TEST(DesktopStart, AMissingFontStopsTheDesktopWithItsName) {
    tqtest::TempDir empty;
    // The fonts directory is empty, so w32desk must fail at startup.
    auto result = tqtest::run_child({w32test::program_path("w32desk"), "--socket", (empty / "sock").string(), "--fonts",
                                     empty.path().string()});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_NE(result.err.find("helvR12-ISO8859-1.pcf.gz"), std::string::npos) << result.err;
    // The socket file must not exist, so startup stops before the socket is created.
    EXPECT_FALSE(std::filesystem::exists(empty / "sock"));
}

// Bitmap arguments from applications: a failure result or clipping, and never a write
// outside the bitmap (the 4 x 4 target keeps everything else as it was).
class BitmapArguments : public ::testing::Test {
  protected:
    // Each test starts with a 4 x 4 bitmap that is white all over and selected into a memory DC.
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, 4, 4);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 4, 4, WHITENESS);
    }
    // The bitmap is deselected before it is deleted, and the DC is deleted last.
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Gives 4 bottom-up rows of 12 bytes (4 pixels * 3, already a multiple of 4, so no padding).
    // Index 0 is the bitmap's bottom row and index 3 * 12 its top row.
    std::vector<uint8_t> rows() {
        BITMAPINFO info = header(4, 4, 24);
        std::vector<uint8_t> out(4 * 12);
        // The bitmap is out of the DC during the read and selected again afterwards, so later
        // drawing still lands in it.
        SelectObject(dc, old);
        EXPECT_EQ(GetDIBits(dc, bitmap, 0, 4, out.data(), &info, DIB_RGB_COLORS), 4);
        SelectObject(dc, bitmap);
        return out;
    }
    // A positive height makes the DIB bottom-up; colors becomes biClrUsed.
    static BITMAPINFO header(LONG w, LONG h, WORD bits, DWORD colors = 0) {
        BITMAPINFO b{};
        b.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, bits, BI_RGB, 0, 0, 0, colors, 0};
        return b;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(BitmapArguments, BadHeadersAreRefusedAndPlacementsClipped) {
    // Reads the all-white starting bytes once, to compare against after each refused call.
    SelectObject(dc, old);
    BITMAPINFO info = header(4, 4, 24);
    std::vector<uint8_t> white(48);
    ASSERT_EQ(GetDIBits(dc, bitmap, 0, 4, white.data(), &info, DIB_RGB_COLORS), 4);
    SelectObject(dc, bitmap);
    // 256 zero bytes, at least the image size of every header below that is accepted.
    std::vector<uint8_t> black(16 * 4 * 4, 0);  // enough rows for every valid header below
    struct Case {
        const char* name;
        BITMAPINFO info;
    } refused[] = {
        {"zero width", header(0, 2, 24)},
        {"negative width", header(-2, 2, 24)},
        {"huge width", header(INT_MAX, 2, 24)},
        {"huge height", header(2, INT_MAX, 24)},
        {"most negative height", header(2, INT_MIN, 24)},
        {"16 bits", header(2, 2, 16)},
        {"too many colours", header(2, 2, 4, 17)},
        {"short header", [] { auto b = header(2, 2, 24); b.bmiHeader.biSize = 12; return b; }()},
        {"compressed", [] { auto b = header(2, 2, 8); b.bmiHeader.biCompression = 2; return b; }()},
    };
    for (const Case& c : refused) {
        // Each refused header must make both calls return 0 and leave the bitmap all white.
        EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, black.data(), &c.info, DIB_RGB_COLORS), 0) << c.name;
        EXPECT_EQ(StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 2, 2, black.data(), &c.info, DIB_RGB_COLORS, SRCCOPY), 0) << c.name;
        EXPECT_EQ(rows(), white) << c.name;
    }
    BITMAPINFO ok = header(2, 2, 24);
    // The valid header alone fails here: null bits, null info, an INT_MAX destination size, and a
    // 0xFFFFFFFF width.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, nullptr, &ok, DIB_RGB_COLORS), 0);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 2, black.data(), nullptr, DIB_RGB_COLORS), 0);
    EXPECT_EQ(StretchDIBits(dc, 0, 0, INT_MAX, INT_MAX, 0, 0, 2, 2, black.data(), &ok, DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 0xFFFFFFFFu, 2, 0, 0, 0, 2, black.data(), &ok, DIB_RGB_COLORS), 0);
    // More scan lines claimed than the DIB has: only its own rows are read.
    EXPECT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 2, 0, 0, 0, 1000, black.data(), &ok, DIB_RGB_COLORS), 2);
    // The 2 x 2 block at (0, 0) covers the top two bitmap rows, so the first byte of the bottom
    // row is still 0xFF.
    EXPECT_EQ(rows()[0 * 12 + 0], 0xFF) << "the bottom row is untouched";
    EXPECT_EQ(rows()[3 * 12 + 0], 0x00) << "the top-left pixel is black";
    // Far off the bitmap, or half off: clipped.
    PatBlt(dc, 0, 0, 4, 4, WHITENESS);
    // Nothing lands, yet the scan line count 2 is still returned.
    EXPECT_EQ(SetDIBitsToDevice(dc, 100000, -100000, 2, 2, 0, 0, 0, 2, black.data(), &ok, DIB_RGB_COLORS), 2);
    EXPECT_EQ(rows(), white);
    // At (3, 3) only bitmap pixel (3, 3) is covered. In the bottom-up rows that is row 0, bytes
    // 9..11.
    EXPECT_EQ(SetDIBitsToDevice(dc, 3, 3, 2, 2, 0, 0, 0, 2, black.data(), &ok, DIB_RGB_COLORS), 2);
    auto corner = rows();
    EXPECT_EQ(corner[9], 0x00) << "the corner pixel (bottom-right of the bitmap) is drawn";
    corner[9] = corner[10] = corner[11] = 0xFF;
    EXPECT_EQ(corner, white) << "and nothing else";
    // A 400 x 400 stretch from (-100, -100) covers the whole bitmap, which turns black.
    EXPECT_EQ(StretchDIBits(dc, -100, -100, 400, 400, 0, 0, 2, 2, black.data(), &ok, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(rows(), std::vector<uint8_t>(48, 0));
}

TEST_F(BitmapArguments, EveryDepthDrawsThroughItsColourTable) {
    struct Case {
        WORD bits;
        // The colour table has index 0 = RGBQUAD{0, 0, 255} (red) and index 1 = {0, 255, 0}
        // (green). So 1 bit 0x40 reads bits 0 then 1, 4 bits 0x01 reads nibbles 0 then 1, and 8
        // bits reads bytes 0 then 1. The 24-bit case stores the same two colours as blue, green,
        // red bytes.
        std::vector<uint8_t> rows;  // 2 x 1, bottom-up (one row)
    } cases[] = {{1, {0x40, 0, 0, 0}}, {4, {0x01, 0, 0, 0}}, {8, {0, 1, 0, 0}}, {24, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}}};
    for (const Case& c : cases) {
        PatBlt(dc, 0, 0, 4, 4, WHITENESS);
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colors[2];
        } info{header(2, 1, c.bits, c.bits <= 8 ? 2 : 0).bmiHeader, {{0, 0, 255, 0}, {0, 255, 0, 0}}};
        ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, c.rows.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                    DIB_RGB_COLORS),
                  1)
            << c.bits;
        // The 2 x 1 DIB lands on the top bitmap row, which is bytes 36..41 of the bottom-up
        // readback.
        auto got = rows();
        // Top row (stored last): red then green.
        EXPECT_EQ(std::vector<uint8_t>(got.begin() + 36, got.begin() + 42), (std::vector<uint8_t>{0, 0, 255, 0, 255, 0}))
            << c.bits << " bits";
    }
    // The palette path: DIB_PAL_COLORS indexes the DC's palette.
    struct {
        WORD version, count;
        PALETTEENTRY entries[2];
    } logical{0x300, 2, {{10, 20, 30, 0}, {40, 50, 60, 0}}};
    HPALETTE palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
    ASSERT_NE(palette, nullptr);
    HPALETTE previous = SelectPalette(dc, palette, FALSE);
    EXPECT_NE(previous, nullptr);
    EXPECT_NE(RealizePalette(dc), GDI_ERROR);
    PALETTEENTRY back[2]{};
    EXPECT_EQ(GetPaletteEntries(palette, 0, 2, back), 2u);
    EXPECT_EQ(back[1].peGreen, 50);
    struct {
        BITMAPINFOHEADER h;
        WORD indices[2];
    } by_index{header(2, 1, 8, 2).bmiHeader, {1, 0}};
    uint8_t row[4] = {0, 1, 0, 0};
    ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, 2, 1, 0, 0, 0, 1, row, reinterpret_cast<BITMAPINFO*>(&by_index), DIB_PAL_COLORS), 1);
    auto got = rows();
    // Pixel 0 is DIB index 0, then palette entry 1, giving bytes 60, 50, 40. Pixel 1 is DIB index
    // 1, then entry 0, giving 30, 20, 10.
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 36, got.begin() + 42), (std::vector<uint8_t>{60, 50, 40, 30, 20, 10}));
    SelectPalette(dc, previous, FALSE);
    EXPECT_TRUE(DeleteObject(palette));
    // A palette with zero entries, and a null one, are refused.
    LOGPALETTE empty{0x300, 0, {}};
    EXPECT_EQ(CreatePalette(&empty), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
}

TEST_F(BitmapArguments, SizesAndReadsOutsideTheBitmapFail) {
    EXPECT_EQ(CreateCompatibleBitmap(dc, -1, 4), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 100000, 100000), nullptr);
    SelectObject(dc, old);
    // A width of 5 does not match the 4-wide bitmap, so nothing is read.
    BITMAPINFO wrong = header(5, 4, 24);
    std::vector<uint8_t> out(1000);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, 4, out.data(), &wrong, DIB_RGB_COLORS), 0);
    // Null bits with biBitCount 0 asks GetDIBits to fill in the header: 4 x 4 at 24 bits, 4 * 12 =
    // 48 bytes.
    BITMAPINFO query = header(0, 0, 0);
    EXPECT_NE(GetDIBits(dc, bitmap, 0, 4, nullptr, &query, DIB_RGB_COLORS), 0);
    EXPECT_EQ(query.bmiHeader.biWidth, 4);
    EXPECT_EQ(query.bmiHeader.biHeight, 4);
    EXPECT_EQ(query.bmiHeader.biBitCount, 24);
    EXPECT_EQ(query.bmiHeader.biSizeImage, 48u);
    BITMAPINFO ok = header(4, 4, 24);
    // Scan 4 is past the last row, so 0 rows. Starting at scan 3, only 1 of the 10 requested rows
    // exists.
    EXPECT_EQ(GetDIBits(dc, bitmap, 4, 10, out.data(), &ok, DIB_RGB_COLORS), 0);
    EXPECT_EQ(GetDIBits(dc, bitmap, 3, 10, out.data(), &ok, DIB_RGB_COLORS), 1);
    SelectObject(dc, bitmap);
    // Drawing far outside is clipped, not walked pixel by pixel.
    EXPECT_TRUE(MoveToEx(dc, -INT_MAX / 2, -INT_MAX / 2, nullptr));
    EXPECT_TRUE(LineTo(dc, INT_MAX / 2, INT_MAX / 2));
    EXPECT_TRUE(Rectangle(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_TRUE(FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    // Both copy rectangles lie far outside the bitmap, and the source is that same bitmap.
    EXPECT_TRUE(BitBlt(dc, INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, dc, INT_MIN, INT_MIN, SRCCOPY));
    EXPECT_TRUE(TextOut(dc, INT_MAX - 10, INT_MIN + 10, "far", 3));
    // All black shows that the FillRect with the black brush reached every pixel, and that the
    // BitBlt and TextOut placed far off wrote nothing.
    EXPECT_EQ(rows(), std::vector<uint8_t>(48, 0));
}

}  // namespace
