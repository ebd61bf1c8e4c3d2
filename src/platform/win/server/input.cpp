// (first cut: hardware events are accepted and dropped; routing follows)
#include "platform/win/server/input.h"

namespace w32::server {

bool InputSystem::handle(wire::Op, RequestContext&) { return false; }
void InputSystem::playback_started() {}
void InputSystem::playback_ended() {}
void InputSystem::connection_dropped(ConnId) {}
void InputSystem::window_destroyed(Hwnd) {}
bool InputSystem::idle() const { return true; }

}  // namespace w32::server
