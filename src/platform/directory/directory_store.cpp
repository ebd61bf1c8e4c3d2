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
                                                    std::uint16_t hops, net::Ipv4Address source,
                                                    Clock::time_point now) {
    Key key{name, service_type};
    auto known = ids_by_key_.find(key);
    DirectoryEntry heard{0, service_type, name, address, hops, now, source};
    if (known != ids_by_key_.end()) {
        auto slot = entries_.find(known->second);
        const net::Ipv4Address holder = slot->second.entry.holder;
        if (holder != source) {
            return EntryEvent{hops >= net::kSapHopsWithdraw ? EntryChange::kRefusedWithdrawal
                                                            : EntryChange::kRefusedConflict,
                              std::move(heard), holder};
        }
        if (hops >= net::kSapHopsWithdraw) return remove(slot, EntryChange::kWithdrawn);
        DirectoryEntry &entry = slot->second.entry;
        entry.address = address;
        entry.hops = hops;
        entry.last_heard = now;
        age_order_.splice(age_order_.end(), age_order_, slot->second.age_position);
        return std::nullopt;
    }
    if (hops >= net::kSapHopsWithdraw) return std::nullopt;
    if (entries_.size() >= capacity_)
        return EntryEvent{EntryChange::kRefusedFull, std::move(heard), std::nullopt};
    heard.id = next_id_++;
    ids_by_key_.emplace(std::move(key), heard.id);
    auto age_position = age_order_.insert(age_order_.end(), heard.id);
    entries_.emplace(heard.id, Slot{heard, age_position});
    return EntryEvent{EntryChange::kAdded, std::move(heard), std::nullopt};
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
    // Two walks in step: along the ids, where the first match is the answer, and along the
    // names with the pattern's literal beginning (every match has it), where the answer is
    // the lowest matching id once the names with that beginning run out. Whichever ends
    // first decides, so a lock by name costs the few names that share its beginning, and a
    // scan over many matches still steps from one to the next.
    const std::string beginning = literal_beginning(pattern);
    auto by_id = entries_.upper_bound(after_id);
    auto by_name = ids_by_key_.lower_bound(Key{beginning, 0});
    const bool names_walk = !beginning.empty();
    std::int32_t best = 0;  // 0: no match among the names walked
    for (;;) {
        if (by_id == entries_.end()) return nullptr;
        const DirectoryEntry &entry = by_id->second.entry;
        if (type_matches(service_type, entry.service_type) && name_matches(pattern, entry.name))
            return &entry;
        ++by_id;
        if (!names_walk) continue;
        if (by_name == ids_by_key_.end() || !by_name->first.first.starts_with(beginning))
            return best != 0 ? &entries_.at(best).entry : nullptr;
        const auto &[key, id] = *by_name;
        if (id > after_id && (best == 0 || id < best) && type_matches(service_type, key.second) &&
            name_matches(pattern, key.first))
            best = id;
        ++by_name;
    }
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
