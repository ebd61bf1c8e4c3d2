// Adding, refreshing, withdrawing, ageing and finding directory entries.
#include "platform/directory/directory_store.h"

#include "platform/directory/directory_protocol.h"
#include "platform/directory/name_pattern.h"
#include "platform/net/sap.h"

namespace tq::directory {
namespace {

bool type_matches(std::uint16_t wanted, std::uint16_t type) {
    return wanted == kAnyServiceType || wanted == type;
}

}  // namespace

std::optional<EntryEvent> DirectoryStore::advertise(std::uint16_t service_type,
                                                    const std::string &name,
                                                    const net::IpxAddress &address,
                                                    std::uint16_t hops, Clock::time_point now) {
    Key key{service_type, name};
    auto known = ids_by_key_.find(key);
    if (hops >= net::kSapHopsWithdraw) {
        if (known == ids_by_key_.end()) return std::nullopt;
        EntryEvent event{EntryChange::kWithdrawn, entries_.at(known->second)};
        entries_.erase(known->second);
        ids_by_key_.erase(known);
        return event;
    }
    if (known != ids_by_key_.end()) {
        DirectoryEntry &entry = entries_.at(known->second);
        entry.address = address;
        entry.hops = hops;
        entry.last_heard = now;
        return std::nullopt;
    }
    DirectoryEntry entry{next_id_++, service_type, name, address, hops, now};
    ids_by_key_.emplace(std::move(key), entry.id);
    entries_.emplace(entry.id, entry);
    return EntryEvent{EntryChange::kAdded, entry};
}

std::vector<EntryEvent> DirectoryStore::expire(Clock::time_point now) {
    std::vector<EntryEvent> removed;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (now - it->second.last_heard > max_age_) {
            ids_by_key_.erase(Key{it->second.service_type, it->second.name});
            removed.push_back({EntryChange::kExpired, std::move(it->second)});
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

std::optional<Clock::time_point> DirectoryStore::next_expiry() const {
    std::optional<Clock::time_point> earliest;
    for (const auto &[id, entry] : entries_) {
        Clock::time_point due = entry.last_heard + max_age_;
        if (!earliest || due < *earliest) earliest = due;
    }
    return earliest;
}

const DirectoryEntry *DirectoryStore::next_matching(std::int32_t after_id, std::string_view pattern,
                                                    std::uint16_t service_type) const {
    for (auto it = entries_.upper_bound(after_id); it != entries_.end(); ++it) {
        const DirectoryEntry &entry = it->second;
        if (type_matches(service_type, entry.service_type) && name_matches(pattern, entry.name))
            return &entry;
    }
    return nullptr;
}

const DirectoryEntry *DirectoryStore::find(std::string_view name,
                                           std::uint16_t service_type) const {
    if (service_type != kAnyServiceType) {
        auto it = ids_by_key_.find(Key{service_type, std::string(name)});
        return it != ids_by_key_.end() ? &entries_.at(it->second) : nullptr;
    }
    for (const auto &[key, id] : ids_by_key_) {
        if (key.second == name) return &entries_.at(id);
    }
    return nullptr;
}

const DirectoryEntry *DirectoryStore::find(std::int32_t id) const {
    auto it = entries_.find(id);
    return it != entries_.end() ? &it->second : nullptr;
}

}  // namespace tq::directory
