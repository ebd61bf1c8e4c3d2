// The per-thread connection and wait loop.
#include "platform/win/client/core/link.h"

#include "platform/win/client/core/messaging.h"

#include <w32/desktop_link.h>
#include "platform/win/proto/desktop_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <ctime>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace w32::client {

uint64_t now_ms() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

Link::Link(wire::UniqueFd socket, wire::Role role) : socket_(std::move(socket)), role_(role) {}

// Every frame goes out whole or not at all; one the desktop would discard is never sent.
bool Link::send(std::span<const uint8_t> frame) {
    if (frame.size() > wire::kMaxFrame) return false;
    if (wire::send_frame(socket_.get(), frame, {}, false) != wire::IoResult::Done) alive_ = false;
    ++frames_sent_;
    return alive_;
}

void Link::post(wire::Writer& frame) {
    if (alive_) send(frame.finish());
}

void Link::report_taken(bool unless_few) {
    auto& ts = thread_state();
    // Reported in batches while more wait in the queue, at once when the queue is empty (a
    // reader that goes to sleep on its last message leaves an exact count), and always
    // before waiting.
    if (ts.posted_taken == 0) return;
    if (unless_few && ts.posted_taken < 256 &&
        std::any_of(ts.posted.begin(), ts.posted.end(), [](auto& q) { return q.from_desktop; }))
        return;
    wire::Writer w(wire::Op::PostedTaken);
    w.u32(ts.posted_taken);
    ts.posted_taken = 0;
    post(w);
}

void Link::announce_waiting() {
    if (!thread_state().waiting_for_messages) return;
    say_waiting();
}

void Link::announce_idle() {
    // Only a thread's own link speaks for its queues; the hook thread has none that matter.
    if (role_ != wire::Role::Thread || quiet_depth_ > 0) return;
    say_waiting();
}

void Link::say_waiting() {
    auto& ts = thread_state();
    if (!ts.posted.empty() || !ts.input.empty() || !kept_sent_.empty()) return;
    if (announced_ == std::make_pair(frames_seen_, frames_sent_)) return;
    report_taken(false);
    wire::Writer w(wire::Op::Waiting);
    w.u32(frames_seen_);
    post(w);
    announced_ = std::make_pair(frames_seen_, frames_sent_);
}

Answer Link::call(wire::Writer& request, Wait wait) {
    Answer gone;
    if (!alive_) return gone;
    uint32_t seq = next_seq_++;
    auto& frame = request.finish();
    std::memcpy(frame.data() + 8, &seq, 4);
    if (!send(frame)) {
        if (alive_) gone.status = wire::Status::BadFrame;
        return gone;
    }
    if (wait == Wait::Quiet) ++quiet_depth_;
    while (alive_ && !answers_.count(seq)) {
        if (wait == Wait::Serving && quiet_depth_ == 0) {
            serve_kept();
            // Serving may itself have taken the answer off the socket.
            if (answers_.count(seq)) break;
        }
        if (!receive_one(-1)) break;
    }
    if (wait == Wait::Quiet) --quiet_depth_;
    auto it = answers_.find(seq);
    if (it == answers_.end()) return gone;
    Answer a = std::move(it->second);
    answers_.erase(it);
    return a;
}

bool Link::pump(const std::function<bool()>& until, std::optional<uint64_t> deadline_ms) {
    for (;;) {
        if (quiet_depth_ == 0) serve_kept();
        if (until()) return true;
        if (!alive_) return false;
        int timeout = -1;
        if (deadline_ms) {
            uint64_t now = now_ms();
            if (now >= *deadline_ms) return false;
            timeout = static_cast<int>(std::min<uint64_t>(*deadline_ms - now, 60000));
        }
        announce_waiting();
        receive_one(timeout);
    }
}

void Link::drain() {
    while (alive_ && receive_one(0)) {
    }
}

void Link::serve_kept() {
    while (!kept_sent_.empty() && quiet_depth_ == 0) {
        wire::Datagram d = std::move(kept_sent_.front());
        kept_sent_.pop_front();
        serve(d);
    }
}

