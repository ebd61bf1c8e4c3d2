// The floor a screen request is measured against: one 512-byte frame each way over TCP on
// loopback (TCP_NODELAY, as the transport sets it) to a forked echo process, timed in the same
// run as the screen requests, so the report is a ratio that the machine's load mostly cancels.
#pragma once

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace roundtrip {

constexpr std::size_t kFrame = 512;

// Reads or writes exactly `size` bytes; false when the peer went.
template <typename Io>
bool whole(Io io, int fd, std::uint8_t *bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = io(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
inline bool read_whole(int fd, std::uint8_t *bytes, std::size_t size) {
    return whole([](int f, std::uint8_t *b, std::size_t s) { return ::recv(f, b, s, 0); }, fd,
                 bytes, size);
}
inline bool write_whole(int fd, std::uint8_t *bytes, std::size_t size) {
    return whole(
        [](int f, std::uint8_t *b, std::size_t s) { return ::send(f, b, s, MSG_NOSIGNAL); }, fd,
        bytes, size);
}

inline void no_delay(int fd) {
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// An echo process on `address` (any free port) and this process's connection to it.
class TcpEcho {
  public:
    explicit TcpEcho(const char *address) {
        int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &local.sin_addr);
        socklen_t length = sizeof local;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&local), length) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
            if (listener >= 0) ::close(listener);
            return;
        }
        echo_ = ::fork();
        if (echo_ == 0) serve(listener);
        ::close(listener);
        if (echo_ < 0) return;
        connection_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connection_ >= 0 &&
            ::connect(connection_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
            ::close(connection_);
            connection_ = -1;
        }
        if (connection_ >= 0) no_delay(connection_);
    }
    ~TcpEcho() {
        if (connection_ >= 0) ::close(connection_);
        if (echo_ > 0) {
            ::kill(echo_, SIGKILL);
            ::waitpid(echo_, nullptr, 0);
        }
    }
    TcpEcho(const TcpEcho &) = delete;
    TcpEcho &operator=(const TcpEcho &) = delete;

    bool ready() const { return connection_ >= 0; }
    bool round_trip() {
        return write_whole(connection_, out_.data(), kFrame) &&
               read_whole(connection_, in_.data(), kFrame);
    }

  private:
    [[noreturn]] static void serve(int listener) {
        int fd = ::accept(listener, nullptr, nullptr);
        if (fd >= 0) no_delay(fd);
        std::array<std::uint8_t, kFrame> frame{};
        while (fd >= 0 && read_whole(fd, frame.data(), kFrame) &&
               write_whole(fd, frame.data(), kFrame)) {
        }
        ::_exit(0);
    }

    pid_t echo_ = -1;
    int connection_ = -1;
    std::array<std::uint8_t, kFrame> out_{};
    std::array<std::uint8_t, kFrame> in_{};
};

// Nanoseconds per iteration of the raw round trip and of the screen request, last run of each.
struct Times {
    double raw_ns = 0;
    double screen_ns = 0;
};
inline Times &times() {
    static Times measured;
    return measured;
}

inline void record(benchmark::State &state, std::chrono::steady_clock::duration elapsed,
                   double &out) {
    if (state.iterations() == 0) return;
    out = std::chrono::duration<double, std::nano>(elapsed).count() /
          static_cast<double>(state.iterations());
}

inline void measure_raw_round_trips(benchmark::State &state, const char *address) {
    TcpEcho echo(address);
    if (!echo.ready()) {
        state.SkipWithError("the echo process did not start");
        return;
    }
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!echo.round_trip()) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    record(state, std::chrono::steady_clock::now() - start, times().raw_ns);
}

// Runs the registered benchmarks (the raw round trip first) and prints the screen request's
// time as a multiple of the raw round trip.
inline int run_and_report_ratio(int argc, char **argv, const char *what) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Times &t = times();
    if (t.raw_ns <= 0 || t.screen_ns <= 0) return 1;
    std::printf("%s %.1f us, raw 512-byte TCP round trip %.1f us: %.2fx\n", what,
                t.screen_ns / 1000, t.raw_ns / 1000, t.screen_ns / t.raw_ns);
    return 0;
}

}  // namespace roundtrip
