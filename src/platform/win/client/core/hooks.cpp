// Hooks. Message hooks (WH_GETMESSAGE, WH_CALLWNDPROC) are registered with the desktop by
// module path and symbol, and every process of the desktop loads the module when the hook
// table changes; modules are never unloaded, since a hook procedure may still be on a stack.
// Journal hooks stay in the installing process and run on its hook thread, which the desktop
// calls over the process's service connection.
#include "platform/win/client/core/link.h"
#include "platform/win/client/core/messaging.h"

#include <dlfcn.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace w32::client {

namespace {

HOOKPROC resolve(const std::string& module, const std::string& symbol, uint64_t offset) {
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) handle = ::dlopen(module.c_str(), RTLD_NOW);
    if (!handle) return nullptr;
    if (!symbol.empty()) return reinterpret_cast<HOOKPROC>(::dlsym(handle, symbol.c_str()));
    // No exported name: the module's base plus the offset.
    Dl_info info{};
    void* any = ::dlsym(handle, "w32_ordinal_exports");
    if (!any || !::dladdr(any, &info)) return nullptr;
    return reinterpret_cast<HOOKPROC>(static_cast<char*>(info.dli_fbase) + offset);
}

// Held while a journal hook is being registered: the desktop may call it before
// SetWindowsHookEx has returned, and the call must find it.
std::mutex registration_lock;
std::condition_variable journal_armed;
// How long a journal hook call waits for its installer to come back to the library; below
// the desktop's own time-out for a hook's answer.
constexpr auto kArmingWait = std::chrono::milliseconds(1000);

HOOKPROC find_hook(uint32_t id) {
    std::unique_lock r(registration_lock);
    Process& p = process();
    auto journal = [&]() -> HookEntry* {
        std::lock_guard g(p.lock);
        for (auto& h : p.journal_hooks)
            if (h.id == id) return &h;
        return nullptr;
    };
    journal_armed.wait_for(r, kArmingWait, [&] {
        HookEntry* h = journal();
        return !h || h->armed;
    });
    std::lock_guard g(p.lock);
    for (auto& h : p.message_hooks)
        if (h.id == id) return h.proc;
    for (auto& h : p.journal_hooks)
        if (h.id == id) return h.proc;
    return nullptr;
}

std::mutex service_lock;
std::thread* service_thread = nullptr;
bool service_ready = false;
std::condition_variable service_started;

void service_main() {
    wire::UniqueFd socket = open_service_connection();
    auto& ts = thread_state();
    bool ok = static_cast<bool>(socket);
    if (ok) ts.link = std::make_unique<Link>(std::move(socket), wire::Role::Service);
    {
        std::lock_guard g(service_lock);
        service_ready = true;
    }
    service_started.notify_all();
    if (!ok) return;
    // The hook thread only ever answers hook calls (and the requests its hook procedures
    // make); it lives as long as the process.
    ts.link->pump([] { return false; }, std::nullopt);
}

}  // namespace

void arm_journal_hooks() {
    auto& ts = thread_state();
    ts.arming_journal = false;
    DWORD me = GetCurrentThreadId();
    {
        std::lock_guard r(registration_lock);
        Process& p = process();
        std::lock_guard g(p.lock);
        for (auto& h : p.journal_hooks)
            if (h.installer == me) h.armed = true;
    }
    journal_armed.notify_all();
}

void refresh_message_hooks() {
    Process& p = process();
    uint32_t generation;
    {
        std::lock_guard g(p.lock);
        if (!p.info) return;
        generation = p.info->hook_generation.load();
        if (generation == p.hook_generation) return;
    }
    wire::Writer w(wire::Op::HookTable);
    Answer a = request(w);
    if (!a.ok()) return;
    auto r = a.reader();
    uint32_t table_generation = r.u32();
    uint32_t n = r.u32();
    std::vector<HookEntry> hooks;
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        HookEntry e;
        e.id = r.u32();
        e.type = r.i32();
        r.i32();
        std::string module = r.str(4096);
        std::string symbol = r.str(1024);
        uint64_t offset = r.u64();
        if (!r.ok()) break;
        e.proc = resolve(module, symbol, offset);
        if (e.proc) hooks.push_back(e);
    }
    std::lock_guard g(p.lock);
    p.message_hooks = std::move(hooks);
    p.hook_generation = table_generation;
}

