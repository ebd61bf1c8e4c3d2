// Typing 250 characters into the order form's name box with grType and reading them back,
// beside the same key events injected as hardware input with keybd_event, in alternating
// rounds on one private desktop. Reported: characters per second of both paths, and the time a
// grType call adds around the application's own work: a watcher thread reads the box while the
// call runs, so the call's start-up (until the first character shows) and its tail (from the
// last character to the return) are seen apart from the typing itself; the tail holds the
// library's polling wait of one playback delay, which is taken off.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <wyndrack.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <atomic>
#include <string>
#include <thread>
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
std::vector<double> g_startup_ms;  // from the call to the first character shown
std::vector<double> g_tail_ms;     // from the whole text shown to the return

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

// Reads the box from its own thread while a call types: when the first character showed and
// when the whole text was there.
class Watcher {
  public:
    explicit Watcher(Clock::time_point start) : start_(start), thread_([this] { watch(); }) {}
    ~Watcher() {
        stop_ = true;
        thread_.join();
    }
    double first_ms() const { return first_ms_; }
    double complete_ms() const { return complete_ms_; }

  private:
    void watch() {
        while (!stop_) {
            const std::string text = name_box_text();
            const double now = ms_since(start_);
            if (!text.empty() && first_ms_ < 0) first_ms_ = now;
            if (text == g_text) {
                complete_ms_ = now;
                return;
            }
        }
    }
    Clock::time_point start_;
    std::atomic<bool> stop_{false};
    std::atomic<double> first_ms_{-1}, complete_ms_{-1};
    std::thread thread_;
};

void BM_GrType(benchmark::State& state) {
    for (auto _ : state) {
        clear_name_box();
        const auto start = Clock::now();
        double elapsed = 0, first = 0, complete = 0;
        {
            Watcher watcher(start);
            if (grType(nullptr, "%s", g_text.c_str()) != 0) return state.SkipWithError("grType failed");
            elapsed = ms_since(start);
            while (watcher.complete_ms() < 0 && ms_since(start) < 10000) std::this_thread::yield();
            first = watcher.first_ms();
            complete = watcher.complete_ms();
        }
        if (name_box_text() != g_text || first < 0 || complete < 0)
            return state.SkipWithError("typed text not read back");
        g_grtype_ms.push_back(elapsed);
        g_startup_ms.push_back(first);
        g_tail_ms.push_back(elapsed - complete);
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

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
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
    std::printf("  grType start-up (call to first character shown): fastest %.2f ms, median %.2f ms\n",
                fastest(g_startup_ms), median(g_startup_ms));
    std::printf("  grType tail (whole text shown to return; holds the polling wait of up to one\n"
                "  playback delay of %d ms plus one 10 ms idle sleep): median %.2f ms\n"
                "  (the watcher thread competes with the desktop for the CPU: single tails can show\n"
                "  it late, so only the median is told)\n",
                kPlaybackDelayMs, median(g_tail_ms));
    std::printf("  grType beyond the hardware path for the same text: %.2f ms per call\n",
                typed - injected);
    RemoveFilter();
    benchmark::Shutdown();
    return 0;
}
