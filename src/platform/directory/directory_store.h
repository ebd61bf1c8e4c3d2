// The daemon's table of advertised services: one entry per (service type, name), with the
// advertised address, hops, when it was last heard and the address it was heard from (its
// holder). Ids grow with every new entry and are never reused, so a scan that resumes after
// an id never sees an entry twice. The table holds at most a fixed number of entries, and
// keeps them in the order they were last heard so that ageing looks only at the entries that
// are due. A name belongs to its holder until it expires or the holder withdraws it: another
// host can neither move it nor withdraw it.
#pragma once

#include <chrono>
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/ipv4_address.h"
#include "platform/net/ipx_address.h"

namespace tq::directory {

using Clock = std::chrono::steady_clock;

struct DirectoryEntry {
    std::int32_t id = 0;
    std::uint16_t service_type = 0;
    std::string name;  // upper-case, at most 47 characters
    net::IpxAddress address{};
    std::uint16_t hops = 0;
    Clock::time_point last_heard;
    net::Ipv4Address holder{};  // the address the advertisements come from
};

enum class EntryChange {
    kAdded,
    kWithdrawn,
    kExpired,
    kRefusedFull,        // a new name while the table is full: not added
    kRefusedWithdrawal,  // a withdrawal not sent by the entry's holder: ignored
    kRefusedConflict,    // the name advertised from another address than its holder's: ignored
};

struct EntryEvent {
    EntryChange change;
    DirectoryEntry entry;         // for a refusal: what the advertisement said
    std::optional<net::Ipv4Address> holder;  // for a refusal by the store: who holds the name
};

class DirectoryStore {
  public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    // Entries not heard for longer than max_age are dropped; at most `capacity` are kept.
    explicit DirectoryStore(Clock::duration max_age, std::size_t capacity = kDefaultCapacity)
        : max_age_(max_age), capacity_(capacity) {}

    // One advertisement sent from `source`: adds the entry, or refreshes it when `source`
    // holds it; hops 16 or more removes it, when `source` holds it. Returns the event worth
    // logging (nothing for a refresh or an unknown withdrawal). `now` never goes back
    // between calls.
    std::optional<EntryEvent> advertise(std::uint16_t service_type, const std::string &name,
                                        const net::IpxAddress &address, std::uint16_t hops,
                                        net::Ipv4Address source, Clock::time_point now);
    // Drops the entries past their age, oldest first; touches no other entry.
    std::vector<EntryEvent> expire(Clock::time_point now);
    // When the oldest entry will be due for expiry; nullopt for an empty table.
    std::optional<Clock::time_point> next_expiry() const;

    // The entry with the lowest id above `after_id` whose name matches `pattern`: a pattern
    // with a literal beginning is looked for among the names with that beginning, at the
    // same time as along the ids, and whichever ends first answers. kAnyServiceType matches
    // every type.
    const DirectoryEntry *next_matching(std::int32_t after_id, std::string_view pattern,
                                        std::uint16_t service_type) const;
    const DirectoryEntry *find(std::string_view name, std::uint16_t service_type) const;
    const DirectoryEntry *find(std::int32_t id) const;
    std::size_t size() const { return entries_.size(); }
    std::size_t capacity() const { return capacity_; }

  private:
    // Ordered by name first, so that a name of any type is found without a full walk.
    using Key = std::pair<std::string, std::uint16_t>;
    using AgeOrder = std::list<std::int32_t>;  // ids, least recently heard first

    struct Slot {
        DirectoryEntry entry;
        AgeOrder::iterator age_position;
    };

    EntryEvent remove(std::map<std::int32_t, Slot>::iterator slot, EntryChange change);

    Clock::duration max_age_;
    std::size_t capacity_;
    std::map<std::int32_t, Slot> entries_;  // by id: the scan order
    std::map<Key, std::int32_t> ids_by_key_;
    AgeOrder age_order_;
    std::int32_t next_id_ = 1;
};

}  // namespace tq::directory
