// The system input queue: hardware events from keybd_event/mouse_event and the control
// tool, the journal playback hook as the other source, the journal record hooks, routing to
// the focus window or the window under the mouse, double clicks, system keys and task
// switching. One event is routed at a time; the next waits until the thread that took the
// previous one comes back for more, or a time-out passes.
#pragma once

#include "platform/win/server/desktop.h"

namespace w32::server {

struct InputSystem {
    explicit InputSystem(Desktop& desktop) : d(desktop) {}
    // KeyEvent, MouseEvent, InputDone, HookReply, GetCursorPos, SetCursorPos,
    // GetAsyncKeyState, SetDoubleClickTime; false for any other request.
    bool handle(wire::Op op, RequestContext& ctx);
    void playback_started();
    void playback_ended();
    void connection_dropped(ConnId conn);
    void window_destroyed(Hwnd h);
    // Nothing queued, nothing being delivered, no hook call outstanding.
    bool idle() const;

    Desktop& d;
};

}  // namespace w32::server
