// The desktop: everything the processes of one desktop share. One object, driven by the
// event loop; each request handler runs to completion without waiting on a client, and
// anything that needs a client's answer parks a continuation (PendingSend) with a time-out.
#pragma once

#include "platform/win/common/metrics.h"
#include "platform/win/common/rect.h"
#include "platform/win/proto/info_page.h"
#include "platform/win/proto/socket_io.h"
#include "platform/win/proto/wire.h"
#include "platform/win/server/event_loop.h"
#include "platform/win/server/menus.h"

#include <csignal>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace w32::server {

class RequestTable;
class Screen;

using Hwnd = uint32_t;
using ConnId = uint32_t;

using Box = w32::Rect;

struct Window {
    Hwnd handle = 0;
    std::string class_name;
    uint32_t class_style = 0;
    uint32_t style = 0;
    uint32_t exstyle = 0;
    uint32_t id = 0;
    Hwnd parent = 0;  // the desktop window for top-level windows
    Hwnd owner = 0;
    std::vector<Hwnd> children;  // z-order, topmost first
    Box rect;                    // screen coordinates
    std::string text;
    ConnId thread = 0;  // the owning thread's connection
    int32_t pid = 0;
    int32_t tid = 0;
    bool has_menu = false;
    uint64_t instance = 0;
};

struct Outgoing {
    std::vector<uint8_t> frame;
    std::vector<wire::UniqueFd> fds;
};

struct Connection {
    ConnId id = 0;
    wire::UniqueFd socket;
    wire::Role role = wire::Role::Thread;
    bool greeted = false;
    int32_t pid = 0;
    int32_t tid = 0;
    std::deque<Outgoing> outbox;  // frames the client has not taken yet
    std::size_t outbox_bytes = 0;
    int bad_frames = 0;
    // Thread state (role Thread).
    Hwnd active = 0;
    Hwnd focus = 0;
    bool input_outstanding = false;
    bool unresponsive = false;  // missed a desktop send's time-out; cleared when it answers
    uint32_t sends_waited = 0;  // its own sends to other threads whose results it waits for
    std::vector<std::pair<std::string, uint32_t>> sections;  // names this connection holds
    uint32_t posted_queued = 0;  // posted messages sent to it and not yet reported taken
    uint32_t frames_out = 0;     // frames other than replies sent to it
    bool waiting = false;        // said it waits for messages, and nothing was sent since
    // A message was sent to it while it waited: its answer, if nothing else comes between,
    // puts it back to waiting (so a waiting thread need not say so after every send).
    bool answer_resumes_waiting = false;
};

// Bounds on what one thread or process can make the desktop hold; each is refused with the
// quota status, which the library turns into ERROR_NOT_ENOUGH_QUOTA.
inline constexpr uint32_t kPostedQuota = 10000;      // per thread, as Win32's default
inline constexpr uint32_t kWindowQuota = 10000;      // per process, as Win32's default
inline constexpr std::size_t kHookQuota = 32;        // per process
inline constexpr std::size_t kSectionQuota = 256;    // named sections per process

enum class Stack { Top, Bottom, After };

// Windows one destruction took along, in the order they went (children and owned windows
// before their parent or owner), with the threads they belonged to.
struct Destroyed {
    std::vector<Hwnd> all;
    std::map<ConnId, std::vector<Hwnd>> by_thread;
};

// Every wait of the desktop that ran out, counted (w32ctl stats prints them), so that a
// delay one of them caused can be told from slowness.
struct TimeoutCounts {
    uint64_t input_not_taken = 0;      // an event's taker did not come back for the next one
    uint64_t hook_calls_unanswered = 0;  // a journal hook did not answer a call in time
    uint64_t playback_hooks_dropped = 0;
    uint64_t late_hook_answers = 0;    // answers to calls already given up
    uint64_t sends_unanswered = 0;     // the desktop's own sends (focus, activation)
    uint64_t threads_marked_hung = 0;
};

struct PendingSend {
    ConnId target = 0;
    ConnId origin = 0;  // client waiting for the result, or 0 for the server's own chain
    uint32_t origin_seq = 0;
    std::function<void(wire::Status, int64_t)> done;  // server-originated sends
    TimerId timer = 0;
};

