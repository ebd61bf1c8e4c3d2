// Requests on hooks: installing, removing, and the table of message hooks every process loads.
#include "platform/win/server/request.h"

#include "platform/win/server/input.h"

#include <windows.h>

#include <algorithm>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

// Each handler reads its fields from r, answers bad() if the frame is short or has bytes left
// over, and replies on the caller's sequence number. Every change to d.hooks_ bumps the hook
// generation that hook_table reports.
struct HookRequests : Request {
    void hook_set() {
        int32_t type = r.i32();
        std::string module = r.str(4096);
        std::string symbol = r.str(1024);
        uint64_t offset = r.u64();
        if (!r.done()) return bad();
        if (type != WH_JOURNALRECORD && type != WH_JOURNALPLAYBACK && type != WH_GETMESSAGE &&
            type != WH_CALLWNDPROC)
            return status(Status::Refused);
        bool journal = type == WH_JOURNALRECORD || type == WH_JOURNALPLAYBACK;
        // Journal hooks are called on the installing process's hook thread.
        ConnId owner = conn;
        // A journal hook is owned by a Service-role connection of the caller's process, not by the
        // caller itself. If several match, the last one the map yields wins; if none does, the
        // request is Refused.
        if (journal) {
            owner = 0;
            for (auto& [id, other] : d.connections_)
                if (other->pid == c.pid && other->role == wire::Role::Service) owner = id;
            if (!owner) return status(Status::Refused);
        }
        // Only one playback hook may exist on the whole desktop, whichever process asks, so a
        // second one gets Exists.
        if (type == WH_JOURNALPLAYBACK)
            for (auto& h : d.hooks_)
                if (h.type == WH_JOURNALPLAYBACK) return status(Status::Exists);
        // Bounded per process, and the message hooks' table stays within one reply.
        auto mine = std::count_if(d.hooks_.begin(), d.hooks_.end(), [&](const Hook& h) { return h.pid == c.pid; });
        // The size estimate is module plus symbol plus 64 bytes for each hook, counting journal
        // hooks too. For example, a 20-byte module and a 10-byte symbol add 94.
        std::size_t table = module.size() + symbol.size() + 64;
        for (auto& h : d.hooks_) table += h.module.size() + h.symbol.size() + 64;
        if (static_cast<std::size_t>(mine) >= kHookQuota || table > wire::kMaxText) return status(Status::Quota);
        Hook h;
        h.id = d.next_hook_++;
        h.type = type;
        h.owner = owner;
        h.pid = c.pid;
        h.module = std::move(module);
        h.symbol = std::move(symbol);
        h.offset = offset;
        // playback_hook() takes the first playback entry in this order.
        d.hooks_.insert(d.hooks_.begin(), h);  // newest first
        d.bump_hook_generation();
        Writer out = ok_reply(seq);
        out.u32(h.id);
        send(out);
        // The reply goes out first, so the installer has the hook id before any HookCall for it is
        // sent.
        if (type == WH_JOURNALPLAYBACK) d.input_->playback_started();
    }

    void hook_remove() {
        uint32_t id = r.u32();
        if (!r.done()) return bad();
        // Matching on pid as well means a process removes only hooks its own process installed;
        // any other id gets NotFound.
        auto it = std::find_if(d.hooks_.begin(), d.hooks_.end(), [&](const Hook& h) {
            return h.id == id && h.pid == c.pid;
        });
        if (it == d.hooks_.end()) return status(Status::NotFound);
        int32_t type = it->type;
        d.hooks_.erase(it);
        d.bump_hook_generation();
        ok();
        if (type == WH_JOURNALPLAYBACK) d.input_->playback_ended();
    }

    void hook_table() {
        if (!r.done()) return bad();
        Writer out = ok_reply(seq);
        uint32_t n = 0;
        for (auto& h : d.hooks_)
            if (h.type == WH_GETMESSAGE || h.type == WH_CALLWNDPROC) ++n;
        // The generation comes before the count, or 0 when there is no shared info. Only message
        // hooks are listed, in the list's newest-first order.
        out.u32(d.info_ ? d.info_->hook_generation.load() : 0).u32(n);
        for (auto& h : d.hooks_)
            if (h.type == WH_GETMESSAGE || h.type == WH_CALLWNDPROC)
                out.u32(h.id).i32(h.type).i32(h.pid).str(h.module).str(h.symbol).u64(h.offset);
        send(out);
    }
};

// Each op gets a fresh HookRequests that wraps the incoming Request.
void add_hook_requests(RequestTable& table) {
    table.add(Op::HookSet, [](Request& q) { HookRequests{q}.hook_set(); });
    table.add(Op::HookRemove, [](Request& q) { HookRequests{q}.hook_remove(); });
    table.add(Op::HookTable, [](Request& q) { HookRequests{q}.hook_table(); });
}

}  // namespace w32::server
