// Requests on named sections: creating, opening and releasing them, within the per-process bound.
#include "platform/win/server/request.h"

#include <windows.h>

#include <sys/mman.h>
#include <unistd.h>

namespace w32::server {

using wire::Op;
using wire::Status;
using wire::Writer;

// Each handler reads its fields from r and checks done() before touching any state; a short or
// overlong request gets bad().
struct SectionRequests : Request {
    void section_create() {
        std::string name = r.str(260);
        uint64_t size = r.u64();
        // Sizes must lie in 1 byte .. 1 GiB.
        if (!r.done() || size == 0 || size > (1ull << 30)) return bad();
        // The quota applies only when the process would take a name it does not yet hold; unnamed
        // sections are never counted.
        if (!name.empty() && !holds(name) && process_sections() >= kSectionQuota)
            return status(Status::Quota);
        bool existed = false;
        int fd = -1;
        if (!name.empty()) {
            auto it = d.sections_.find(name);
            // When the name exists, the stored size wins over the requested one, and the reply
            // reports existed = 1 with that size.
            if (it != d.sections_.end()) {
                existed = true;
                fd = ::dup(it->second.memory.get());
                size = it->second.size;
            }
        }
        if (fd < 0) {
            // memfd is zero-filled and dies with its last holder, as a section must.
            wire::UniqueFd mem(::memfd_create(name.empty() ? "w32-section" : name.c_str(), MFD_CLOEXEC));
            if (!mem || ::ftruncate(mem.get(), static_cast<off_t>(size)) != 0)
                return status(Status::Refused);
            fd = ::dup(mem.get());
            // Only named sections are recorded; an unnamed one lives on only through the
            // descriptor sent to the client.
            if (!name.empty()) d.sections_[name] = Section{std::move(mem), size, 0};
        }
        // A repeat on the same connection only raises that connection's count. holders counts
        // connections, not individual holds.
        if (!name.empty()) hold(name);
        Writer out = ok_reply(seq);
        out.u32(existed).u64(size);
        std::vector<wire::UniqueFd> fds;
        fds.emplace_back(fd);
        send(out, std::move(fds));
    }

    // Only this connection's list is searched, while process_sections counts over every connection
    // of the same pid.
    bool holds(const std::string& name) {
        for (auto& [n, count] : c.sections)
            if (n == name) return true;
        return false;
    }

    // Named sections the calling process holds, over all its connections.
    std::size_t process_sections() {
        std::size_t n = 0;
        for (auto& [id, other] : d.connections_)
            if (other->pid == c.pid) n += other->sections.size();
        return n;
    }

    void hold(const std::string& name) {
        for (auto& [n, count] : c.sections)
            if (n == name) {
                ++count;
                return;
            }
        c.sections.emplace_back(name, 1);
        // Only the first hold by a connection raises holders, so one release per connection
        // balances it.
        d.sections_[name].holders++;
    }

    void section_open() {
        std::string name = r.str(260);
        if (!r.done()) return bad();
        auto it = d.sections_.find(name);
        if (name.empty() || it == d.sections_.end()) return status(Status::NotFound);
        if (!holds(name) && process_sections() >= kSectionQuota) return status(Status::Quota);
        hold(name);
        Writer out = ok_reply(seq);
        // The reply has the same layout as create's, with existed always 1.
        out.u32(1).u64(it->second.size);
        std::vector<wire::UniqueFd> fds;
        fds.emplace_back(::dup(it->second.memory.get()));
        send(out, std::move(fds));
    }

    void section_release() {
        std::string name = r.str(260);
        if (!r.done()) return bad();
        // Releasing a name this connection does not hold changes nothing, and the reply is still
        // ok.
        d.release_section(conn, name);
        ok();
    }
};

void Desktop::release_section(ConnId conn, const std::string& name) {
    Connection* c = connection(conn);
    if (!c) return;
    for (auto it = c->sections.begin(); it != c->sections.end(); ++it) {
        if (it->first != name) continue;
        {
            // Every handle and view of the process is one hold here, released at once.
            c->sections.erase(it);
            auto s = sections_.find(name);
            // Once the last connection lets go, the entry is erased, so a later create with that
            // name makes new, zeroed memory.
            if (s != sections_.end() && --s->second.holders == 0) sections_.erase(s);
        }
        return;
    }
}

void add_section_requests(RequestTable& table) {
    table.add(Op::SectionCreate, [](Request& q) { SectionRequests{q}.section_create(); });
    table.add(Op::SectionOpen, [](Request& q) { SectionRequests{q}.section_open(); });
    table.add(Op::SectionRelease, [](Request& q) { SectionRequests{q}.section_release(); });
}

}  // namespace w32::server
