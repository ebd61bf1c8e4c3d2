// The server's single thread: an epoll set of sockets plus one timerfd that serves every
// deadline (send and hook time-outs, input consumption, playback delays). Nothing here ever
// blocks on a client.
#pragma once

#include "platform/win/proto/socket_io.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>

namespace w32::server {

using Clock = std::chrono::steady_clock;
using TimerId = uint64_t;

class EventLoop {
  public:
    EventLoop();
    // fd readable -> on_readable(fd); fd writable (only while asked for) -> on_writable(fd).
    void watch(int fd, std::function<void()> on_readable);
    void want_writable(int fd, bool want, std::function<void()> on_writable = {});
    void unwatch(int fd);
    TimerId after(std::chrono::milliseconds delay, std::function<void()> fire);
    void cancel(TimerId id);
    // Runs until stop(); returns false if epoll itself failed.
    bool run();
    void stop() { running_ = false; }

  private:
    void arm_timer();
    void fire_due_timers();
    wire::UniqueFd epoll_;
    wire::UniqueFd timer_fd_;
    struct Watch {
        std::function<void()> readable;
        std::function<void()> writable;
        bool wants_write = false;
    };
    std::unordered_map<int, Watch> watches_;
    std::multimap<Clock::time_point, TimerId> deadlines_;
    std::unordered_map<TimerId, std::pair<Clock::time_point, std::function<void()>>> timers_;
    TimerId next_timer_ = 1;
    bool running_ = true;
};

}  // namespace w32::server
