// The floor a screen request is measured against: one 512-byte frame each way over TCP on
// loopback (TCP_NODELAY, as the transport sets it) to a forked echo process, timed in rounds
// that alternate with rounds of screen requests, so the report is a ratio that the machine's
// load mostly cancels.
#pragma once

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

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

constexpr int kRounds = 25;
constexpr benchmark::IterationCount kTripsPerRound = 500;

inline double ns_per_iteration(benchmark::State &state,
                               std::chrono::steady_clock::duration elapsed) {
    return std::chrono::duration<double, std::nano>(elapsed).count() /
           static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Runs alternating rounds of equal length: raw round trips to an echo process on
// `echo_address`, and `request` (one screen request; false when it failed). Each kind is
// reported by its fastest round, so that a busy machine slows both alike and the ratio stays
// steady; prints the two times and the ratio.
inline int run_alternating_rounds(int argc, char **argv, const char *what, const char *echo_address,
                                  std::function<bool()> request) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TcpEcho echo(echo_address);
    if (!echo.ready()) {
        std::fprintf(stderr, "the echo process did not start\n");
        return 1;
    }
    std::vector<double> raw_ns, request_ns;
    auto raw_round = [&](benchmark::State &state) {
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            if (!echo.round_trip()) return state.SkipWithError("echo failed");
        raw_ns.push_back(ns_per_iteration(state, std::chrono::steady_clock::now() - start));
    };
    auto request_round = [&](benchmark::State &state) {
        auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
            if (!request()) return state.SkipWithError("screen request failed");
        request_ns.push_back(ns_per_iteration(state, std::chrono::steady_clock::now() - start));
    };
    for (int round = 0; round < kRounds; ++round) {
        std::string n = std::to_string(round);
        benchmark::RegisterBenchmark(("RawTcpRoundTrip/round:" + n).c_str(), raw_round)
            ->Iterations(kTripsPerRound)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("ScreenRequest/round:" + n).c_str(), request_round)
            ->Iterations(kTripsPerRound)
            ->UseRealTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (raw_ns.empty() || request_ns.empty()) return 1;
    double raw = *std::min_element(raw_ns.begin(), raw_ns.end());
    double screen = *std::min_element(request_ns.begin(), request_ns.end());
    std::printf(
        "fastest of %zu rounds each: %s %.1f us, raw 512-byte TCP round trip %.1f us: "
        "%.2fx\n",
        std::min(raw_ns.size(), request_ns.size()), what, screen / 1000, raw / 1000, screen / raw);
    return 0;
}

}  // namespace roundtrip