LRESULT call_getmessage_hooks(MSG* msg, UINT remove_flag) {
    refresh_message_hooks();
    HOOKPROC first = nullptr;
    {
        Process& p = process();
        std::lock_guard g(p.lock);
        for (auto& h : p.message_hooks)
            if (h.type == WH_GETMESSAGE) {
                first = h.proc;
                break;
            }
    }
    if (!first) return 0;
    return first(HC_ACTION, remove_flag, reinterpret_cast<LPARAM>(msg));
}

bool ensure_service_thread() {
    std::unique_lock g(service_lock);
    if (!service_thread) {
        service_thread = new std::thread(service_main);
        service_thread->detach();
    }
    service_started.wait(g, [] { return service_ready; });
    return true;
}

void serve_hook_call(wire::Datagram& d) {
    wire::Reader r(std::span<const uint8_t>(d.bytes).subspan(wire::kHeaderSize));
    uint32_t call = r.u32();
    uint32_t hook = r.u32();
    int32_t code = r.i32();
    uint64_t wp = r.u64();
    EVENTMSG event{};
    event.message = r.u32();
    event.paramL = r.u32();
    event.paramH = r.u32();
    event.time = r.u32();
    event.hwnd = to_hwnd(r.u32());
    if (!r.done()) return;
    HOOKPROC proc = find_hook(hook);
    LRESULT result = proc ? proc(code, static_cast<WPARAM>(wp), reinterpret_cast<LPARAM>(&event)) : 0;
    wire::Writer w(wire::Op::HookReply);
    w.u32(call).i64(result).u32(event.message).u32(event.paramL).u32(event.paramH).u32(event.time)
        .u32(from_hwnd(event.hwnd));
    if (Link* l = thread_state().link.get()) l->post(w);
}

}  // namespace w32::client

using namespace w32::client;
namespace wire = w32::wire;

extern "C" {

HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE module, DWORD thread_id) {
    if (!proc || thread_id != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool journal = type == WH_JOURNALPLAYBACK || type == WH_JOURNALRECORD;
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(proc), &info) || !info.dli_fname) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!journal && !module) {
        SetLastError(ERROR_HOOK_NEEDS_HMOD);
        return nullptr;
    }
    if (journal && !ensure_service_thread()) return nullptr;
    // Connected (and earlier journal hooks armed) before the registration lock is taken.
    if (!link()) return nullptr;
    std::unique_lock registering(registration_lock, std::defer_lock);
    if (journal) registering.lock();
    wire::Writer w(wire::Op::HookSet);
    w.i32(type).str(info.dli_fname).str(info.dli_sname ? info.dli_sname : "")
        .u64(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(proc) -
                                   reinterpret_cast<uintptr_t>(info.dli_fbase)));
    Answer a = request(w);
    if (!a.ok()) {
        SetLastError(a.status == w32::wire::Status::Exists  ? ERROR_ALREADY_EXISTS
                     : a.status == w32::wire::Status::Quota ? ERROR_NOT_ENOUGH_QUOTA
                                                            : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    uint32_t id = a.reader().u32();
    if (journal) {
        Process& p = process();
        std::lock_guard g(p.lock);
        p.journal_hooks.push_back({id, type, proc, false, GetCurrentThreadId()});
        thread_state().arming_journal = true;
    }
    return reinterpret_cast<HHOOK>(static_cast<uintptr_t>(id));
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hook));
    wire::Writer w(wire::Op::HookRemove);
    w.u32(id);
    Answer a = request(w);
    Process& p = process();
    {
        std::lock_guard g(p.lock);
        std::erase_if(p.journal_hooks, [&](const HookEntry& e) { return e.id == id; });
    }
    if (!a.ok()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
    auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hook));
    HOOKPROC next = nullptr;
    {
        Process& p = process();
        std::lock_guard g(p.lock);
        // Journal hooks are each called by the desktop itself; there is no next one here.
        for (std::size_t i = 0; i < p.message_hooks.size(); ++i) {
            if (p.message_hooks[i].id != id) continue;
            for (std::size_t j = i + 1; j < p.message_hooks.size(); ++j)
                if (p.message_hooks[j].type == p.message_hooks[i].type) {
                    next = p.message_hooks[j].proc;
                    break;
                }
            break;
        }
    }
    return next ? next(code, wp, lp) : 0;
}

}  // extern "C"
