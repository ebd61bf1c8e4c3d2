// A cross-process SendMessage round trip (this process -> w32desk -> the window's process and
// back) beside a raw round trip of 64 bytes over the same kind of socket (AF_UNIX
// SOCK_SEQPACKET) to a forked echo process, so the cost the desktop adds shows as a ratio.
// The two kinds run in alternating rounds of equal length, and each is reported by its
// fastest round, so that a busy machine slows both alike and the ratio stays steady.
#include <benchmark/benchmark.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kRounds = 25;
constexpr benchmark::IterationCount kTripsPerRound = 1000;

std::vector<double> g_raw_ns;   // nanoseconds per raw round trip, one entry per round
std::vector<double> g_send_ns;  // nanoseconds per SendMessage round trip, one entry per round
HWND g_echo_window = nullptr;
int g_raw_socket = -1;  // this end of the socket pair to the raw echo process

// A child process that exits with its parent's benchmark run: killed and reaped on scope end.
struct Child {
    pid_t pid = -1;
    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

bool read_exactly(int fd, void* buffer, size_t size, int timeout_ms) {
    auto* p = static_cast<char*>(buffer);
    while (size > 0) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, timeout_ms) <= 0) return false;
        ssize_t n = ::read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Starts w32desk on a socket in `dir`; false when it does not report ready in time.
bool start_desktop(const std::string& socket_path, Child& desktop) {
    int ready[2];
    if (::pipe(ready) != 0) return false;
    desktop.pid = ::fork();
    if (desktop.pid == 0) {
        ::close(ready[0]);
        std::string fd = std::to_string(ready[1]);
        ::execl(TQ_W32DESK_PATH, TQ_W32DESK_PATH, "--socket", socket_path.c_str(), "--ready-fd",
                fd.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte = 0;
    bool ok = desktop.pid > 0 && read_exactly(ready[0], &byte, 1, 10000);
    ::close(ready[0]);
    return ok;
}

LRESULT CALLBACK echo_procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_USER) return static_cast<LRESULT>(wParam + 1);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The window's process: a window answering WM_USER with wParam + 1, its handle sent up the
// pipe, then a message loop until it is killed.
[[noreturn]] void run_echo_window(int handle_pipe) {
    WNDCLASS wc{};
    wc.lpfnWndProc = echo_procedure;
    wc.lpszClassName = "BenchEcho";
    HWND hwnd = nullptr;
    if (RegisterClass(&wc))
        hwnd = CreateWindowEx(0, "BenchEcho", "echo", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, nullptr, nullptr);
    uint64_t value = reinterpret_cast<uintptr_t>(hwnd);
    if (::write(handle_pipe, &value, sizeof value) != sizeof value || !hwnd) ::_exit(1);
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0) > 0) DispatchMessage(&msg);
    ::_exit(0);
}

bool start_echo_window(Child& child) {
    int handle[2];
    if (::pipe(handle) != 0) return false;
    child.pid = ::fork();
    if (child.pid == 0) {
        ::close(handle[0]);
        run_echo_window(handle[1]);
    }
    ::close(handle[1]);
    uint64_t value = 0;
    bool ok = child.pid > 0 && read_exactly(handle[0], &value, sizeof value, 10000) && value;
    ::close(handle[0]);
    g_echo_window = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
    return ok;
}

void record(benchmark::State& state, std::chrono::steady_clock::duration elapsed, std::vector<double>& out) {
    if (state.iterations() == 0) return;
    out.push_back(std::chrono::duration<double, std::nano>(elapsed).count() /
                  static_cast<double>(state.iterations()));
}

// A forked process that echoes every datagram back on its end of a socket pair.
bool start_raw_echo(Child& echo) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) return false;
    echo.pid = ::fork();
    if (echo.pid == 0) {
        ::close(pair[0]);
        char buffer[64];
        for (;;) {
            ssize_t n = ::read(pair[1], buffer, sizeof buffer);
            if (n <= 0 || ::write(pair[1], buffer, static_cast<size_t>(n)) != n) ::_exit(0);
        }
    }
    ::close(pair[1]);
    g_raw_socket = pair[0];
    return echo.pid > 0;
}

void raw_round(benchmark::State& state) {
    char out[64], in[64];
    std::memset(out, 'x', sizeof out);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (::write(g_raw_socket, out, sizeof out) != sizeof out ||
            ::read(g_raw_socket, in, sizeof in) != sizeof in) {
            state.SkipWithError("echo failed");
            return;
        }
        benchmark::DoNotOptimize(in);
    }
    record(state, std::chrono::steady_clock::now() - start, g_raw_ns);
}

void send_round(benchmark::State& state) {
    if (SendMessage(g_echo_window, WM_USER, 41, 0) != 42)
        return state.SkipWithError("the echo window does not answer");
    WPARAM i = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        LRESULT r = SendMessage(g_echo_window, WM_USER, i, 0);
        if (r != static_cast<LRESULT>(i + 1)) {
            state.SkipWithError("wrong answer");
            return;
        }
        ++i;
    }
    record(state, std::chrono::steady_clock::now() - start, g_send_ns);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    char dir_template[] = "/tmp/tq-send-bench-XXXXXX";
    if (!::mkdtemp(dir_template)) return 1;
    std::string dir = dir_template;
    std::string socket_path = dir + "/desktop";
    int status = 1;
    {
        // Declared first so it is killed last; SIGKILL, because a desktop that ends cleanly
        // takes the processes of its clients (this one included) with it.
        Child desktop;
        Child echo_window;
        Child raw_echo;
        if (!start_raw_echo(raw_echo)) {
            std::fprintf(stderr, "send_message_bench: the raw echo process did not start\n");
        } else if (!start_desktop(socket_path, desktop)) {
            std::fprintf(stderr, "send_message_bench: w32desk did not start\n");
        } else {
            ::setenv("W32_DESKTOP", socket_path.c_str(), 1);
            // Forked before this process makes any window call, so it has its own connection.
            if (!start_echo_window(echo_window)) {
                std::fprintf(stderr, "send_message_bench: the echo window did not appear\n");
            } else {
                for (int round = 0; round < kRounds; ++round) {
                    std::string n = std::to_string(round);
                    benchmark::RegisterBenchmark(("RawSeqpacketRoundTrip/round:" + n).c_str(), raw_round)
                        ->Iterations(kTripsPerRound)->UseRealTime();
                    benchmark::RegisterBenchmark(("SendMessageRoundTrip/round:" + n).c_str(), send_round)
                        ->Iterations(kTripsPerRound)->UseRealTime();
                }
                benchmark::RunSpecifiedBenchmarks();
                if (!g_raw_ns.empty() && !g_send_ns.empty()) {
                    double raw = *std::min_element(g_raw_ns.begin(), g_raw_ns.end());
                    double send = *std::min_element(g_send_ns.begin(), g_send_ns.end());
                    std::printf("fastest of %zu rounds each: SendMessage round trip %.0f ns, raw round trip "
                                "%.0f ns: %.2fx\n",
                                std::min(g_raw_ns.size(), g_send_ns.size()), send, raw, send / raw);
                }
                status = 0;
            }
        }
    }
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}
