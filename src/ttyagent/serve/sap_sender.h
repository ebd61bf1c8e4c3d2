// The SAP sender: a process of its own, forked by the communications process while no master
// is connected and advertising is wanted. It advertises the slave's name every interval
// (TQ_SAP_INTERVAL seconds, default 60) and withdraws the entry (hops 16) when it is stopped.
// Failed sends are counted: after more than three in a row the endpoint is closed and the
// next round opens it again. Advertising failures never end the agent.
#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/net/ipv4_address.h"
#include "platform/net/net_result.h"
#include "platform/net/sap.h"
#include "ttyagent/host/children.h"

namespace tq::ttyagent {

struct SapSettings {
    net::Ipv4Address own_address;
    std::uint32_t network = 0;
    net::Ipv4Address destination;
    std::chrono::milliseconds interval{60000};
};

// TQ_SAP_INTERVAL as seconds (fractions allowed, for tests); 60 s when unset or not a
// positive number.
std::chrono::milliseconds sap_interval_from_environment();

// The advertisement of `name` (upper-cased, cut to the 48-byte field) from the sender's
// socket 0x9022 at the agent's address.
net::SapAdvertisement make_advertisement(std::string_view name, const SapSettings &settings);

// Where the datagrams go; the real one is a UDP socket bound to the sender's port.
class SapEndpoint {
  public:
    virtual ~SapEndpoint() = default;
    virtual bool is_open() const = 0;
    virtual net::NetResult open() = 0;
    virtual net::NetResult send(const net::SapDatagram &datagram) = 0;
    virtual void close() = 0;
};

// Where the sender's texts go: `out` for its own lines, `err` for the error texts.
class SapReport {
  public:
    virtual ~SapReport() = default;
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;
};

// The rounds of one sender: opening on first use, counting failures, withdrawing.
class SapRounds {
  public:
    SapRounds(SapEndpoint &endpoint, SapReport &report) : endpoint_(endpoint), report_(report) {}

    void advertise(const net::SapAdvertisement &advertisement);
    // Sent once, and only while the endpoint is open.
    void withdraw(net::SapAdvertisement advertisement);
    int failures() const { return failures_; }

    static constexpr int kMaxFailures = 3;

  private:
    bool ensure_open();
    void count_failure(const net::NetResult &result, bool closing_at_limit);

    SapEndpoint &endpoint_;
    SapReport &report_;
    int failures_ = 0;
};

// Forks the sender process for `name`; the returned child is stopped with SIGTERM. The sender
// closes the inherited descriptors `not_its_own` (negative ones are skipped) first.
Child start_sap_sender(const std::string &name, const SapSettings &settings,
                       std::initializer_list<int> not_its_own);

}  // namespace tq::ttyagent
