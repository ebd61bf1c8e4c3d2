// Message delivery inside the client: calling window procedures (with the desktop-wide
// message hooks), marshalling the standard messages that carry pointers across processes,
// the retrieval order of GetMessage, and the hook thread.
#pragma once

#include "platform/win/client/core/state.h"

#include <span>
#include <vector>

namespace w32::client {

// Calls a window of this process directly, WH_CALLWNDPROC hooks first.
LRESULT call_local(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// The procedure of a window this process owns, or nullptr.
WNDPROC local_proc(HWND hwnd);
bool is_local(HWND hwnd);          // this process owns it
bool is_this_thread(HWND hwnd);    // this thread owns it

// Serves a message another thread sent: rebuilds the pointer arguments from `blob`, calls
// the window, and fills `out` with what goes back.
LRESULT receive_sent_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp,
                             std::span<const uint8_t> blob, std::vector<uint8_t>& out);
// The request side of marshalling: the blob that carries the message's inputs, and the
// copying of the outputs into the caller's pointers once the result is back.
std::vector<uint8_t> marshal_arguments(UINT msg, WPARAM wp, LPARAM lp);
// Whether a message's parameters point into the sender's memory. Win32 never posts such a
// message (PostMessage fails with ERROR_MESSAGE_SYNC_ONLY), so one that arrives posted is
// not believed: its pointer would be the desktop's garbage in this process.
bool carries_pointers(UINT msg);
void unmarshal_results(UINT msg, WPARAM wp, LPARAM lp, LRESULT result,
                       std::span<const uint8_t> out);

// Message hooks of the desktop: loads new hook modules when the table changed.
void refresh_message_hooks();
LRESULT call_getmessage_hooks(MSG* msg, UINT remove_flag);
// Lets the desktop call the journal hooks this thread installed (its first call back into
// the library after SetWindowsHookEx).
void arm_journal_hooks();
// Serves a journal hook call on the service link.
void serve_hook_call(struct wire::Datagram& d);

// The standard controls register their classes in every process that connects.
void register_system_classes_once();
// Tells the desktop a message box was shown (tools and tests list them).
void record_message_box(HWND box, const char* caption, const char* text);
wire::UniqueFd open_service_connection();

}  // namespace w32::client
