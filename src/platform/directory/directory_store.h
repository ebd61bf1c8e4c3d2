// The daemon's table of advertised services: one entry per (service type, name), with the
// advertised address, hops and when it was last heard. Ids grow with every new entry and
// are never reused, so a scan that resumes after an id never sees an entry twice.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
};

enum class EntryChange { kAdded, kWithdrawn, kExpired };

struct EntryEvent {
    EntryChange change;
    DirectoryEntry entry;
};

class DirectoryStore {
  public:
    // Entries not heard for longer than max_age are dropped.
    explicit DirectoryStore(Clock::duration max_age) : max_age_(max_age) {}

    // One advertisement: adds or refreshes the entry; hops 16 or more removes it.
    // Returns the event worth logging (nothing for a refresh or an unknown withdrawal).
    std::optional<EntryEvent> advertise(std::uint16_t service_type, const std::string &name,
                                        const net::IpxAddress &address, std::uint16_t hops,
                                        Clock::time_point now);
    std::vector<EntryEvent> expire(Clock::time_point now);
    // When the oldest entry will be due for expiry; nullopt for an empty table.
    std::optional<Clock::time_point> next_expiry() const;

    // kAnyServiceType matches every type.
    const DirectoryEntry *next_matching(std::int32_t after_id, std::string_view pattern,
                                        std::uint16_t service_type) const;
    const DirectoryEntry *find(std::string_view name, std::uint16_t service_type) const;
    const DirectoryEntry *find(std::int32_t id) const;
    std::size_t size() const { return entries_.size(); }

  private:
    using Key = std::pair<std::uint16_t, std::string>;

    Clock::duration max_age_;
    std::map<std::int32_t, DirectoryEntry> entries_;  // by id: the scan order
    std::map<Key, std::int32_t> ids_by_key_;
    std::int32_t next_id_ = 1;
};

}  // namespace tq::directory
