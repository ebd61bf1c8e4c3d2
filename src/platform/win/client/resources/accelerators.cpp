// Accelerator tables: loaded from a module or built at run time, process-local handles, and
// TranslateAccelerator turning a matching key into WM_COMMAND with notification code 1.
#include "platform/win/client/resources/resource_registry.h"

#include <memory>
#include <mutex>
#include <map>
#include <vector>

namespace {

// Keeps accelerator tables as heap objects whose addresses are their HACCEL handles, registered
// under a mutex in a process-wide map so that each use first checks that a handle is live.
// LoadAccelerators and CreateAcceleratorTable copy the given ACCEL entries into a new table, and
// DestroyAcceleratorTable erases and frees it. TranslateAccelerator copies the entries out, tests
// them in order against the message and sends WM_COMMAND for the first match.
struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

struct Tables {
    std::mutex lock;
    std::map<const AcceleratorTable*, std::unique_ptr<AcceleratorTable>> live;
};

Tables& tables() {
    static Tables t;
    return t;
}

HACCEL make(const ACCEL* entries, std::size_t count) {
    auto table = std::make_unique<AcceleratorTable>();
    table->entries.assign(entries, entries + count);
    auto handle = reinterpret_cast<HACCEL>(table.get());
    Tables& t = tables();
    std::lock_guard g(t.lock);
    t.live.emplace(table.get(), std::move(table));
    return handle;
}

// A copy of the table's entries; false for a handle that is no live table.
bool entries_of(HACCEL handle, std::vector<ACCEL>& out) {
    Tables& t = tables();
    std::lock_guard g(t.lock);
    auto it = t.live.find(reinterpret_cast<AcceleratorTable*>(handle));
    if (it == t.live.end()) return false;
    // The entries are copied so the lock is released before TranslateAccelerator sends WM_COMMAND;
    // a handler that creates or destroys a table would otherwise block on this non-recursive
    // mutex.
    out = it->second->entries;
    return true;
}

bool down(int vk) { return GetKeyState(vk) < 0; }

bool matches(const ACCEL& a, const MSG& m) {
    // Bit 29 of a key message's lParam is set while Alt is held; Shift and Ctrl come from
    // GetKeyState, whose negative value means the key is down.
    bool alt = (m.lParam & (1 << 29)) != 0;
    bool virtual_key = a.fVirt & FVIRTKEY;
    if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
        if (!virtual_key || a.key != m.wParam) return false;
        // All three modifiers must match exactly: an entry for Ctrl+S does not fire for
        // Ctrl+Shift+S.
        return ((a.fVirt & FSHIFT) != 0) == down(VK_SHIFT) && ((a.fVirt & FCONTROL) != 0) == down(VK_CONTROL) &&
               ((a.fVirt & FALT) != 0) == alt;
    }
    if (m.message == WM_CHAR || m.message == WM_SYSCHAR)
        return !virtual_key && a.key == m.wParam && ((a.fVirt & FALT) != 0) == alt;
    return false;
}

}  // namespace

extern "C" {

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
    const W32_RESOURCE* res = w32::client::find_resource(instance, RT_ACCELERATOR, name);
    return res ? make(static_cast<const ACCEL*>(res->data), res->count) : nullptr;
}

HACCEL CreateAcceleratorTable(LPACCEL entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return make(entries, static_cast<std::size_t>(count));
}

BOOL DestroyAcceleratorTable(HACCEL handle) {
    Tables& t = tables();
    std::lock_guard g(t.lock);
    auto it = t.live.find(reinterpret_cast<AcceleratorTable*>(handle));
    if (it == t.live.end()) return FALSE;
    t.live.erase(it);
    return TRUE;
}

int TranslateAccelerator(HWND hwnd, HACCEL handle, LPMSG msg) {
    std::vector<ACCEL> entries;
    if (!msg || !entries_of(handle, entries)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    for (const ACCEL& a : entries) {
        if (!matches(a, *msg)) continue;
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}

}  // extern "C"
