// The message calls: GetMessage and PeekMessage in the retrieval order (sent messages are
// served first, then posted messages, then input, then timers, then WM_QUIT), SendMessage
// within the thread and across processes, PostMessage, TranslateMessage, timers.
#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"
#include "platform/win/client/gdi/paint_state.h"

#include <algorithm>

namespace w32::client {

namespace {

// A filter of -1 matches only messages with no window, a null filter matches any window, and any
// other handle must match exactly. A range of 0 to 0 means no range, so every message passes. A
// min above max matches nothing.
bool matches(const MSG& m, HWND filter, UINT min, UINT max) {
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (m.hwnd) return false;
    } else if (filter && m.hwnd != filter) {
        return false;
    }
    if (min == 0 && max == 0) return true;
    return m.message >= min && m.message <= max;
}

// The flag is set when take_message removes an input message, and cleared before posting, so each
// removed input is reported at most once. The flag is still cleared when there is no link.
void say_input_done(ThreadState& ts) {
    if (!ts.owes_input_done) return;
    ts.owes_input_done = false;
    if (Link* l = link()) {
        wire::Writer w(wire::Op::InputDone);
        l->post(w);
    }
}

// A destroyed window's timers go with it.
void drop_timers_of_dead_windows(ThreadState& ts) {
    // Timers with a null hwnd belong to the thread and are never dropped here.
    std::erase_if(ts.timers, [](const Timer& t) { return t.hwnd && !is_local(t.hwnd); });
}

// Returns UINT64_MAX when there are no timers, which callers read as no deadline.
uint64_t next_timer_due(const ThreadState& ts) {
    uint64_t due = UINT64_MAX;
    for (auto& t : ts.timers) due = std::min(due, t.due);
    return due;
}

// Looks in this order: posted, then input, then WM_PAINT, then due timers, then WM_QUIT. It stops
// at the first message that matches the filter. With remove false, the queues and timers stay as
// they are, so the same message comes back next time.
bool take_message(ThreadState& ts, MSG* out, HWND filter, UINT min, UINT max, bool remove) {
    for (auto it = ts.posted.begin(); it != ts.posted.end(); ++it) {
        if (!matches(it->msg, filter, min, max)) continue;
        *out = it->msg;
        if (remove) {
            // Only posts that came from the desktop are counted in posted_taken.
            if (it->from_desktop) ts.posted_taken++;
            ts.posted.erase(it);
        }
        return true;
    }
    for (auto it = ts.input.begin(); it != ts.input.end(); ++it) {
        if (!matches(it->msg, filter, min, max)) continue;
        *out = it->msg;
        if (remove) {
            // The snapshot of key state that travelled with the input event becomes the thread's
            // key state. TranslateMessage reads its modifiers from this copy. Snapshots that are
            // not 256 bytes are ignored.
            if (it->key_state.size() == 256) std::copy(it->key_state.begin(), it->key_state.end(), ts.key_state);
            ts.input.erase(it);
            // The next removing call reports this input as done, through say_input_done.
            ts.owes_input_done = true;
        }
        return true;
    }
    // WM_PAINT comes after input and before timers; a peek that does not remove still
    // paints the frames (they are not messages of the queue).
    if (take_paint_message(out, filter, min, max)) return true;
    uint64_t now = now_ms();
    drop_timers_of_dead_windows(ts);
    for (auto& t : ts.timers) {
        if (t.due > now) continue;
        MSG m{};
        m.hwnd = t.hwnd;
        m.message = WM_TIMER;
        m.wParam = t.id;
        m.lParam = reinterpret_cast<LPARAM>(t.proc);
        m.time = static_cast<DWORD>(now);
        if (!matches(m, filter, min, max)) continue;
        *out = m;
        // The next due time is counted from now, not from the old due time. An interval of 0
        // counts as 1 ms, so with now=1000 the next due time is 1001. A peek that does not remove
        // leaves due alone, so the timer stays due.
        if (remove) t.due = now + std::max<UINT>(t.interval, 1);
        return true;
    }
    // The quit test uses a windowless message, so a filter naming a window never receives WM_QUIT.
    if (ts.quit && matches(MSG{nullptr, WM_QUIT, 0, 0, 0, {}}, filter, min, max)) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = static_cast<WPARAM>(ts.quit_code);
        if (remove) ts.quit = false;
        return true;
    }
    return false;
}

