// What tqdird does with one datagram, apart from the sockets: a SAP advertisement updates
// the table, a request is answered from it, anything else is dropped. Entries past their
// age are dropped before every answer, so a reply never names an expired entry. A
// withdrawal counts only when it comes from the address it names and that holds the entry;
// an advertisement of a name another address holds is refused. Every refused advertisement
// is logged with the number of its kind so far.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "platform/directory/directory_protocol.h"
#include "platform/directory/directory_store.h"
#include "platform/net/ipv4_address.h"
#include "platform/net/sap.h"

namespace tq::directory {

class DirectoryService {
  public:
    using LogLine = std::function<void(std::string_view)>;

    DirectoryService(Clock::duration max_age, LogLine log,
                     std::size_t capacity = DirectoryStore::kDefaultCapacity)
        : store_(max_age, capacity), log_(std::move(log)) {}

    // A datagram from `source` that arrived where requests are taken: a request gets its
    // reply.
    std::optional<ReplyDatagram> handle(std::span<const std::uint8_t> datagram,
                                        net::Ipv4Address source, Clock::time_point now);
    // A datagram from `source` that arrived on a broadcast address: advertisements only.
    void handle_advertisement(std::span<const std::uint8_t> datagram, net::Ipv4Address source,
                              Clock::time_point now);
    void expire(Clock::time_point now);
    std::optional<Clock::time_point> next_expiry() const { return store_.next_expiry(); }

  private:
    DirectoryReply answer(const DirectoryRequest &request) const;
    void log_event(const EntryEvent &event, net::Ipv4Address source, bool name_cut);
    void log_refused_name(const net::SapAdvertisement &advertisement, net::Ipv4Address source);

    DirectoryStore store_;
    LogLine log_;
    bool full_reported_ = false;  // said once until an entry leaves
    // Refusals so far, by kind, for the log.
    std::uint64_t refused_withdrawals_ = 0;
    std::uint64_t refused_conflicts_ = 0;
    std::uint64_t refused_names_ = 0;
};

}  // namespace tq::directory
