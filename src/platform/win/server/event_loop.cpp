// epoll + timerfd loop.
#include "platform/win/server/event_loop.h"

#include <cerrno>
#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace w32::server {

// The timerfd is added to the epoll set once and serves every deadline; arm_timer points it at the
// earliest one. It is non-blocking so that the drain loop in fire_due_timers ends once the count
// is read.
EventLoop::EventLoop()
    : epoll_(::epoll_create1(EPOLL_CLOEXEC)),
      timer_fd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = timer_fd_.get();
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, timer_fd_.get(), &ev);
}

// Watches for reading only; writable interest is switched on and off later through want_writable.
void EventLoop::watch(int fd, std::function<void()> on_readable) {
    watches_[fd].readable = std::move(on_readable);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &ev);
}

void EventLoop::want_writable(int fd, bool want, std::function<void()> on_writable) {
    auto it = watches_.find(fd);
    // Does nothing, and keeps the old writable callback, when the fd is not watched or its
    // interest is already `want`.
    if (it == watches_.end() || it->second.wants_write == want) return;
    it->second.wants_write = want;
    if (on_writable) it->second.writable = std::move(on_writable);
    epoll_event ev{};
    // EPOLLIN stays set in both cases, so reads go on while a write is pending.
    ev.events = EPOLLIN | (want ? static_cast<uint32_t>(EPOLLOUT) : 0u);
    ev.data.fd = fd;
    ::epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, fd, &ev);
}

void EventLoop::unwatch(int fd) {
    if (watches_.erase(fd)) ::epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd, nullptr);
}

// timers_ holds each callback by id, and deadlines_ orders the ids by time, with several allowed
// at one instant. The timer is re-armed because the new deadline may now be the earliest.
TimerId EventLoop::after(std::chrono::milliseconds delay, std::function<void()> fire) {
    TimerId id = next_timer_++;
    auto when = Clock::now() + delay;
    timers_.emplace(id, std::make_pair(when, std::move(fire)));
    deadlines_.emplace(when, id);
    arm_timer();
    return id;
}

void EventLoop::cancel(TimerId id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    // Several timers can share a time point, so only the entry with this id is removed. The
    // timerfd is not re-armed: a wake-up for a cancelled deadline finds nothing due and arms for
    // the next one.
    auto range = deadlines_.equal_range(it->second.first);
    for (auto d = range.first; d != range.second; ++d) {
        if (d->second == id) {
            deadlines_.erase(d);
            break;
        }
    }
    timers_.erase(it);
}

void EventLoop::arm_timer() {
    itimerspec next_expiry{};
    if (!deadlines_.empty()) {
        auto wait = deadlines_.begin()->first - Clock::now();
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        // A deadline already past gives a negative count. It becomes 1000 ns, so the timer fires
        // at once instead of being switched off by a zero it_value.
        if (ns < 1000) ns = 1000;  // zero would disarm the timer
        next_expiry.it_value.tv_sec = ns / 1000000000;
        next_expiry.it_value.tv_nsec = ns % 1000000000;
    }
    ::timerfd_settime(timer_fd_.get(), 0, &next_expiry, nullptr);
}

void EventLoop::fire_due_timers() {
    uint64_t expirations;
    // Empties the expiration counter; the non-blocking read fails once it is zero.
    while (::read(timer_fd_.get(), &expirations, sizeof expirations) > 0) {
    }
    auto now = Clock::now();
    // The callback is moved out and its entry erased before it runs. A callback may add or cancel
    // timers, so the earliest deadline is looked up again on each pass.
    while (!deadlines_.empty() && deadlines_.begin()->first <= now) {
        TimerId id = deadlines_.begin()->second;
        deadlines_.erase(deadlines_.begin());
        auto it = timers_.find(id);
        if (it == timers_.end()) continue;
        auto fire = std::move(it->second.second);
        timers_.erase(it);
        fire();
    }
    arm_timer();
}

bool EventLoop::run() {
    std::vector<epoll_event> events(64);
    while (running_) {
        // The wait has no time-out; deadlines wake it through the timerfd.
        int n = ::epoll_wait(epoll_.get(), events.data(), static_cast<int>(events.size()), -1);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Checking running_ here means a stop() from a handler skips the events still left in this
        // batch.
        for (int i = 0; i < n && running_; ++i) {
            int fd = events[i].data.fd;
            if (fd == timer_fd_.get()) {
                fire_due_timers();
                continue;
            }
            // Copies: a handler may unwatch (and so destroy) its own entry.
            auto it = watches_.find(fd);
            if (it == watches_.end()) continue;
            // The writable handler runs first. Its entry is looked up again afterwards because the
            // handler may have unwatched the fd.
            if ((events[i].events & EPOLLOUT) && it->second.writable) {
                auto writable = it->second.writable;
                writable();
                it = watches_.find(fd);
                if (it == watches_.end()) continue;
            }
            // Hang-up and error also go to the readable handler, which learns of them from its
            // read.
            if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                auto readable = it->second.readable;
                readable();
            }
        }
    }
    return true;
}

}  // namespace w32::server
