// Capture of a 640 x 480 screen region as an application takes it (BitBlt from the screen DC
// into a memory bitmap, which has the desktop compose the region, then GetDIBits to 24-bit
// rows) beside a plain memcpy of the same number of bytes. The two kinds run in alternating
// rounds and each is reported by its fastest round, so a busy machine slows both alike; the
// summary gives the ratio (goal: under 2 ms a capture, within 4x of the copy). The same
// pixel work without the desktop between (composing a window surface into a screen, the
// copy into the application's bitmap and the conversion to 24-bit rows) runs as a third
// kind, so the cost of the round trip to the desktop shows apart from the copying.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/common/dib_format.h"
#include "platform/win/server/composer.h"
#include "support/private_desktop.h"

namespace {

constexpr int kRounds = 15;
constexpr int kWidth = 640, kHeight = 480;
constexpr size_t kDibBytes = static_cast<size_t>(kWidth) * 3 * kHeight;  // rows need no padding

std::vector<double> g_capture_ns, g_copy_ns, g_in_process_ns;

void record(benchmark::State& state, std::chrono::steady_clock::duration elapsed, std::vector<double>& out) {
    if (state.iterations() == 0) return;
    out.push_back(std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations()));
}

LRESULT CALLBACK painted(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // Something to copy besides one colour: bands and text.
        for (int y = 0; y < kHeight; y += 16) {
            RECT band{0, y, kWidth, y + 8};
            FillRect(dc, &band, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_HIGHLIGHT + 1)));
            TextOut(dc, 4, y + 2, "capture benchmark", 17);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void capture_round(benchmark::State& state) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> dib(kDibBytes);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        bool copied = BitBlt(memory, 0, 0, kWidth, kHeight, screen, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        if (!copied || GetDIBits(memory, bitmap, 0, kHeight, dib.data(), &info, DIB_RGB_COLORS) != kHeight) {
            state.SkipWithError("capture failed");
            break;
        }
        benchmark::DoNotOptimize(dib.data());
    }
    record(state, std::chrono::steady_clock::now() - start, g_capture_ns);
    DeleteDC(memory);
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
}

void in_process_round(benchmark::State& state) {
    std::vector<w32::Pixel> surface(static_cast<size_t>(kWidth) * kHeight, 0x336699), screen(surface.size()),
        bitmap(surface.size());
    for (size_t i = 0; i < surface.size(); i += 7) surface[i] = 0xFFFFFF;
    w32::PixelView screen_view{screen.data(), kWidth, kHeight, kWidth}, bitmap_view{bitmap.data(), kWidth, kHeight, kWidth};
    std::vector<w32::server::Layer> layers{{{0, 0, kWidth, kHeight}, {surface.data(), kWidth, kHeight, kWidth}, std::nullopt}};
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    auto layout = *w32::dib_layout(header);
    std::vector<uint8_t> dib(kDibBytes);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        w32::server::compose(screen_view, screen_view.bounds(), 0x008080, layers);
        w32::copy_pixels(bitmap_view, 0, 0, screen_view, screen_view.bounds(), bitmap_view.bounds());
        w32::write_dib_rows(bitmap_view, layout, 0, kHeight, dib.data());
        benchmark::DoNotOptimize(dib.data());
    }
    record(state, std::chrono::steady_clock::now() - start, g_in_process_ns);
}

void copy_round(benchmark::State& state) {
    std::vector<uint8_t> from(kDibBytes, 0x5A), to(kDibBytes);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kDibBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    record(state, std::chrono::steady_clock::now() - start, g_copy_ns);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    w32test::PrivateDesktop desktop;
    WNDCLASS wc{};
    wc.lpfnWndProc = painted;
    wc.lpszClassName = "CaptureBench";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("CaptureBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                             nullptr, nullptr);
    if (!hwnd) {
        std::fprintf(stderr, "capture_bench: no window on the private desktop\n");
        return 1;
    }
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    for (int round = 0; round < kRounds; ++round) {
        std::string n = std::to_string(round);
        benchmark::RegisterBenchmark(("Capture640x480To24BitDib/round:" + n).c_str(), capture_round)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(100);
        benchmark::RegisterBenchmark(("MemcpySameBytes/round:" + n).c_str(), copy_round)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(1000);
        benchmark::RegisterBenchmark(("ComposeCopyConvertInProcess/round:" + n).c_str(), in_process_round)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(100);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyWindow(hwnd);
    if (g_capture_ns.empty() || g_copy_ns.empty() || g_in_process_ns.empty()) return 1;
    double capture = *std::min_element(g_capture_ns.begin(), g_capture_ns.end());
    double copy = *std::min_element(g_copy_ns.begin(), g_copy_ns.end());
    double in_process = *std::min_element(g_in_process_ns.begin(), g_in_process_ns.end());
    std::printf("capture of 640x480 to a 24-bit DIB: %.0f us (goal under 2000 us); memcpy of the same %zu bytes: "
                "%.0f us; ratio %.1f (goal within 4); the same pixel work in one process: %.0f us, ratio %.1f\n",
                capture / 1000, kDibBytes, copy / 1000, capture / copy, in_process / 1000, in_process / copy);
    return 0;
}
