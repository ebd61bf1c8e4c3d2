// The system input queue and its routing.
#include "platform/win/server/input.h"

#include "platform/win/server/request.h"

#include "platform/win/common/keyboard.h"
#include "platform/win/common/nc_geometry.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

namespace {

// A thread that takes an event and does not come back for the next one within this time
// is passed over, so a hung application never freezes the desktop's input.
constexpr std::chrono::milliseconds kConsumeTimeout{2000};
// The longest a journal hook may take to answer.
constexpr std::chrono::milliseconds kHookTimeout{2000};

// Monotonic milliseconds truncated to 32 bits, so the value wraps after about 49.7 days. For
// example, 5 s and 250,000,000 ns give 5250. Event times are compared by unsigned subtraction.
uint32_t tick_count() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

// The Win32 range from WM_KEYDOWN to WM_SYSKEYUP also takes in WM_CHAR and WM_DEADCHAR.
bool is_key_message(uint32_t m) { return m >= WM_KEYDOWN && m <= WM_SYSKEYUP; }
bool is_down(uint32_t m) { return m == WM_KEYDOWN || m == WM_SYSKEYDOWN; }
// Counts only single presses; double clicks and button releases are excluded.
bool press_of(uint32_t m) { return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN; }

}  // namespace

// hook_set inserts newest first and allows one playback hook, so this is the only playback hook,
// if there is one.
const Hook* InputSystem::playback_hook() const {
    for (auto& h : d.hooks_)
        if (h.type == WH_JOURNALPLAYBACK) return &h;
    return nullptr;
}

// busy_ stays set through an event's recording, routing and consumption, so this also covers an
// outstanding hook call or delivery.
bool InputSystem::idle() const { return !busy_ && hardware_.empty() && !playback_hook(); }

