// Typing 250 characters into the order form's name box with grType and reading them back,
// beside the same key events injected as hardware input with keybd_event, in alternating
// rounds on one private desktop. Reported: characters per second of both paths, and how much
// longer a grType call takes than the hardware path needs for the same text, before and after
// taking off the library's own polling wait (one playback delay).
#include <benchmark/benchmark.h>
#include <windows.h>
#include <wyndrack.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/private_desktop.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 15;
constexpr int kPlaybackDelayMs = 10;
constexpr std::chrono::seconds kReadBackLimit{10};

HWND g_name_box = nullptr;
std::string g_text;  // 250 characters of two key events each: the queue's 500 events
std::vector<double> g_grtype_ms;
std::vector<double> g_hardware_ms;

std::string name_box_text() {
    char text[512] = {};
    SendMessage(g_name_box, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

void clear_name_box() { SendMessage(g_name_box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("")); }

// Until the box holds the whole text; false when it does not within the limit.
bool read_back_complete() {
    const auto deadline = Clock::now() + kReadBackLimit;
    while (name_box_text() != g_text)
        if (Clock::now() > deadline) return false;
    return true;
}

// The set-1 scan code of a lower-case letter, digit or space.
BYTE scan_code(char c) {
    static const std::string rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const BYTE first[] = {2, 16, 30, 44};
    if (c == ' ') return 57;
    for (int r = 0; r < 4; ++r)
        if (auto at = rows[r].find(c); at != std::string::npos) return static_cast<BYTE>(first[r] + at);
    return 0;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_GrType(benchmark::State& state) {
    for (auto _ : state) {
        clear_name_box();
        const auto start = Clock::now();
        if (grType(nullptr, "%s", g_text.c_str()) != 0) return state.SkipWithError("grType failed");
        const double elapsed = ms_since(start);
        if (name_box_text() != g_text) return state.SkipWithError("typed text not read back");
        g_grtype_ms.push_back(elapsed);
    }
}

void BM_HardwareKeys(benchmark::State& state) {
    for (auto _ : state) {
        clear_name_box();
        const auto start = Clock::now();
        for (char c : g_text) {
            const BYTE vk = static_cast<BYTE>(c == ' ' ? VK_SPACE : (c >= 'a' ? c - 'a' + 'A' : c));
            const BYTE scan = scan_code(c);
            keybd_event(vk, scan, 0, 0);
            keybd_event(vk, scan, KEYEVENTF_KEYUP, 0);
        }
        if (!read_back_complete()) return state.SkipWithError("injected text not read back");
        g_hardware_ms.push_back(ms_since(start));
    }
}

double fastest(const std::vector<double>& v) {
    return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    w32test::PrivateDesktop desktop;
    desktop.start_app("demoform");
    if (!desktop.wait_for_window("DemoForm", "Order Entry")) {
        std::fprintf(stderr, "the order form did not appear\n");
        return 1;
    }
    GetArgs(nullptr, "");
    if (MasterInit(nullptr, 0) != 0) return 1;
    tqSetErrorMode(2);
    grSetPlaybackDelay(kPlaybackDelayMs);
    g_name_box = grGetWindow("Order Entry", "Edit", nullptr, 11);
    if (!g_name_box) return 1;
    grGenSetFocusToWindow(g_name_box);
    for (int i = 0; i < 250; ++i) g_text += "abcdefghij klmnopqrstuvwxyz0123456789"[i % 37];

    for (int round = 0; round < kRounds; ++round) {
        benchmark::RegisterBenchmark("grType_250_chars", BM_GrType)->Iterations(1)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("keybd_event_250_chars", BM_HardwareKeys)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();

    const double typed = fastest(g_grtype_ms), injected = fastest(g_hardware_ms);
    std::printf("\nfastest of %d rounds, 250 characters (500 key events):\n", kRounds);
    std::printf("  grType       %8.2f ms  %8.0f chars/s\n", typed, typed > 0 ? 250e3 / typed : 0.0);
    std::printf("  keybd_event  %8.2f ms  %8.0f chars/s\n", injected, injected > 0 ? 250e3 / injected : 0.0);
    std::printf("  grType beyond the hardware path: %.2f ms per call, %.2f ms after its polling wait "
                "of one playback delay (%d ms)\n",
                typed - injected, typed - injected - kPlaybackDelayMs, kPlaybackDelayMs);
    RemoveFilter();
    benchmark::Shutdown();
    return 0;
}