struct Hook {
    uint32_t id = 0;
    int32_t type = 0;
    ConnId owner = 0;  // the connection that installed it (service connection for journals)
    int32_t pid = 0;
    std::string module;
    std::string symbol;
    uint64_t offset = 0;
};

struct Section {
    wire::UniqueFd memory;
    uint64_t size = 0;
    uint32_t holders = 0;  // connections holding it
};

struct HardwareEvent {
    bool keyboard = true;
    uint8_t vk = 0;
    uint8_t scan = 0;
    uint32_t flags = 0;  // KEYEVENTF_* or MOUSEEVENTF_*
    int32_t x = 0, y = 0;
    uint32_t time = 0;
};

struct MessageBoxRecord {
    int32_t pid = 0;
    std::string caption;
    std::string text;
    uint32_t hwnd = 0;
};

struct Options {
    std::string socket_path;
    int screen_width = 640;
    int screen_height = 480;
    uint32_t double_click_ms = 500;
    std::string log_path;
    std::string font_directory;  // checked at start-up; empty in processes that draw no text
};

// What the input system's request handling needs.
struct RequestContext {
    ConnId conn;
    uint32_t seq;
    wire::Reader& r;
};

class Desktop {
  public:
    explicit Desktop(Options options);
    ~Desktop();
    // Binds the socket; false with a message on stderr when it cannot.
    bool listen();
    int run();
    // Ends run() cleanly when one of these signals arrives.
    void watch_signals(const sigset_t& signals);
    // Feeds one frame as if it came from `conn` (also the fuzzer's entry point).
    void handle_frame(ConnId conn, wire::Datagram& datagram);
    ConnId add_connection(wire::UniqueFd socket, int32_t pid, int32_t tid);
    void drop_connection(ConnId conn);
    // Frames to a client, never blocking: what it does not take yet waits in its outbox.
    void send_to(ConnId conn, wire::Writer& w, std::vector<wire::UniqueFd> fds = {});
    void reply(ConnId conn, uint32_t seq, wire::Status status);

  private:
    // Each area of requests works on the state it is about.
    friend struct WindowRequests;
    friend struct MessageRequests;
    friend struct FocusRequests;
    friend struct SectionRequests;
    friend struct HookRequests;
    friend struct CaretClipboardRequests;
    friend struct ControlRequests;
    friend struct SurfaceRequests;
    friend struct InputRequests;
    friend struct InputSystem;
    friend struct MenuRequests;
    // connections
    void accept_clients();
    void read_client(ConnId conn);
    void flush(ConnId conn);
    // A malformed frame; a client that sends too many is dropped.
    void count_bad_frame(ConnId conn);
    Connection* connection(ConnId conn);
    // windows
    Window* window(Hwnd h);
    Hwnd allocate_handle();
    Hwnd top_level_of(Hwnd h);
    // The top-level windows in z-order, topmost first.
    const std::vector<Hwnd>& top_levels() { return window(desktop_window_)->children; }
    bool is_visible(Hwnd h);  // visible with all its ancestors
    void unlink(Hwnd h);
    void destroy_subtree(Hwnd h, Destroyed& destroyed);
    // Tells every thread but `except` which of its windows went, so that it runs their
    // WM_DESTROY and forgets them.
    void tell_threads(const Destroyed& destroyed, ConnId except);
    Hwnd related(Hwnd h, uint32_t cmd);
    Hwnd window_at(Hwnd parent, int x, int y, bool skip_transparent, bool skip_disabled);
    // The one place the stacking order changes: `h` moves among its siblings. Topmost
    // windows stay above the rest, and owned windows above their owner.
    void restack(Hwnd h, Stack where, Hwnd after = 0);
    void tree_text(Hwnd h, int depth, std::string& out);
    // Children keep their place in their parent's client area when it moves by (dx, dy).
    void move_descendants(Hwnd h, int dx, int dy);
    // messaging
    uint32_t next_send_id();
    void send_message(Hwnd target, uint32_t msg, uint64_t wp, int64_t lp,
                      std::function<void(wire::Status, int64_t)> done);
    void notify_message(Hwnd target, uint32_t msg, uint64_t wp, int64_t lp);
    // False, with nothing queued, when the thread's posted-message quota is used up.
    bool post_message(ConnId thread, Hwnd h, uint32_t msg, uint64_t wp, int64_t lp);
    void finish_send(uint32_t send_id, wire::Status status, int64_t result,
                     std::span<const uint8_t> blob);
    struct ChainStep {
        Hwnd target;
        uint32_t msg;
        uint64_t wp;
        int64_t lp;
    };
    void run_chain(std::vector<ChainStep> steps, std::function<void()> then);
    // focus and activation
    void activate(Hwnd top, std::function<void()> then);
    void set_focus(ConnId thread, Hwnd h, std::function<void(Hwnd old)> then);
    void activate_next(Hwnd leaving, std::function<void()> then);
    // Where activation goes when `leaving` stops being active, best first: its owner, then
    // the eligible unowned top-level windows from the top. Taken before `leaving` goes.
    std::vector<Hwnd> activation_candidates(Hwnd leaving);
    void activate_first(const std::vector<Hwnd>& candidates, Hwnd leaving, std::function<void()> then);
    bool eligible_for_activation(Hwnd h);
    // Eligible and unowned: what task switching and the fall-back activation choose among.
    bool eligible_unowned(Hwnd h);
    ConnId foreground_thread() const;
    // hooks, sections, input
    void bump_hook_generation();
    void release_section(ConnId conn, const std::string& name);
    void input_pump();
    void route_input(const HardwareEvent& e, uint32_t message, uint32_t paramL, uint32_t paramH,
                     bool played);
    void input_consumed(ConnId conn);
    void log(const std::string& line);
    // Counts a time-out and logs it with the count so far.
    void log_timeout(uint64_t& counter, const std::string& line);
    void check_idle();
    void poll_idle();
    Box client_box(const Window& w);  // screen coordinates
    Metrics metrics_;