// Marks the thread as waiting for messages while it blocks in GetMessage or WaitMessage.
class WaitingForMessages {
  public:
    // Copying is deleted so that exactly one destructor clears the flag the constructor set.
    explicit WaitingForMessages(ThreadState& ts) : ts_(ts) { ts_.waiting_for_messages = true; }
    ~WaitingForMessages() { ts_.waiting_for_messages = false; }
    WaitingForMessages(const WaitingForMessages&) = delete;
    WaitingForMessages& operator=(const WaitingForMessages&) = delete;

  private:
    ThreadState& ts_;
};

}  // namespace

}  // namespace w32::client

using namespace w32::client;
namespace wire = w32::wire;

extern "C" {

// Returns -1 when msg is null or there is no link. It returns FALSE for WM_QUIT and TRUE for any
// other message.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT min, UINT max) {
    auto& ts = thread_state();
    if (!msg) return -1;
    auto desktop_gone = [&] {
        // The application ends as if told to quit, on this call and every later one.
        *msg = MSG{};
        msg->message = WM_QUIT;
        return FALSE;
    };
    // This only catches a link that existed and has died. A thread with no link yet falls through
    // to link().
    if (ts.link && !ts.link->alive()) return desktop_gone();
    Link* l = link();
    if (!l) return -1;
    say_input_done(ts);
    for (;;) {
        // Incoming traffic is drained and kept sent messages are served before the queues are
        // read, so sent messages are handled ahead of any posted one.
        l->drain();
        l->serve_kept();
        if (take_message(ts, msg, hwnd, min, max, true)) break;
        if (!l->alive()) return desktop_gone();
        // The arrival count is taken before the wait, so the predicate sees any arrival during
        // pump. The wait also ends at the earliest timer due time, or when quit or paint is
        // pending.
        uint64_t seen = ts.arrivals;
        uint64_t due = next_timer_due(ts);
        std::optional<uint64_t> deadline;
        if (due != UINT64_MAX) deadline = due;
        WaitingForMessages waiting(ts);
        l->pump([&] { return ts.arrivals != seen || ts.quit || paint_pending(); }, deadline);
    }
    l->report_taken(true);
    call_getmessage_hooks(msg, PM_REMOVE);
    // Kept for GetMessagePos and GetMessageTime.
    ts.last = *msg;
    return msg->message != WM_QUIT;
}

BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT flags) {
    auto& ts = thread_state();
    Link* l = link();
    if (!l || !msg) return FALSE;
    bool remove = (flags & PM_REMOVE) != 0;
    // A peek that does not remove leaves the owed report for the next call that removes.
    if (remove) say_input_done(ts);
    l->drain();
    l->serve_kept();
    if (!take_message(ts, msg, hwnd, min, max, remove)) {
        // A thread that polls and finds its queues empty is idle, as one in GetMessage is.
        l->announce_idle();
        return FALSE;
    }
    l->report_taken(true);
    call_getmessage_hooks(msg, remove ? PM_REMOVE : PM_NOREMOVE);
    // A peek that does not remove does not change what GetMessagePos and GetMessageTime report.
    if (remove) ts.last = *msg;
    return TRUE;
}

BOOL WaitMessage(void) {
    auto& ts = thread_state();
    Link* l = link();
    if (!l) return FALSE;
    say_input_done(ts);
    // Waits once without taking a message. It returns TRUE on wakeup, including when a timer
    // deadline passes.
    uint64_t seen = ts.arrivals;
    uint64_t due = next_timer_due(ts);
    std::optional<uint64_t> deadline;
    if (due != UINT64_MAX) deadline = due;
    WaitingForMessages waiting(ts);
    l->pump([&] { return ts.arrivals != seen || ts.quit || paint_pending(); }, deadline);
    return TRUE;
}

