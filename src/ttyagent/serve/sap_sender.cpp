// The SAP sender process and its advertising rounds.
#include "ttyagent/serve/sap_sender.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/net/ipx_datagram.h"
#include "platform/net/spx.h"
#include "ttyagent/agent_options.h"
#include "ttyagent/host/say.h"
#include "platform/signals/signals.h"

namespace tq::ttyagent {
namespace {

// The endpoint keeps a reference to the settings, so they must outlive it. In run_sender they are
// the caller's settings, which outlast the loop. It opens on its own address at the sender socket
// and sends to the destination at the SAP socket.
class UdpEndpoint : public SapEndpoint {
  public:
    UdpEndpoint(const SapSettings &settings) : settings_(settings) {}
    bool is_open() const override { return socket_.is_open(); }
    net::NetResult open() override {
        return socket_.open(settings_.own_address, net::kSapSenderSocket);
    }
    net::NetResult send(const net::SapDatagram &datagram) override {
        return socket_.send_to(settings_.destination, net::kSapSocket, datagram);
    }
    void close() override { socket_.close(); }

  private:
    const SapSettings &settings_;
    net::IpxDatagramSocket socket_;
};

// The sender's own lines go to say and its error texts go to say_error.
class TerminalReport : public SapReport {
  public:
    void out(std::string_view text) override { say(text); }
    void err(std::string_view text) override { say_error(text); }
};

// Opening a UDP socket is one step where the old transport had two (open, then bind): an
// address or permission problem is the bind's, anything else the open's.
bool is_bind_error(int error) {
    return error == EADDRINUSE || error == EADDRNOTAVAIL || error == EACCES || error == EINVAL;
}

int run_sender(const std::string &name, const SapSettings &settings) {
    signals::install({SIGTERM, SIGINT}, {SIGHUP, SIGPIPE, SIGWINCH});
    UdpEndpoint endpoint(settings);
    TerminalReport report;
    SapRounds rounds(endpoint, report);
    const net::SapAdvertisement advertisement = make_advertisement(name, settings);
    // This is checked after every advertisement and on every wake from the wait, so a stop signal
    // that arrives during a send ends the loop before another interval starts.
    auto stopping = [] { return signals::pending(SIGTERM) || signals::pending(SIGINT); };
    for (;;) {
        rounds.advertise(advertisement);
        if (stopping()) break;
        // The deadline is fixed once per round, and each wake recomputes what is left. For
        // example, with a 60000 ms interval and a wake after 20000 ms, the next wait is 40000 ms,
        // so other signals do not stretch the interval.
        const auto deadline = std::chrono::steady_clock::now() + settings.interval;
        while (!stopping()) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // duration_cast truncates, so a remainder under a millisecond counts as 0. The loop
            // then ends the round instead of waiting for zero time.
            if (left.count() <= 0) break;
            signals::wait_for_signal(static_cast<int>(left.count()));
        }
        if (stopping()) break;
    }
    // The withdrawal goes out only if the endpoint is still open. If it was closed at the failure
    // limit, nothing is sent.
    rounds.withdraw(advertisement);
    return 0;
}

}  // namespace

std::chrono::milliseconds sap_interval_from_environment() {
    const std::chrono::milliseconds fallback{60000};
    const char *text = std::getenv("TQ_SAP_INTERVAL");
    if (text == nullptr || *text == '\0') return fallback;
    char *end = nullptr;
    double seconds = std::strtod(text, &end);
    // The *end test rejects trailing text such as "5s". Values that are not finite, not positive,
    // or above 86400 (one day) fall back to 60 s.
    if (*end != '\0' || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400) return fallback;
    // For example, "0.25" gives 250 ms. "0.0001" rounds to 0 ms and is raised to 1 ms, so the wait
    // is never zero.
    return std::chrono::milliseconds(std::max<long long>(1, std::llround(seconds * 1000)));
}

net::SapAdvertisement make_advertisement(std::string_view name, const SapSettings &settings) {
    net::SapAdvertisement advertisement;
    advertisement.set_name(to_upper(name));
    advertisement.address =
        net::make_ipx_address(settings.network, settings.own_address, net::kSapSenderSocket);
    // Hops 0 marks a live entry. withdraw changes the hops only on its own copy.
    advertisement.hops = 0;
    return advertisement;
}

// The endpoint is opened lazily on each round that finds it closed. An open failure is reported
// but not counted as a send failure; the round is simply skipped.
bool SapRounds::ensure_open() {
    if (endpoint_.is_open()) return true;
    net::NetResult result = endpoint_.open();
    if (result.ok()) return true;
    const char *label =
        is_bind_error(result.error) ? "SAPOUT: t_bind failed" : "SAPOUT: t_open failed";
    report_.err(net::describe(label, result) + "\n");
    return false;
}

// failures_ counts consecutive send failures, and each success resets it. The fourth failure in a
// row passes kMaxFailures and closes the endpoint, so the next round reopens it. failures_ is not
// reset there, so every further failure closes the endpoint again until a send succeeds.
void SapRounds::count_failure(const net::NetResult &result, bool closing_at_limit) {
    report_.out("SAPOUT: t_sndudata failed\n");
    ++failures_;
    if (failures_ > kMaxFailures) {
        report_.out("SAPOUT: reached max fail count.  Exiting\n");
        report_.err(net::describe("SAPOUT", result) + "\n");
        if (closing_at_limit) endpoint_.close();
    }
}

void SapRounds::advertise(const net::SapAdvertisement &advertisement) {
    if (!ensure_open()) return;  // given up for this round
    net::NetResult result = endpoint_.send(net::build_sap_datagram(advertisement));
    if (result.ok()) {
        failures_ = 0;
        return;
    }
    count_failure(result, true);
}

// The advertisement is taken by value, so setting the withdraw hops leaves the caller's
// advertisement unchanged. The endpoint is closed here only after a successful send.
void SapRounds::withdraw(net::SapAdvertisement advertisement) {
    if (!endpoint_.is_open()) return;
    advertisement.hops = net::kSapHopsWithdraw;
    net::NetResult result = endpoint_.send(net::build_sap_datagram(advertisement));
    if (result.ok()) {
        failures_ = 0;
        endpoint_.close();
        return;
    }
    count_failure(result, true);
}

Child start_sap_sender(const std::string &name, const SapSettings &settings,
                       std::initializer_list<int> not_its_own) {
    pid_t pid = fork_process("ttyagent-sapout");
    // In the child, the inherited descriptors are closed before advertising starts. end_process is
    // called with the sender's result, so the child never returns into the parent's code.
    if (pid == 0) {
        for (int fd : not_its_own)
            if (fd >= 0) ::close(fd);
        end_process(run_sender(name, settings));
    }
    // A failed fork only costs this round's advertising.
    return Child(pid > 0 ? pid : 0);
}

}  // namespace tq::ttyagent
