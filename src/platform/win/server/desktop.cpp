// Connections of the desktop: accepting clients, reading their frames, writing without ever
// blocking (a client that stops reading is dropped once its backlog passes a bound), and
// everything a client leaves behind when it goes.
#include "platform/win/server/desktop.h"
#include "platform/win/server/screen.h"

#include "platform/win/common/metrics.h"
#include "platform/win/server/input.h"
#include "platform/win/server/request.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace w32::server {

namespace {
// Running and not a zombie waiting for its parent to collect it.
bool process_alive(int32_t pid) {
    // Reads /proc/<pid>/stat; a missing file means the process is gone.
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
    FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char line[512] = {};
    bool alive = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    // The state letter follows the last ')' and a space. Searching from the end copes with a
    // command name that itself holds ')'. A line that could not be read counts as not alive.
    const char* close_paren = std::strrchr(line, ')');
    return alive && !(close_paren && close_paren[1] == ' ' && close_paren[2] == 'Z');
}
// A client that lets this much pile up unread is stuck or hostile.
constexpr std::size_t kMaxBacklog = 8 * 1024 * 1024;
// Malformed frames tolerated before the client is dropped.
constexpr int kMaxBadFrames = 8;
}  // namespace

Desktop::Desktop(Options options)
    // metrics_ is declared first, so it is built from the argument before that is moved.
    : metrics_(options.screen_width, options.screen_height, options.double_click_ms),
      options_(std::move(options)) {
    // A 4096-byte shared page that clients map. If creating, sizing or mapping it fails, info_
    // stays null, and every write to the page checks for that.
    info_memory_.reset(::memfd_create("w32-desktop-info", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (info_memory_ && ::ftruncate(info_memory_.get(), 4096) == 0) {
        void* p = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, info_memory_.get(), 0);
        if (p != MAP_FAILED) info_ = static_cast<wire::InfoPage*>(p);
    }
    if (info_) {
        info_->magic = wire::kInfoMagic;
        info_->screen_width = static_cast<uint32_t>(options_.screen_width);
        info_->screen_height = static_cast<uint32_t>(options_.screen_height);
        info_->double_click_time = options_.double_click_ms;
        info_->caret_blink_time = 530;
        for (int i = 0; i < wire::kMetricCount; ++i) info_->metrics[i] = metrics_.system_metric(i);
        for (int i = 0; i < wire::kColorCount; ++i) info_->colors[i] = sys_color(i);
        // Copies at most one byte less than the field holds; ftruncate zero-filled the page, so
        // the name stays NUL-terminated.
        options_.font_directory.copy(info_->font_directory, sizeof info_->font_directory - 1);
    }
    Window desk;
    // The desktop window takes the first handle allocated here and covers the whole screen.
    desk.handle = desktop_window_ = allocate_handle();
    desk.class_name = "#32769";
    desk.style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    desk.rect = {0, 0, options_.screen_width, options_.screen_height};
    windows_.emplace(desk.handle, std::move(desk));
    input_ = std::make_unique<InputSystem>(*this);
    requests_ = std::make_unique<RequestTable>();
}

Desktop::~Desktop() {
    // The memfd itself is closed by its UniqueFd.
    if (info_) ::munmap(info_, 4096);
}

void Desktop::log(const std::string& line) {
    if (options_.log_path.empty()) return;
    // The file is reopened for each line in append mode, so each line is flushed to the file as it
    // is logged; with no log path, nothing is written.
    if (FILE* f = std::fopen(options_.log_path.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

void Desktop::log_timeout(uint64_t& counter, const std::string& line) {
    // The counter is raised before logging, so the third time-out reads "(3 so far)".
    ++counter;
    log(line + " (" + std::to_string(counter) + " so far)");
}

bool Desktop::listen() {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (options_.socket_path.empty() || options_.socket_path.size() >= sizeof addr.sun_path) {
        std::fprintf(stderr, "w32desk: the socket path must be 1 to %zu characters\n",
                     sizeof addr.sun_path - 1);
        return false;
    }
    std::strcpy(addr.sun_path, options_.socket_path.c_str());
    // Non-blocking, so accept_clients can drain pending connections until accept fails.
    listener_.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    // A socket file left by a desktop that died is replaced; a live desktop is not.
    if (::access(addr.sun_path, F_OK) == 0) {
        // A successful connect means a desktop answers there. A failed connect means the file is
        // stale, and it is removed before binding.
        int probe = wire::connect_desktop(addr.sun_path);
        if (probe >= 0) {
            ::close(probe);
            std::fprintf(stderr, "w32desk: a desktop is already running at %s\n", addr.sun_path);
            return false;
        }
        ::unlink(addr.sun_path);
    }
    // A failed socket() call from above is reported here too, along with bind and listen errors;
    // at most 64 pending connections are queued.
    if (!listener_ || ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_.get(), 64) != 0) {
        std::fprintf(stderr, "w32desk: cannot listen on %s: %s\n", addr.sun_path,
                     std::strerror(errno));
        return false;
    }
    loop_.watch(listener_.get(), [this] { accept_clients(); });
    return true;
}

void Desktop::watch_signals(const sigset_t& signals) {
    ::sigprocmask(SIG_BLOCK, &signals, nullptr);
    signal_fd_.reset(::signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
    if (signal_fd_) loop_.watch(signal_fd_.get(), [this] { loop_.stop(); });
}

int Desktop::run() {
    bool ok = loop_.run();
    // End the processes of every client, so that nothing outlives its desktop; the process
    // that started the desktop and the control tools are left to end themselves.
    std::vector<int32_t> pids;
    // Each process is signalled once. Pids of 0 or less, this process, its parent and control
    // connections are left alone.
    for (auto& [id, c] : connections_)
        if (c->pid > 0 && c->pid != ::getpid() && c->pid != ::getppid() && c->role != wire::Role::Control &&
            std::find(pids.begin(), pids.end(), c->pid) == pids.end())
            pids.push_back(c->pid);
    for (int32_t pid : pids) ::kill(pid, SIGTERM);
    // Clearing the map closes every client socket.
    connections_.clear();
    if (!options_.socket_path.empty()) ::unlink(options_.socket_path.c_str());
    if (!pids.empty()) {
        // Up to 40 checks 50 ms apart, two seconds in all, before any survivor gets SIGKILL.
        for (int i = 0; i < 40; ++i) {
            bool alive = false;
            for (int32_t pid : pids) alive |= process_alive(pid);
            if (!alive) break;
            ::usleep(50 * 1000);
        }
        for (int32_t pid : pids)
            if (process_alive(pid)) ::kill(pid, SIGKILL);
    }
    return ok ? 0 : 1;
}

void Desktop::accept_clients() {
    for (;;) {
        int fd = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // Returns once accept fails, normally when no connection is pending.
        if (fd < 0) return;
        ucred cred{};
        socklen_t len = sizeof cred;
        ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len);
        // Only the desktop's own user may drive it.
        if (cred.uid != ::getuid()) {
            ::close(fd);
            continue;
        }
        // The thread id starts at 0.
        ConnId id = add_connection(wire::UniqueFd(fd), cred.pid, 0);
        loop_.watch(fd, [this, id] { read_client(id); });
    }
}

ConnId Desktop::add_connection(wire::UniqueFd socket, int32_t pid, int32_t tid) {
    auto c = std::make_unique<Connection>();
    c->id = next_conn_++;
    c->pid = pid;
    c->tid = tid;
    // A connection without a socket stays in-process and skips buffer sizing.
    if (socket) wire::size_send_buffer(socket.get());
    c->socket = std::move(socket);
    ConnId id = c->id;
    connections_.emplace(id, std::move(c));
    return id;
}

Connection* Desktop::connection(ConnId conn) {
    auto it = connections_.find(conn);
    return it == connections_.end() ? nullptr : it->second.get();
}

void Desktop::read_client(ConnId conn) {
    // A bounded number of frames per wake-up keeps one busy client from starving the rest.
    for (int i = 0; i < 64; ++i) {
        // Looked up again each round because handling a frame may drop this connection.
        Connection* c = connection(conn);
        if (!c) return;
        wire::Datagram d;
        auto r = wire::receive_frame(c->socket.get(), receive_room_, d, true);
        if (r == wire::IoResult::WouldBlock) return;
        if (r == wire::IoResult::Closed) {
            drop_connection(conn);
            return;
        }
        if (r == wire::IoResult::Failed) {
            // A bad frame is counted and reading goes on; the ninth bad frame drops the client.
            count_bad_frame(conn);
            continue;
        }
        // Descriptors left in the datagram are closed when it goes out of scope at the end of each
        // round.
        handle_frame(conn, d);
    }
}

void Desktop::send_to(ConnId conn, wire::Writer& w, std::vector<wire::UniqueFd> fds) {
    Connection* c = connection(conn);
    if (!c) return;
    // finish() fills in the length, and the frame is moved out of the Writer, which is spent after
    // this. The descriptors stay open until the frame has gone.
    Outgoing out{std::move(w.finish()), std::move(fds)};
    uint16_t op = 0;
    // The op is read from the finished frame's header at byte 4.
    std::memcpy(&op, out.frame.data() + 4, sizeof op);
    // Every frame but a Reply is counted and clears the waiting mark. answer_resumes_waiting
    // records whether this is a Sent frame reaching a thread that was waiting.
    if (op != static_cast<uint16_t>(wire::Op::Reply)) {
        c->frames_out++;
        c->answer_resumes_waiting = c->waiting && op == static_cast<uint16_t>(wire::Op::Sent);
        c->waiting = false;
    }
    if (!c->socket) return;  // in-process (fuzzing) connection: nowhere to write
    // Sent directly only when nothing is queued, so frames leave in the order they were made.
    if (c->outbox.empty()) {
        std::vector<int> raw;
        for (auto& f : out.fds) raw.push_back(f.get());
        auto r = wire::send_frame(c->socket.get(), out.frame, raw, true);
        if (r == wire::IoResult::Done) return;
        if (r != wire::IoResult::WouldBlock) {
            // Dropping from inside a handler would pull the connection from under it.
            loop_.after(std::chrono::milliseconds(0), [this, conn] { drop_connection(conn); });
            return;
        }
    }
    c->outbox_bytes += out.frame.size();
    c->outbox.push_back(std::move(out));
    // Past 8 MiB queued, the client is dropped on a zero-delay timer for the same reason as above;
    // the frame stays queued until then.
    if (c->outbox_bytes > kMaxBacklog) {
        log("client " + std::to_string(c->pid) + " stopped reading; disconnected");
        loop_.after(std::chrono::milliseconds(0), [this, conn] { drop_connection(conn); });
        return;
    }
    // flush runs when the socket becomes writable.
    loop_.want_writable(c->socket.get(), true, [this, conn] { flush(conn); });
}

void Desktop::flush(ConnId conn) {
    Connection* c = connection(conn);
    if (!c) return;
    while (!c->outbox.empty()) {
        auto& out = c->outbox.front();
        std::vector<int> raw;
        for (auto& f : out.fds) raw.push_back(f.get());
        auto r = wire::send_frame(c->socket.get(), out.frame, raw, true);
        if (r == wire::IoResult::WouldBlock) return;
        // flush runs from the loop, not from inside a handler, so it can drop the connection at
        // once.
        if (r != wire::IoResult::Done) {
            drop_connection(conn);
            return;
        }
        // Popped only after a full send; a frame that would block stays at the front and is
        // retried whole.
        c->outbox_bytes -= out.frame.size();
        c->outbox.pop_front();
    }
    // With the outbox empty, write readiness is no longer watched.
    loop_.want_writable(c->socket.get(), false);
}

void Desktop::count_bad_frame(ConnId conn) {
    Connection* c = connection(conn);
    // The count is raised before comparing, so eight bad frames are tolerated and the ninth drops
    // the client.
    if (c && ++c->bad_frames > kMaxBadFrames) drop_connection(conn);
}

void Desktop::reply(ConnId conn, uint32_t seq, wire::Status status) {
    // Sequence 0, with reply_to carrying the request's sequence number and a payload of the status
    // alone.
    wire::Writer w(wire::Op::Reply, 0, seq);
    w.u32(static_cast<uint32_t>(status));
    send_to(conn, w);
}


void Desktop::drop_connection(ConnId conn) {
    auto it = connections_.find(conn);
    if (it == connections_.end()) return;
    // Removed from the map first, so lookups made during the cleanup below find nothing, and
    // frames sent to it are discarded.
    std::unique_ptr<Connection> c = std::move(it->second);
    connections_.erase(it);
    if (c->socket) loop_.unwatch(c->socket.get());
    // Sends it was to answer end as if answered 0; sends it was waiting for are forgotten (a
    // late answer finds nothing and is dropped).
    std::vector<uint32_t> ended;
    // Ids are gathered first because finish_send changes sends_, which the loop would still be
    // walking; each id is looked up again in case an earlier step removed it.
    for (auto& [id, s] : sends_)
        if (s.target == conn || s.origin == conn) ended.push_back(id);
    for (uint32_t id : ended) {
        auto s = sends_.find(id);
        if (s == sends_.end()) continue;
        // A send this connection started is abandoned along with its timer. A send it was to
        // answer is finished as TargetGone with result 0.
        if (s->second.origin == conn) {
            if (s->second.timer) loop_.cancel(s->second.timer);
            sends_.erase(s);
            continue;
        }
        finish_send(id, wire::Status::TargetGone, 0, {});
    }
    // Hooks.
    std::size_t before = hooks_.size();
    std::erase_if(hooks_, [&](const Hook& h) { return h.owner == conn; });
    // The hook generation moves only when hooks were actually removed.
    if (hooks_.size() != before) bump_hook_generation();
    // Sections.
    for (auto& [name, count] : c->sections) {
        auto s = sections_.find(name);
        // The desktop's holder count falls once for each section this connection held, and the
        // section goes when the count reaches zero.
        if (s != sections_.end() && --s->second.holders == 0) sections_.erase(s);
    }
    // Clipboard.
    if (clipboard_.opener == conn) clipboard_.opener = 0;
    // The process's classes, once its last connection is gone.
    bool process_left = std::none_of(connections_.begin(), connections_.end(),
                                     [&](auto& other) { return other.second->pid == c->pid; });
    if (process_left) {
        // Classes whose key begins with this process id, and the process's menus, go only when no
        // other connection of the same process remains.
        std::erase_if(classes_, [&](auto& entry) { return entry.first.first == c->pid; });
        menus_.process_gone(c->pid);
    }
    // Windows: the thread's windows go, with what they held.
    std::vector<Hwnd> mine;
    for (auto& [h, w] : windows_)
        if (w.thread == conn && h != desktop_window_) mine.push_back(h);
    // Foreground state and activation candidates are taken before anything is destroyed, since the
    // windows they name may vanish.
    bool was_foreground = foreground_ && window(foreground_) && window(foreground_)->thread == conn;
    Hwnd leaving = foreground_;
    std::vector<Hwnd> candidates = activation_candidates(leaving);
    Destroyed destroyed;
    for (Hwnd h : mine)
        if (window(h)) destroy_subtree(h, destroyed);
    tell_threads(destroyed, conn);
    input_->connection_dropped(conn);
    // Activation is handed on when the foreground belonged to this connection's thread or its
    // window no longer exists.
    if (was_foreground || (leaving && !window(leaving))) {
        foreground_ = 0;
        activate_first(candidates, leaving, [] {});
    }
    // The tree generation moves only when some window was destroyed.
    if (!destroyed.all.empty() && info_) info_->tree_generation++;
}

void Desktop::bump_hook_generation() {
    // Without an info page there is no counter to raise.
    if (info_) info_->hook_generation++;
}

}  // namespace w32::server