DWORD GetMessagePos(void) {
    auto& m = thread_state().last;
    // Each coordinate is cut to 16 bits, with x in the low word. For example, x=-5 and y=10 give
    // 0x000AFFFB.
    return static_cast<DWORD>(MAKELONG(static_cast<WORD>(m.pt.x), static_cast<WORD>(m.pt.y)));
}

LONG GetMessageTime(void) { return static_cast<LONG>(thread_state().last.time); }

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    wire::Writer w(wire::Op::Post);
    w.u32(from_hwnd(hwnd)).u32(message).u64(wp).i64(lp);
    Answer a = request(w);
    if (!a.ok()) {
        // A full queue refuses the post, as Win32 does at its quota; the reader goes on.
        SetLastError(a.status == wire::Status::Quota ? ERROR_NOT_ENOUGH_QUOTA : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessage(DWORD thread_id, UINT message, WPARAM wp, LPARAM lp) {
    // Only the calling thread's ID is accepted. The message then goes out as a post with no
    // window.
    if (thread_id != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PostMessage(nullptr, message, wp, lp);
}

void PostQuitMessage(int code) {
    auto& ts = thread_state();
    // Only a flag is set. take_message builds WM_QUIT after every other queue is empty. A repeated
    // call just overwrites the code, so there is still one WM_QUIT.
    ts.quit = true;
    ts.quit_code = code;
}

LRESULT SendMessageTimeout(HWND hwnd, UINT message, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                           PDWORD_PTR result) {
    (void)flags;
    if (!hwnd) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A window on this thread is called directly, and flags and timeout play no part.
    if (is_this_thread(hwnd)) {
        LRESULT r = call_local(hwnd, message, wp, lp);
        if (result) *result = static_cast<DWORD_PTR>(r);
        return 1;
    }
    Link* l = link();
    if (!l) return 0;
    // Pointer arguments are copied into blob, because the receiver cannot read this process's
    // memory.
    std::vector<uint8_t> blob = marshal_arguments(message, wp, lp);
    wire::Writer w(wire::Op::Send);
    w.u32(from_hwnd(hwnd)).u32(message).u64(wp).i64(lp).u32(timeout).bytes(blob);
    Answer a = l->call(w, Wait::Serving);
    if (!a.ok()) {
        // A TimedOut status becomes ERROR_TIMEOUT, and any other failure becomes an invalid
        // handle.
        SetLastError(a.status == wire::Status::TimedOut ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
        if (result) *result = 0;
        return 0;
    }
    auto r = a.reader();
    LRESULT value = static_cast<LRESULT>(r.i64());
    std::vector<uint8_t> out = r.bytes();
    // Output buffers are copied back only if both the result and the output bytes were read. The
    // value is returned either way.
    if (r.ok()) unmarshal_results(message, wp, lp, value, out);
    if (result) *result = static_cast<DWORD_PTR>(value);
    return 1;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
    if (hwnd && is_this_thread(hwnd)) return call_local(hwnd, message, wp, lp);
    DWORD_PTR result = 0;
    // On failure result stays 0, so SendMessage returns 0.
    SendMessageTimeout(hwnd, message, wp, lp, SMTO_NORMAL, 0, &result);
    return static_cast<LRESULT>(result);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wp, LPARAM lp) {
    HWND item = GetDlgItem(dialog, id);
    // Returns 0 when the dialog has no item with that id.
    return item ? SendMessage(item, message, wp, lp) : 0;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        // Only a procedure this thread gave SetTimer is called: a WM_TIMER posted from
        // elsewhere carries whatever lParam its sender chose.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        const auto& timers = thread_state().timers;
        bool registered = std::any_of(timers.begin(), timers.end(), [&](const Timer& t) {
            return t.hwnd == msg->hwnd && t.id == msg->wParam && t.proc == proc;
        });
        if (!registered) return 0;
        // The fourth argument is the current tick count, not the lParam of the message.
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    // Messages with no window are not dispatched and return 0.
    if (!msg->hwnd) return 0;
    WNDPROC proc = local_proc(msg->hwnd);
    // Windows of other threads or processes are not called here.
    if (!proc || !is_this_thread(msg->hwnd)) return 0;
    return proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    UINT m = msg->message;
    // Only the four key messages can produce a character.
    if (m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) return FALSE;
    auto& ts = thread_state();
    auto vk = static_cast<uint8_t>(msg->wParam);
    // The scan code is taken from bits 16 to 23 of lParam, and the extended flag from bit 24.
    auto scan = static_cast<uint8_t>((msg->lParam >> 16) & 0xFF);
    bool extended = (msg->lParam >> 24) & 1;
    // consumes is asked before feed, so it sees the composer's state before this key changes it.
    bool consumed = ts.composer.consumes(m, vk, scan, extended);
    std::optional<uint8_t> composed = ts.composer.feed(m, vk, scan, extended);
    ts.alt_alone = ts.composer.alt_released_alone();
    auto queue_char = [&](UINT char_msg, WPARAM ch) {
        QueuedMessage q;
        q.msg = *msg;
        q.msg.message = char_msg;
        q.msg.wParam = ch;
        // Pushing to the front makes the character the next posted message taken, ahead of older
        // posts. The arrivals count wakes a waiting pump.
        ts.posted.push_front(std::move(q));
        ts.arrivals++;
    };
    if (composed) {
        queue_char(WM_CHAR, *composed);
        return TRUE;
    }
    // Key-ups and keys the composer consumed produce no character.
    if (consumed || (m != WM_KEYDOWN && m != WM_SYSKEYDOWN)) return FALSE;
    w32::KeyModifiers mods;
    // The high bit means pressed. For Caps Lock the low bit means toggled on.
    mods.shift = ts.key_state[VK_SHIFT] & 0x80;
    mods.ctrl = ts.key_state[VK_CONTROL] & 0x80;
    mods.alt = ts.key_state[VK_MENU] & 0x80;
    mods.caps_lock = ts.key_state[VK_CAPITAL] & 0x01;
    int ch = w32::character_for_key(vk, mods);
    if (ch < 0) return FALSE;
    // WM_SYSKEYDOWN produces WM_SYSCHAR. WM_KEYDOWN produces WM_CHAR.
    queue_char(m == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch));
    return TRUE;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    auto& ts = thread_state();
    // Timers run in the thread that owns their window.
    if (hwnd && !is_this_thread(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    drop_timers_of_dead_windows(ts);
    // Without a window, an ID that names an existing timer resets it; any other gets a new one.
    bool existing = !hwnd && id && std::any_of(ts.timers.begin(), ts.timers.end(), [&](const Timer& t) { return !t.hwnd && t.id == id; });
    // A new thread timer gets one more than the highest thread-timer ID. For example, IDs 1 and 4
    // give 5. A requested ID that does not exist is replaced.
    if (!hwnd && !existing) {
        id = 1;
        for (auto& t : ts.timers)
            if (!t.hwnd && t.id >= id) id = t.id + 1;
    }
    for (auto& t : ts.timers)
        if (t.hwnd == hwnd && t.id == id) {
            // Resetting a timer restarts its countdown from now.
            t.interval = elapse;
            t.proc = proc;
            t.due = now_ms() + std::max<UINT>(elapse, 1);
            return id ? id : 1;
        }
    ts.timers.push_back({hwnd, id, elapse, proc, now_ms() + std::max<UINT>(elapse, 1)});
    return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    auto& ts = thread_state();
    // Timers of dead windows are dropped first, so killing one of them returns FALSE.
    drop_timers_of_dead_windows(ts);
    // WM_TIMER is made when it is taken, so none of a killed timer is left queued.
    auto n = std::erase_if(ts.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return n ? TRUE : FALSE;
}

}  // extern "C"
