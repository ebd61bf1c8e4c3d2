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

EntryEvent DirectoryStore::remove(std::map<std::int32_t, Slot>::iterator slot,
                                  EntryChange change) {
    ids_by_key_.erase(Key{slot->second.entry.name, slot->second.entry.service_type});
    age_order_.erase(slot->second.age_position);
    EntryEvent event{change, std::move(slot->second.entry)};
    entries_.erase(slot);
    return event;
}

std::optional<EntryEvent> DirectoryStore::advertise(std::uint16_t service_type,
                                                    const std::string &name,
                                                    const net::IpxAddress &address,
                                                    std::uint16_t hops, Clock::time_point now) {
    Key key{name, service_type};
    auto known = ids_by_key_.find(key);
    if (hops >= net::kSapHopsWithdraw) {
        if (known == ids_by_key_.end()) return std::nullopt;
        auto slot = entries_.find(known->second);
        if (slot->second.entry.address != address)
            return EntryEvent{EntryChange::kRefusedWithdrawal,
                              {0, service_type, name, address, hops, now}};
        return remove(slot, EntryChange::kWithdrawn);
    }
    if (known != ids_by_key_.end()) {
        Slot &slot = entries_.at(known->second);
        slot.entry.address = address;
        slot.entry.hops = hops;
        slot.entry.last_heard = now;
        age_order_.splice(age_order_.end(), age_order_, slot.age_position);
        return std::nullopt;
    }
    if (entries_.size() >= capacity_)
        return EntryEvent{EntryChange::kRefusedFull, {0, service_type, name, address, hops, now}};
    DirectoryEntry entry{next_id_++, service_type, name, address, hops, now};
    ids_by_key_.emplace(std::move(key), entry.id);
    auto age_position = age_order_.insert(age_order_.end(), entry.id);
    entries_.emplace(entry.id, Slot{entry, age_position});
    return EntryEvent{EntryChange::kAdded, std::move(entry)};
}

std::vector<EntryEvent> DirectoryStore::expire(Clock::time_point now) {
    std::vector<EntryEvent> removed;
    while (!age_order_.empty()) {
        auto oldest = entries_.find(age_order_.front());
        if (now - oldest->second.entry.last_heard <= max_age_) break;
        removed.push_back(remove(oldest, EntryChange::kExpired));
    }
    return removed;
}

std::optional<Clock::time_point> DirectoryStore::next_expiry() const {
    if (age_order_.empty()) return std::nullopt;
    return entries_.at(age_order_.front()).entry.last_heard + max_age_;
}

const DirectoryEntry *DirectoryStore::next_matching(std::int32_t after_id, std::string_view pattern,
                                                    std::uint16_t service_type) const {
    for (auto it = entries_.upper_bound(after_id); it != entries_.end(); ++it) {
        const DirectoryEntry &entry = it->second.entry;
        if (type_matches(service_type, entry.service_type) && name_matches(pattern, entry.name))
            return &entry;
    }
    return nullptr;
}

const DirectoryEntry *DirectoryStore::find(std::string_view name,
                                           std::uint16_t service_type) const {
    // The first key with this name (the lowest type), or the exact (name, type).
    Key first{std::string(name), service_type == kAnyServiceType ? 0 : service_type};
    auto it = ids_by_key_.lower_bound(first);
    if (it == ids_by_key_.end() || it->first.first != name) return nullptr;
    if (service_type != kAnyServiceType && it->first.second != service_type) return nullptr;
    return &entries_.at(it->second).entry;
}

const DirectoryEntry *DirectoryStore::find(std::int32_t id) const {
    auto it = entries_.find(id);
    return it != entries_.end() ? &it->second.entry : nullptr;
}

}  // namespace tq::directory