// Waits up to timeout_ms (-1 forever) for one frame and takes it; false when nothing came.
bool Link::receive_one(int timeout_ms) {
    // Waiting for ever or not at all needs no poll: the receive itself blocks or not.
    if (timeout_ms > 0) {
        pollfd p{socket_.get(), POLLIN, 0};
        int n;
        do {
            n = ::poll(&p, 1, timeout_ms);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
    }
    wire::Datagram d;
    auto r = wire::receive_frame(socket_.get(), room_, d, timeout_ms >= 0);
    if (r == wire::IoResult::WouldBlock) return false;
    if (r != wire::IoResult::Done) {
        alive_ = false;
        return false;
    }
    take(d);
    return true;
}

void Link::take(wire::Datagram& d) {
    wire::Header h;
    if (!wire::parse_header(d.bytes, h)) return;
    if (h.op != static_cast<uint16_t>(wire::Op::Reply)) ++frames_seen_;
    wire::Reader r(std::span<const uint8_t>(d.bytes).subspan(wire::kHeaderSize));
    switch (static_cast<wire::Op>(h.op)) {
    case wire::Op::Reply: {
        Answer a;
        a.status = static_cast<wire::Status>(r.u32());
        // A reply too short for its status is an answer that says nothing.
        if (!r.ok()) a.status = wire::Status::BadFrame;
        if (r.ok()) a.payload.assign(d.bytes.begin() + wire::kHeaderSize + 4, d.bytes.end());
        a.fds = std::move(d.fds);
        answers_[h.reply_to] = std::move(a);
        return;
    }
    case wire::Op::Posted:
    case wire::Op::Input: {
        QueuedMessage q;
        q.msg.hwnd = to_hwnd(r.u32());
        q.msg.message = r.u32();
        q.msg.wParam = static_cast<WPARAM>(r.u64());
        q.msg.lParam = static_cast<LPARAM>(r.i64());
        if (carries_pointers(q.msg.message)) {
            // Dropped, but counted as taken so the desktop's quota for this thread stays true.
            if (r.ok() && static_cast<wire::Op>(h.op) != wire::Op::Input)
                thread_state().posted_taken++;
            return;
        }
        if (static_cast<wire::Op>(h.op) == wire::Op::Input) {
            q.msg.time = r.u32();
            q.msg.pt.x = r.i32();
            q.msg.pt.y = r.i32();
            q.key_state = r.bytes(256);
            q.input = true;
            if (r.ok()) {
                thread_state().input.push_back(std::move(q));
                thread_state().arrivals++;
            }
        } else {
            q.msg.pt.x = r.i32();
            q.msg.pt.y = r.i32();
            q.msg.time = static_cast<DWORD>(now_ms());
            q.from_desktop = true;
            if (r.ok()) {
                thread_state().posted.push_back(std::move(q));
                thread_state().arrivals++;
            }
        }
        return;
    }
    case wire::Op::Sent:
    case wire::Op::WindowsGone:
        if (quiet_depth_ > 0)
            kept_sent_.push_back(std::move(d));
        else
            serve(d);
        return;
    case wire::Op::HookCall:
        serve_hook_call(d);
        return;
    default:
        return;
    }
}

void Link::serve(wire::Datagram& d) {
    wire::Header h;
    if (!wire::parse_header(d.bytes, h)) return;
    if (h.op == static_cast<uint16_t>(wire::Op::WindowsGone))
        serve_windows_gone(d);
    else
        serve_sent(d);
}

// Windows of this thread that went with a window of another thread (an owner whose process
// ended): they get their WM_DESTROY, parents before children, then WM_NCDESTROY, and the
// process forgets them, so no call reaches a dead window's procedure.
void Link::serve_windows_gone(wire::Datagram& d) {
    wire::Reader r(std::span<const uint8_t>(d.bytes).subspan(wire::kHeaderSize));
    uint32_t n = r.u32();
    std::vector<HWND> gone;
    for (uint32_t i = 0; i < n && r.ok() && i < wire::kMaxText / 4; ++i) gone.push_back(to_hwnd(r.u32()));
    if (!r.done()) return;
    std::erase_if(gone, [](HWND h) { return !is_this_thread(h); });
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) call_local(*it, WM_DESTROY, 0, 0);
    for (HWND h : gone) call_local(h, WM_NCDESTROY, 0, 0);
    Process& p = process();
    std::lock_guard g(p.lock);
    for (HWND h : gone) p.windows.erase(from_hwnd(h));
}