    Options options_;
    EventLoop loop_;
    wire::ReceiveBuffer receive_room_;  // one thread reads one frame at a time
    wire::UniqueFd listener_;
    wire::UniqueFd signal_fd_;
    wire::UniqueFd info_memory_;
    wire::InfoPage* info_ = nullptr;
    std::unordered_map<ConnId, std::unique_ptr<Connection>> connections_;
    ConnId next_conn_ = 1;
    std::unordered_map<Hwnd, Window> windows_;
    Hwnd desktop_window_ = 0;
    uint16_t next_index_ = 1;
    std::unordered_map<uint16_t, uint16_t> generations_;
    std::map<std::pair<int32_t, std::string>, uint32_t> classes_;  // (pid, name) -> style
    std::unordered_map<int32_t, uint32_t> windows_per_process_;
    std::unordered_map<uint32_t, PendingSend> sends_;
    uint32_t next_send_ = 1;
    std::vector<Hook> hooks_;
    uint32_t next_hook_ = 1;
    std::unordered_map<std::string, Section> sections_;
    Hwnd foreground_ = 0;  // active window of the foreground thread
    Hwnd capture_ = 0;
    int32_t cursor_x_ = 0, cursor_y_ = 0;
    uint8_t key_state_[256] = {};  // bit 0x80 down, bit 0x01 toggled
    std::vector<MessageBoxRecord> message_boxes_;
    MenuRegistry menus_;
    std::unique_ptr<struct InputSystem> input_;
    std::unique_ptr<RequestTable> requests_;
    std::unique_ptr<Screen> screen_;  // window surfaces and their composite
    struct Caret {
        Hwnd window = 0;
        int32_t x = 0, y = 0, width = 0, height = 0;
        int32_t shown = 0;
    } caret_;
    struct Clipboard {
        ConnId opener = 0;
        Hwnd open_window = 0;  // the window OpenClipboard named
        bool emptied_without_owner = false;
        int32_t owner_pid = 0;
        std::string text;
        bool has_text = false;
    } clipboard_;
    std::vector<std::pair<ConnId, uint32_t>> idle_waiters_;
    TimeoutCounts timeouts_;
    bool shutting_down_ = false;
};

}  // namespace w32::server
