// The client library's state: what the process shares among its threads (classes, its own
// windows' procedures and extra bytes, the hook modules it has loaded, the desktop's info
// page) and what each thread keeps (its connection to the desktop, its message queues, key
// state and timers). Kept here, in one place.
#pragma once

#include "platform/win/common/keyboard.h"
#include "platform/win/common/scroll_geometry.h"
#include "platform/win/proto/info_page.h"
#include "platform/win/proto/socket_io.h"
#include "platform/win/proto/wire.h"

#include <windows.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace w32::client {

inline HWND to_hwnd(uint32_t h) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(h)); }
inline uint32_t from_hwnd(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }

struct ClassInfo {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int window_extra = 0;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    HCURSOR cursor = nullptr;
    HICON icon = nullptr;
    std::string menu_name;
};

// A window this process owns: what only its own process knows.
struct LocalWindow {
    WNDPROC proc = nullptr;
    std::shared_ptr<ClassInfo> cls;
    LONG_PTR user_data = 0;
    std::vector<uint8_t> extra;
    DWORD thread_id = 0;
    HINSTANCE instance = nullptr;
    HMENU menu = nullptr;
    HWND parent = nullptr;  // a child window's parent
    // Painting: the client area still to paint (empty when valid), whether it must be
    // erased first, whether the non-client area needs painting, and the caption's state.
    RECT update{};
    bool update_erase = false;
    bool frame_dirty = false;
    bool nc_active = false;
    // The window's own scroll bars, SB_HORZ and SB_VERT: 0 to 100 until told otherwise.
    ScrollRange scroll[2] = {{0, 100, 0, 0}, {0, 100, 0, 0}};
};

struct HookEntry {
    uint32_t id = 0;
    int type = 0;
    HOOKPROC proc = nullptr;
    // Journal hooks: called only once the installing thread is back in the library, so that
    // it has stored the handle its hook procedure will unhook with.
    bool armed = true;
    DWORD installer = 0;
};

struct Process {
    std::mutex lock;
    std::vector<std::shared_ptr<ClassInfo>> classes;
    std::unordered_map<uint32_t, LocalWindow> windows;
    // Message hooks of the whole desktop, as loaded into this process (newest first).
    std::vector<HookEntry> message_hooks;
    uint32_t hook_generation = ~0u;
    // Journal hooks this process installed, called on its hook thread.
    std::vector<HookEntry> journal_hooks;
    const wire::InfoPage* info = nullptr;
    std::string desktop_path;
    bool controls_registered = false;
    // Named-section views: address -> (name, size).
    std::map<const void*, std::pair<std::string, size_t>> views;
};

Process& process();

struct QueuedMessage {
    MSG msg{};
    bool input = false;
    bool from_desktop = false;  // posted through the desktop, so counted by its quota
    std::vector<uint8_t> key_state;  // 256 bytes, for input
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    TIMERPROC proc = nullptr;
    uint64_t due = 0;  // ms, monotonic
};

class Link;

struct ThreadState {
    std::unique_ptr<Link> link;
    std::deque<QueuedMessage> posted;
    std::deque<QueuedMessage> input;
    // Messages ever queued: a wait ends when this moves, even if as many were taken meanwhile
    // (a sent message's handler may take one while another arrives).
    uint64_t arrivals = 0;
    bool quit = false;
    int quit_code = 0;
    bool owes_input_done = false;  // the last message returned was an input event
    uint8_t key_state[256] = {};
    MSG last{};
    std::vector<Timer> timers;
    AltNumpadComposer composer;
    bool alt_alone = false;  // the last Alt key-up translated had no key in between
    bool arming_journal = false;  // installed a journal hook that is not called yet
    int send_depth = 0;  // > 0 while a sent message is being served
    uint32_t posted_taken = 0;  // desktop posts taken and not yet reported
    bool waiting_for_messages = false;  // inside GetMessage or WaitMessage
    bool clipboard_open = false;  // this thread holds the clipboard open
};

ThreadState& thread_state();

}  // namespace w32::client