void Link::serve_sent(wire::Datagram& d) {
    wire::Reader r(std::span<const uint8_t>(d.bytes).subspan(wire::kHeaderSize));
    uint32_t id = r.u32();
    HWND hwnd = to_hwnd(r.u32());
    UINT msg = r.u32();
    WPARAM wp = static_cast<WPARAM>(r.u64());
    LPARAM lp = static_cast<LPARAM>(r.i64());
    uint32_t flags = r.u32();
    std::vector<uint8_t> blob = r.bytes();
    if (!r.done()) return;
    std::vector<uint8_t> out;
    auto& ts = thread_state();
    ++ts.send_depth;
    LRESULT result = receive_sent_message(hwnd, msg, wp, lp, blob, out);
    --ts.send_depth;
    if (flags & 1) return;  // a notification: nobody waits
    wire::Writer w(wire::Op::SendReply);
    w.u32(id).i64(result).bytes(out);
    post(w);
    // The thread says again that it waits, even when it was waiting when the message came:
    // its earlier word may have crossed the message on the way, and then the desktop never
    // counted it as waiting (the desktop would wait for idleness for ever).
}

namespace {

wire::UniqueFd open_desktop(wire::Role role) {
    Process& p = process();
    const wire::DesktopPath where = wire::desktop_socket_path(std::getenv("W32_DESKTOP"));
    if (!where.error.empty()) {
        static std::once_flag told;
        std::call_once(told, [&] { std::fprintf(stderr, "w32: %s\n", where.error.c_str()); });
        return {};
    }
    const char* path = where.path.c_str();
    int fd = wire::connect_desktop(path);  // sized to send the largest frame
    if (fd < 0) {
        std::fprintf(stderr, "w32: cannot reach the desktop at %s: %s (start one with w32desk, or set "
                             "W32_DESKTOP to a desktop's name or socket path)\n",
                     path, std::strerror(errno));
        return {};
    }
    wire::UniqueFd socket(fd);
    wire::Writer hello(wire::Op::Hello, 1);
    char exe[4096];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    exe[n > 0 ? n : 0] = 0;
    hello.u32(static_cast<uint32_t>(role)).i32(static_cast<int32_t>(::syscall(SYS_gettid))).str(exe);
    if (wire::send_frame(fd, hello.finish(), {}, false) != wire::IoResult::Done) return {};
    wire::Datagram d;
    if (wire::receive_frame(fd, d, false) != wire::IoResult::Done) return {};
    wire::Header h;
    if (!wire::parse_header(d.bytes, h) || h.op != static_cast<uint16_t>(wire::Op::Reply)) return {};
    std::lock_guard g(p.lock);
    if (!p.info && !d.fds.empty()) {
        void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, d.fds[0].get(), 0);
        if (page != MAP_FAILED) p.info = static_cast<const wire::InfoPage*>(page);
        p.desktop_path = path;
    }
    return socket;
}

}  // namespace

Link* link() {
    auto& ts = thread_state();
    if (ts.arming_journal) arm_journal_hooks();
    if (ts.link) return ts.link->alive() ? ts.link.get() : nullptr;
    wire::UniqueFd socket = open_desktop(wire::Role::Thread);
    if (!socket) return nullptr;
    ts.link = std::make_unique<Link>(std::move(socket), wire::Role::Thread);
    register_system_classes_once();
    return ts.link.get();
}

wire::UniqueFd open_service_connection() { return open_desktop(wire::Role::Service); }

Answer request(wire::Writer& w, Wait wait) {
    Link* l = link();
    if (!l) return {};
    return l->call(w, wait);
}

std::optional<WindowFacts> window_facts(HWND h) {
    wire::Writer w(wire::Op::WindowInfo);
    w.u32(from_hwnd(h));
    Answer a = request(w);
    if (!a.ok()) return std::nullopt;
    auto r = a.reader();
    WindowFacts f;
    f.class_name = r.str();
    f.text = r.str();
    f.class_style = r.u32();
    f.style = r.u32();
    f.exstyle = r.u32();
    f.id = r.u32();
    f.parent = r.u32();
    f.owner = r.u32();
    f.rect = {r.i32(), r.i32(), r.i32(), r.i32()};
    f.client = {r.i32(), r.i32(), r.i32(), r.i32()};
    f.pid = r.i32();
    f.tid = r.i32();
    f.has_menu = r.u32() != 0;
    f.instance = r.u64();
    f.visible = r.u32() != 0;
    if (!r.ok()) return std::nullopt;
    return f;
}

}  // namespace w32::client

extern "C" __attribute__((visibility("default"))) int w32_connect_desktop(void) {
    return w32::client::link() ? 0 : 1;
}

extern "C" __attribute__((visibility("default"))) int w32_desktop_lost(void) {
    auto& ts = w32::client::thread_state();
    if (!ts.link) return 0;
    ts.link->drain();
    return ts.link->alive() ? 0 : 1;
}
