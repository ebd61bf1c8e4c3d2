// The system input queue: hardware events from keybd_event/mouse_event and the control
// tool, the journal playback hook as the other source, the journal record hooks, routing to
// the focus window or the window under the mouse, double clicks, system keys and task
// switching. One event is routed at a time; the next waits until the thread that took the
// previous one comes back for more, or a time-out passes, so that keys typed after one that
// opens a window reach that window.
#pragma once

#include "platform/win/server/desktop.h"

#include <deque>
#include <functional>
#include <unordered_map>

namespace w32::server {

struct JournalEvent {
    uint32_t message = 0;
    uint32_t paramL = 0;
    uint32_t paramH = 0;
    uint32_t time = 0;
    uint32_t hwnd = 0;
};

struct InputSystem {
    explicit InputSystem(Desktop& desktop) : d(desktop) {}
    // KeyEvent, MouseEvent, InputDone, HookReply, GetCursorPos, SetCursorPos,
    // GetAsyncKeyState, SetDoubleClickTime; false for any other request.
    bool handle(wire::Op op, RequestContext& ctx);
    void playback_started();
    void playback_ended();
    void connection_dropped(ConnId conn);
    // The thread began waiting for a send's result.
    void taker_blocked(ConnId conn) { consumed(conn); }
    void window_destroyed(Hwnd h);
    // Nothing queued, nothing being delivered, no hook call outstanding.
    bool idle() const;
    bool playing() const { return playback_hook() != nullptr; }

  private:
    using HookDone = std::function<void(bool answered, int64_t result, JournalEvent event)>;
    void enqueue(const HardwareEvent& e);
    void pump();
    void continue_later();
    void next_played();
    void next_hardware();
    void record_then(std::vector<uint32_t> hooks, JournalEvent event, std::function<void()> then);
    void call_hook(uint32_t hook_id, int code, const JournalEvent& event, HookDone done);
    // Routes one event; `done` runs once it has been consumed (or dropped).
    void process(JournalEvent event, bool played, std::function<void()> done);
    void process_key(JournalEvent event, bool played, std::function<void()> done);
    void process_mouse(JournalEvent event, std::function<void()> done);
    void deliver(Hwnd target, uint32_t msg, uint64_t wp, int64_t lp, uint32_t time,
                 std::function<void()> done);
    void consumed(ConnId conn);
    JournalEvent journal_event(const HardwareEvent& e);
    const Hook* playback_hook() const;
    void cancel_journals();
    void remove_journals(const std::function<bool(const Hook&)>& which);
    void switch_task(std::function<void()> then);

    Desktop& d;
    std::deque<HardwareEvent> hardware_;
    bool busy_ = false;
    ConnId awaiting_ = 0;
    TimerId consume_timer_ = 0;
    std::function<void()> on_consumed_;
    struct PendingHook {
        ConnId conn;
        TimerId timer;
        HookDone done;
    };
    std::unordered_map<uint32_t, PendingHook> hook_calls_;
    uint32_t next_call_ = 1;
    struct Click {
        uint32_t message = 0;
        uint32_t time = 0;
        int32_t x = 0, y = 0;
        Hwnd hwnd = 0;
    } last_click_;
    int alt_tab_steps_ = 0;  // > 0 while Alt is held after Tab
};

}  // namespace w32::server