// Returns false only for ops it does not own. Malformed frames get BadFrame, except InputDone and
// HookReply, which get no reply at all.
bool InputSystem::handle(Op op, RequestContext& ctx) {
    auto& r = ctx.r;
    auto bad = [&] { d.reply(ctx.conn, ctx.seq, Status::BadFrame); };
    auto ok = [&] { d.reply(ctx.conn, ctx.seq, Status::Ok); };
    switch (op) {
    case Op::KeyEvent: {
        HardwareEvent e;
        e.keyboard = true;
        e.vk = r.u8();
        e.scan = r.u8();
        e.flags = r.u32();
        // A vk of 0 is rejected. A scan of 0 means the scan code is looked up below.
        if (!r.done() || e.vk == 0) return bad(), true;
        e.time = tick_count();
        if (!e.scan) e.scan = scan_code_for_vk(e.vk);
        enqueue(e);
        return ok(), true;
    }
    case Op::MouseEvent: {
        uint32_t flags = r.u32();
        // Bounded before any arithmetic on them.
        int32_t dx = std::clamp(r.i32(), -1000000, 1000000), dy = std::clamp(r.i32(), -1000000, 1000000);
        // The trailing field is read and discarded; it must still be present for r.done() to
        // succeed.
        r.u32();
        if (!r.done()) return bad(), true;
        int32_t x = d.cursor_x_, y = d.cursor_y_;
        // Pending moves count: the position is where the queue will have put the cursor.
        for (auto& q : hardware_)
            if (!q.keyboard) x = q.x, y = q.y;
        if (flags & MOUSEEVENTF_MOVE) {
            // ABSOLUTE takes dx and dy as screen pixels; otherwise they are added. For example, on
            // an 800x600 screen, an absolute (900, -5) clamps to (799, 0).
            if (flags & MOUSEEVENTF_ABSOLUTE) {
                x = dx;
                y = dy;
            } else {
                x += dx;
                y += dy;
            }
        }
        x = std::clamp(x, 0, d.options_.screen_width - 1);
        y = std::clamp(y, 0, d.options_.screen_height - 1);
        HardwareEvent e;
        e.keyboard = false;
        e.x = x;
        e.y = y;
        e.time = tick_count();
        // Without MOVE, dx and dy are ignored. Every event from this request shares one position
        // and time, and buttons are queued in the fixed order below, so LEFTDOWN|LEFTUP makes a
        // click.
        if (flags & MOUSEEVENTF_MOVE) {
            e.flags = MOUSEEVENTF_MOVE;
            enqueue(e);
        }
        static const uint32_t buttons[] = {MOUSEEVENTF_LEFTDOWN,  MOUSEEVENTF_LEFTUP,
                                           MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP,
                                           MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
        for (uint32_t b : buttons)
            if (flags & b) {
                e.flags = b;
                enqueue(e);
            }
        return ok(), true;
    }
    // A malformed InputDone is silently ignored.
    case Op::InputDone:
        if (r.done()) consumed(ctx.conn);
        return true;
    case Op::HookReply: {
        uint32_t call = r.u32();
        int64_t result = r.i64();
        JournalEvent ev;
        ev.message = r.u32();
        ev.paramL = r.u32();
        ev.paramH = r.u32();
        ev.time = r.u32();
        ev.hwnd = r.u32();
        // A malformed HookReply is dropped, and its call stays pending until its timer fires.
        if (!r.done()) return true;
        auto it = hook_calls_.find(call);
        if (it == hook_calls_.end()) {
            // Call ids only grow, so an unknown id below next_call_ was already settled by its
            // time-out or by a dropped connection.
            if (call < next_call_)
                d.log_timeout(d.timeouts_.late_hook_answers,
                              "journal hook call " + std::to_string(call) + " answered after it was given up");
            return true;
        }
        // Only the connection the call was sent to may answer it. Any other answer is ignored, and
        // the call waits for its timer.
        if (it->second.conn != ctx.conn) return true;
        // The entry is moved out and erased before done runs, so done can start new hook calls.
        PendingHook p = std::move(it->second);
        hook_calls_.erase(it);
        d.loop_.cancel(p.timer);
        p.done(true, result, ev);
        return true;
    }
    case Op::GetCursorPos: {
        if (!r.done()) return bad(), true;
        Writer out(Op::Reply, 0, ctx.seq);
        out.u32(0).i32(d.cursor_x_).i32(d.cursor_y_);
        d.send_to(ctx.conn, out);
        return true;
    }
    case Op::SetCursorPos: {
        int32_t x = r.i32(), y = r.i32();
        if (!r.done()) return bad(), true;
        HardwareEvent e;
        e.keyboard = false;
        e.flags = MOUSEEVENTF_MOVE;
        e.x = std::clamp(x, 0, d.options_.screen_width - 1);
        e.y = std::clamp(y, 0, d.options_.screen_height - 1);
        e.time = tick_count();
        // The cursor moves at once, before the queued move is routed, so GetCursorPos sees it
        // immediately.
        d.cursor_x_ = e.x;
        d.cursor_y_ = e.y;
        enqueue(e);
        return ok(), true;
    }
    case Op::GetAsyncKeyState: {
        uint8_t vk = r.u8();
        if (!r.done()) return bad(), true;
        Writer out(Op::Reply, 0, ctx.seq);
        out.u32(0).u32(d.key_state_[vk]);
        d.send_to(ctx.conn, out);
        return true;
    }
    case Op::SetDoubleClickTime: {
        uint32_t ms = r.u32();
        if (!r.done()) return bad(), true;
        // For example, 0 becomes 1 and 10000 becomes 5000. Without shared info the value is
        // dropped, but Ok is still sent.
        if (d.info_) d.info_->double_click_time = std::clamp<uint32_t>(ms, 1, 5000);
        return ok(), true;
    }
    default:
        return false;
    }
}

void InputSystem::enqueue(const HardwareEvent& e) {
    if (playback_hook()) {
        // While a test plays input, the human's is dropped, except the chord that cancels.
        bool ctrl = d.key_state_[VK_CONTROL] & 0x80;
        if (e.keyboard) {
            if (e.flags & KEYEVENTF_KEYUP)
                d.key_state_[e.vk] &= ~0x80;
            else if (e.vk == VK_CONTROL)
                d.key_state_[VK_CONTROL] |= 0x80;
            if (e.vk == VK_ESCAPE && ctrl && !(e.flags & KEYEVENTF_KEYUP)) cancel_journals();
        }
        return;
    }
    // The caller still gets Ok for an event dropped here.
    if (hardware_.size() >= 4096) return;  // a flood from one client is cut, not buffered
    hardware_.push_back(e);
    // If an event is already in flight, pump returns; this one then waits for continue_later after
    // the current event is consumed.
    pump();
}

void InputSystem::cancel_journals() {
    remove_journals([](const Hook& h) { return h.type == WH_JOURNALPLAYBACK || h.type == WH_JOURNALRECORD; });
}

// The owners of journal hooks the desktop takes away are told, as Win32 tells them: a
// WM_CANCELJOURNAL without a window, posted to the threads of the installing process.
void InputSystem::remove_journals(const std::function<bool(const Hook&)>& which) {
    std::vector<int32_t> owners;
    // The pids of removed hooks may repeat, but find only tests membership, so each matching
    // Thread connection gets one WM_CANCELJOURNAL.
    std::erase_if(d.hooks_, [&](const Hook& h) {
        bool taken = which(h);
        if (taken) owners.push_back(h.pid);
        return taken;
    });
    // Nothing was removed, so there is no generation bump and no notice.
    if (owners.empty()) return;
    d.bump_hook_generation();
    for (auto& [id, c] : d.connections_)
        if (c->role == wire::Role::Thread && std::find(owners.begin(), owners.end(), c->pid) != owners.end())
            d.post_message(id, 0, WM_CANCELJOURNAL, 0, 0);
}

// If an event is in flight, pump returns, and playback starts when that event finishes. The end of
// playback is deferred to the loop instead of pumping inside the request.
void InputSystem::playback_started() { pump(); }
void InputSystem::playback_ended() { continue_later(); }

void InputSystem::continue_later() {
    d.loop_.after(std::chrono::milliseconds(0), [this] { pump(); });
}

// busy_ allows only one event in flight. Playback takes priority: hardware events already queued
// wait, and enqueue drops new ones.
void InputSystem::pump() {
    if (busy_) return;
    if (playback_hook()) {
        busy_ = true;
        next_played();
        return;
    }
    if (hardware_.empty()) return;
    busy_ = true;
    next_hardware();
}

// busy_ stays set through the whole GETNEXT, delay and SKIP cycle. It is cleared only here, when
// the playback hook is gone, or when the hook fails to answer.
void InputSystem::next_played() {
    const Hook* pb = playback_hook();
    if (!pb) {
        busy_ = false;
        continue_later();
        return;
    }
    uint32_t id = pb->id;
    // The hook answers HC_GETNEXT with a delay in result and an event to play.
    call_hook(id, HC_GETNEXT, {}, [this, id](bool answered, int64_t delay, JournalEvent ev) {
        if (!answered) {
            // A playback hook that stops answering is taken away, its owner told, and the
            // desktop goes on.
            remove_journals([id](const Hook& h) { return h.id == id; });
            d.log_timeout(d.timeouts_.playback_hooks_dropped, "playback hook did not answer; removed");
            busy_ = false;
            continue_later();
            return;
        }
        if (delay > 0) {
            // The delay is capped at 60,000 ms; a delay of 90000 waits 60 s and then asks for the
            // event again with HC_GETNEXT.
            d.loop_.after(std::chrono::milliseconds(std::min<int64_t>(delay, 60000)),
                          [this] { next_played(); });
            return;
        }
        process(ev, true, [this, id] {
            // HC_SKIP advances the hook to its next event. Its answer, or lack of one, is ignored,
            // and the next GETNEXT runs on a fresh loop turn.
            call_hook(id, HC_SKIP, {}, [this](bool, int64_t, JournalEvent) {
                d.loop_.after(std::chrono::milliseconds(0), [this] { next_played(); });
            });
        });
    });
}

// Key state is read before this event is applied; Alt counts when it is the key itself. Only mouse
// buttons are mapped; every other flag value becomes WM_MOUSEMOVE.
JournalEvent InputSystem::journal_event(const HardwareEvent& e) {
    JournalEvent ev;
    ev.time = e.time;
    if (e.keyboard) {
        bool up = e.flags & KEYEVENTF_KEYUP;
        bool alt = (d.key_state_[VK_MENU] & 0x80) || e.vk == VK_MENU;
        bool ctrl = d.key_state_[VK_CONTROL] & 0x80;
        // A key is a system key when Alt is held without Ctrl, or when it is F10.
        bool system = (alt && !ctrl) || e.vk == VK_F10;
        ev.message = up ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
        bool extended = (e.flags & KEYEVENTF_EXTENDEDKEY) || is_extended_vk(e.vk);
        // For example, vk 0x41 with scan 0x1E gives 0x1E41. In paramH, 0x8000 marks extended keys
        // and the low bit is always 1; process_key decodes both.
        ev.paramL = static_cast<uint32_t>(e.scan) << 8 | e.vk;
        ev.paramH = (extended ? 0x8000u : 0u) | 1u;
    } else {
        switch (e.flags) {
        case MOUSEEVENTF_LEFTDOWN: ev.message = WM_LBUTTONDOWN; break;
        case MOUSEEVENTF_LEFTUP: ev.message = WM_LBUTTONUP; break;
        case MOUSEEVENTF_RIGHTDOWN: ev.message = WM_RBUTTONDOWN; break;
        case MOUSEEVENTF_RIGHTUP: ev.message = WM_RBUTTONUP; break;
        case MOUSEEVENTF_MIDDLEDOWN: ev.message = WM_MBUTTONDOWN; break;
        case MOUSEEVENTF_MIDDLEUP: ev.message = WM_MBUTTONUP; break;
        default: ev.message = WM_MOUSEMOVE; break;
        }
        ev.paramL = static_cast<uint32_t>(e.x);
        ev.paramH = static_cast<uint32_t>(e.y);
    }
    return ev;
}

// The record hooks are taken as ids at dequeue time, in list order, newest first.
void InputSystem::next_hardware() {
    HardwareEvent e = hardware_.front();
    hardware_.pop_front();
    JournalEvent ev = journal_event(e);
    std::vector<uint32_t> recorders;
    for (auto& h : d.hooks_)
        if (h.type == WH_JOURNALRECORD) recorders.push_back(h.id);
    // busy_ is cleared only after the event is consumed, and the next event is pumped on a later
    // loop turn.
    record_then(std::move(recorders), ev, [this, ev] {
        process(ev, false, [this] {
            busy_ = false;
            continue_later();
        });
    });
}

// Record hooks see the event before it is routed, each in turn, each for at most the hook
// time-out.
void InputSystem::record_then(std::vector<uint32_t> hooks, JournalEvent event,
                              std::function<void()> then) {
    // The list is taken by value; its front is called and the rest moves into the continuation.
    if (hooks.empty()) return then();
    uint32_t id = hooks.front();
    hooks.erase(hooks.begin());
    call_hook(id, HC_ACTION, event,
              [this, hooks = std::move(hooks), event, then = std::move(then)](bool answered, int64_t,
                                                                               JournalEvent) mutable {
                  if (!answered) d.log("record hook did not answer in time; event routed anyway");
                  record_then(std::move(hooks), event, std::move(then));
              });
}

// A hook that is gone, or whose owner connection is gone, fails synchronously, before anything is
// sent.
void InputSystem::call_hook(uint32_t hook_id, int code, const JournalEvent& event, HookDone done) {
    ConnId owner = 0;
    for (auto& h : d.hooks_)
        if (h.id == hook_id) owner = h.owner;
    if (!owner || !d.connection(owner)) return done(false, 0, {});
    uint32_t call = next_call_++;
    // If the call is still pending when the timer fires, the timer erases it and reports it
    // unanswered, so a later HookReply is logged as late.
    TimerId timer = d.loop_.after(kHookTimeout, [this, call, hook_id, code] {
        auto it = hook_calls_.find(call);
        if (it == hook_calls_.end()) return;
        d.log_timeout(d.timeouts_.hook_calls_unanswered,
                      "journal hook " + std::to_string(hook_id) + " did not answer call " + std::to_string(call) +
                          " (code " + std::to_string(code) + ") within " + std::to_string(kHookTimeout.count()) +
                          " ms");
        HookDone late = std::move(it->second.done);
        hook_calls_.erase(it);
        late(false, 0, {});
    });
    hook_calls_.emplace(call, PendingHook{owner, timer, std::move(done)});
    Writer w(Op::HookCall);
    // The frame holds the call id, hook id, code and a zero 64-bit field, then the five event
    // fields in JournalEvent order, matching what HookReply reads back.
    w.u32(call).u32(hook_id).i32(code).u64(0);
    w.u32(event.message).u32(event.paramL).u32(event.paramH).u32(event.time).u32(event.hwnd);
    d.send_to(owner, w);
}

// Messages outside the key and mouse ranges are not routed; done runs at once.
void InputSystem::process(JournalEvent event, bool played, std::function<void()> done) {
    if (is_key_message(event.message))
        process_key(event, played, std::move(done));
    else if (event.message >= WM_MOUSEFIRST && event.message <= WM_MOUSELAST)
        process_mouse(event, std::move(done));
    else
        done();
}

// alt_tab_steps_ is reset on every call, even with fewer than two candidates.
void InputSystem::switch_task(std::function<void()> then) {
    // The k-th eligible top-level window in z-order: visible, unowned, not a menu.
    std::vector<Hwnd> order;
    for (Hwnd c : d.top_levels())
        if (d.eligible_unowned(c)) order.push_back(c);
    int steps = alt_tab_steps_;
    alt_tab_steps_ = 0;
    if (order.size() < 2) return then();
    auto n = static_cast<int>(order.size());
    // Negative counts wrap around. For example, one Shift+Tab with 3 windows gives steps -1 and k
    // 2, the last window. A count of 0, as Alt+Esc passes, picks order[0].
    int k = ((steps % n) + n) % n;
    Hwnd target = order[static_cast<std::size_t>(k)];
    d.activate(target, std::move(then));
}

void InputSystem::process_key(JournalEvent ev, bool played, std::function<void()> done) {
    // This decodes the paramL and paramH layout that journal_event builds, and that played events
    // must follow.
    auto vk = static_cast<uint8_t>(ev.paramL & 0xFF);
    auto scan = static_cast<uint8_t>((ev.paramL >> 8) & 0xFF);
    bool extended = ev.paramH & 0x8000;
    bool down = is_down(ev.message);
    bool was_down = d.key_state_[vk] & 0x80;
    auto set_state = [&](uint8_t key) {
        if (down) {
            // 0x80 is the down bit. 0x01 toggles only on an up-to-down transition, so
            // auto-repeated presses do not flip it.
            if (!(d.key_state_[key] & 0x80)) d.key_state_[key] ^= 0x01;
            d.key_state_[key] |= 0x80;
        } else {
            d.key_state_[key] &= ~0x80;
        }
    };
    set_state(vk);
    // Only this key's own state changed, so Alt's own press already sets alt here.
    bool alt = d.key_state_[VK_MENU] & 0x80;
    bool shift = d.key_state_[VK_SHIFT] & 0x80;
    bool ctrl = d.key_state_[VK_CONTROL] & 0x80;
    // Task switching: Tab and Esc with Alt held never reach an application.
    if (vk == VK_TAB && alt && !ctrl) {
        // Tab's release is swallowed as well; the count only builds up until Alt is released.
        if (down) alt_tab_steps_ += shift ? -1 : 1;
        return done();
    }
    if (vk == VK_ESCAPE && alt && !ctrl) {
        if (down && d.foreground_) {
            // The foreground window goes to the bottom, then a zero step count activates the first
            // eligible window in the new order.
            d.restack(d.foreground_, Stack::Bottom);
            alt_tab_steps_ = 0;
            return switch_task(std::move(done));
        }
        return done();
    }
    // Releasing Alt after one or more Tabs performs the switch, and that Alt release is not
    // delivered.
    if (vk == VK_MENU && !down && alt_tab_steps_ != 0) {
        return switch_task(std::move(done));
    }
    // A hardware Ctrl+Esc opens the task list on the foreground window's thread. A played Ctrl+Esc
    // is routed as an ordinary key.
    if (vk == VK_ESCAPE && ctrl && !alt && down && !played) {
        if (d.foreground_) d.post_message(d.window(d.foreground_)->thread, d.foreground_, WM_SYSCOMMAND, SC_TASKLIST, 0);
        return done();
    }
    Connection* fg = d.connection(d.foreground_thread());
    // The target is the focus window of the foreground thread, if that window still exists.
    Hwnd target = fg && fg->focus && d.window(fg->focus) ? fg->focus : 0;
    uint32_t message = ev.message;
    if (!target) {
        // With no focus, keys go to the active window as system keys.
        target = d.window(d.foreground_) ? d.foreground_ : 0;
        if (message == WM_KEYDOWN) message = WM_SYSKEYDOWN;
        if (message == WM_KEYUP) message = WM_SYSKEYUP;
    }
    if (!target) return done();
    // The repeat count is 1, the scan code sits in bits 16-23, bit 24 marks extended, bit 29 is
    // Alt, bit 30 the previous state and bit 31 the release. For example, vk 0x41 with scan 0x1E
    // gives 0x001E0001 on the first press, 0x401E0001 when held, and 0xC01E0001 on release.
    uint32_t lp = 1u | (static_cast<uint32_t>(scan) << 16) | (extended ? 1u << 24 : 0u);
    if (alt) lp |= 1u << 29;
    if (!down || was_down) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    deliver(target, message, vk, static_cast<int32_t>(lp), ev.time, std::move(done));
}

void InputSystem::process_mouse(JournalEvent ev, std::function<void()> done) {
    // Played points may lie anywhere; the cursor, like the hardware one, stays on the screen.
    int32_t x = std::clamp(static_cast<int32_t>(ev.paramL), 0, d.options_.screen_width - 1);
    int32_t y = std::clamp(static_cast<int32_t>(ev.paramH), 0, d.options_.screen_height - 1);
    // Played events move the cursor just as hardware ones do.
    d.cursor_x_ = x;
    d.cursor_y_ = y;
    uint32_t m = ev.message;
    uint8_t button_vk = 0;
    bool press = false;
    switch (m) {
    case WM_LBUTTONDOWN: button_vk = VK_LBUTTON; press = true; break;
    case WM_LBUTTONUP: button_vk = VK_LBUTTON; break;
    case WM_RBUTTONDOWN: button_vk = VK_RBUTTON; press = true; break;
    case WM_RBUTTONUP: button_vk = VK_RBUTTON; break;
    case WM_MBUTTONDOWN: button_vk = VK_MBUTTON; press = true; break;
    case WM_MBUTTONUP: button_vk = VK_MBUTTON; break;
    default: break;
    }
    // Button state is updated before wParam is built, so the MK_ flags of a press include its own
    // button and those of a release exclude it.
    if (button_vk) {
        if (press)
            d.key_state_[button_vk] |= 0x80;
        else
            d.key_state_[button_vk] &= ~0x80;
    }
    Hwnd target = d.capture_ && d.window(d.capture_) ? d.capture_
                                                       : d.window_at(d.desktop_window_, x, y, true, true);
    Window* w = d.window(target);
    if (!w) return done();
    // A disabled window gets no mouse message.
    if (w->style & WS_DISABLED) {
        // A press on a window disabled by its modal pop-up brings that pop-up forward.
        Hwnd top = d.top_level_of(target);
        // This applies only to a press on the disabled top-level window itself. The first window
        // in top_levels that it owns and that can be activated is brought forward.
        if (press_of(m) && top == target) {
            for (Hwnd c : d.top_levels()) {
                Window* popup = d.window(c);
                if (popup && popup->owner == top && d.eligible_for_activation(c))
                    return d.activate(c, std::move(done));
            }
        }
        return done();
    }
    int hit = HTCLIENT;
    // Under capture there is no hit test, so the captured window always gets client messages, even
    // for points outside it.
    if (!d.capture_) {
        FrameStyle frame{w->style, w->exstyle, w->has_menu};
        hit = nc_hit_test(frame, w->rect, x, y, d.metrics_);
    }
    uint32_t wp = 0;
    if (d.key_state_[VK_LBUTTON] & 0x80) wp |= MK_LBUTTON;
    if (d.key_state_[VK_RBUTTON] & 0x80) wp |= MK_RBUTTON;
    if (d.key_state_[VK_MBUTTON] & 0x80) wp |= MK_MBUTTON;
    if (d.key_state_[VK_SHIFT] & 0x80) wp |= MK_SHIFT;
    if (d.key_state_[VK_CONTROL] & 0x80) wp |= MK_CONTROL;
    // Double clicks: the same button pressed again on the same window, soon and close by.
    if (press) {
        uint32_t limit = d.info_ ? d.info_->double_click_time.load() : d.options_.double_click_ms;
        int cx = d.metrics_.system_metric(SM_CXDOUBLECLK), cy = d.metrics_.system_metric(SM_CYDOUBLECLK);
        bool takes_double = hit != HTCLIENT || (w->class_style & CS_DBLCLKS);
        // The unsigned time difference survives tick wrap. The distance allowed is half the
        // metric, for example within 2 px if SM_CXDOUBLECLK is 4. A different button or window
        // starts a new click.
        bool is_double = last_click_.message == m && last_click_.hwnd == target &&
                         ev.time - last_click_.time <= limit && std::abs(x - last_click_.x) <= cx / 2 &&
                         std::abs(y - last_click_.y) <= cy / 2;
        // After a double click the record is cleared, so a third press starts a new pair. A window
        // that takes no double clicks keeps getting single presses.
        if (is_double && takes_double) {
            // Win32 puts each button's DBLCLK two above its DOWN, so this also maps WM_RBUTTONDOWN
            // to WM_RBUTTONDBLCLK.
            m += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
            last_click_ = {};
        } else {
            last_click_ = {m, ev.time, x, y, target};
        }
    }
    uint32_t message = m;
    int64_t lp;
    uint64_t wparam = wp;
    if (hit == HTCLIENT) {
        Box client = d.client_box(*w);
        // For example, screen point (150,120) with the client box at (100,80) gives (50,40).
        lp = MAKELPARAM(x - client.left, y - client.top);
    } else {
        // The non-client messages keep the same offsets, so WM_LBUTTONDOWN becomes
        // WM_NCLBUTTONDOWN. wParam carries the hit code and lParam the screen point.
        message = m - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        wparam = static_cast<uint32_t>(hit);
        lp = MAKELPARAM(x, y);
    }
    auto send = [this, target, message, wparam, lp, time = ev.time, done = std::move(done)]() mutable {
        deliver(target, message, wparam, lp, time, std::move(done));
    };
    // A press on an inactive top-level window activates it first.
    Hwnd top = d.top_level_of(target);
    // Activation completes first, and only then is the press delivered.
    if (press && top != d.foreground_ && d.eligible_for_activation(top))
        return d.activate(top, std::move(send));
    send();
}

void InputSystem::deliver(Hwnd target, uint32_t msg, uint64_t wp, int64_t lp, uint32_t time,
                          std::function<void()> done) {
    Window* w = d.window(target);
    // A missing window or disconnected thread finishes the event at once, without delivery.
    if (!w || !d.connection(w->thread)) return done();
    Writer f(Op::Input);
    f.u32(target).u32(msg).u64(wp).i64(lp).u32(time).i32(d.cursor_x_).i32(d.cursor_y_);
    f.bytes(std::span<const uint8_t>(d.key_state_, 256));
    // busy_ guarantees only one delivery is awaited at a time.
    awaiting_ = w->thread;
    on_consumed_ = std::move(done);
    // When the time-out passes, the event is logged and treated as consumed, so the next one can
    // go.
    consume_timer_ = d.loop_.after(kConsumeTimeout, [this, msg, target] {
        consume_timer_ = 0;
        Connection* c = d.connection(awaiting_);
        d.log_timeout(d.timeouts_.input_not_taken,
                      "input " + std::to_string(msg) + " for window " + std::to_string(target) + " was not taken by thread " +
                          (c ? std::to_string(c->pid) + "/" + std::to_string(c->tid) : std::string("(gone)")) +
                          " within " + std::to_string(kConsumeTimeout.count()) + " ms");
        consumed(awaiting_);
    });
    d.send_to(w->thread, f);
    // A thread blocked in a send takes the event when its send returns; the desktop does not
    // wait for that.
    if (Connection* c = d.connection(w->thread); c && c->sends_waited > 0) consumed(w->thread);
}

void InputSystem::consumed(ConnId conn) {
    // InputDone from any other connection, or with nothing pending, is ignored.
    if (!on_consumed_ || conn != awaiting_) return;
    if (consume_timer_) d.loop_.cancel(consume_timer_);
    consume_timer_ = 0;
    awaiting_ = 0;
    // on_consumed_ is cleared before done runs, so done may start the next delivery.
    auto done = std::move(on_consumed_);
    on_consumed_ = nullptr;
    done();
}

// A dropped thread releases any input it was awaiting, and its pending hook calls fail.
void InputSystem::connection_dropped(ConnId conn) {
    consumed(conn);
    // The ids are collected first and looked up again, because each done may change hook_calls_.
    std::vector<uint32_t> calls;
    for (auto& [id, p] : hook_calls_)
        if (p.conn == conn) calls.push_back(id);
    for (uint32_t id : calls) {
        auto it = hook_calls_.find(id);
        if (it == hook_calls_.end()) continue;
        PendingHook p = std::move(it->second);
        hook_calls_.erase(it);
        d.loop_.cancel(p.timer);
        p.done(false, 0, {});
    }
}

void InputSystem::window_destroyed(Hwnd h) {
    // This stops a later press from pairing with a click on the destroyed window.
    if (last_click_.hwnd == h) last_click_ = {};
}

// The input system answers its own requests.
struct InputRequests : Request {
    void handle(Op op) {
        RequestContext ctx{conn, seq, r};
        // The bool result is discarded; only input ops are registered here.
        d.input_->handle(op, ctx);
    }
};

// Every op is forwarded unchanged to InputSystem::handle.
void add_input_requests(RequestTable& table) {
    table.add(Op::KeyEvent, [](Request& q) { InputRequests{q}.handle(Op::KeyEvent); });
    table.add(Op::MouseEvent, [](Request& q) { InputRequests{q}.handle(Op::MouseEvent); });
    table.add(Op::InputDone, [](Request& q) { InputRequests{q}.handle(Op::InputDone); });
    table.add(Op::HookReply, [](Request& q) { InputRequests{q}.handle(Op::HookReply); });
    table.add(Op::GetCursorPos, [](Request& q) { InputRequests{q}.handle(Op::GetCursorPos); });
    table.add(Op::SetCursorPos, [](Request& q) { InputRequests{q}.handle(Op::SetCursorPos); });
    table.add(Op::GetAsyncKeyState, [](Request& q) { InputRequests{q}.handle(Op::GetAsyncKeyState); });
    table.add(Op::SetDoubleClickTime, [](Request& q) { InputRequests{q}.handle(Op::SetDoubleClickTime); });
}

}  // namespace w32::server
