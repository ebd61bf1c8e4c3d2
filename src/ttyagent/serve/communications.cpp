// The communications process: waiting for a master, serving its requests, and advertising
// in between.
#include "ttyagent/serve/communications.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/net/spx_connection.h"
#include "platform/net/spx_listener.h"
#include "ttyagent/serve/peer_check.h"
#include "ttyagent/serve/session_requests.h"
#include "ttyagent/serve/status_line.h"
#include "ttyagent/host/pty.h"
#include "ttyagent/host/say.h"
#include "ttyagent/host/segment.h"
#include "platform/signals/signals.h"

namespace tq::ttyagent {
namespace {

bool end_requested() {
    return signals::stop_requested();
}

// The session's way out: the master's connection and the pseudo-terminal. The packets of one
// reply are collected and go with one write when the request is handled, back to back.
class ConnectionPort : public SessionPort {
  public:
    ConnectionPort(net::SpxConnection &connection, int pty_master)
        : connection_(connection), pty_master_(pty_master) {}

    SendOutcome send(const Packet &packet) override {
        pending_.insert(pending_.end(), packet.begin(), packet.end());
        return SendOutcome::kSent;
    }
    void type(std::string_view bytes) override { write_all(pty_master_, bytes, end_requested); }
    void report(std::string_view text) override { say(text); }

    // Sends what the last request produced. Waits for room in steps a signal ends: a master
    // that stops reading must not keep the agent from ending when it is asked to.
    SendOutcome flush() {
        std::span<const std::uint8_t> left(pending_);
        SendOutcome outcome = SendOutcome::kSent;
        while (!left.empty()) {
            if (end_requested()) {
                outcome = SendOutcome::kGone;
                break;
            }
            net::NetResult result = connection_.send_now(left);
            if (result.status == net::NetStatus::kDisconnected) {
                outcome = SendOutcome::kGone;
                break;
            }
            if (!result.ok()) {
                failure_ = result;
                outcome = SendOutcome::kFailed;
                break;
            }
            if (left.empty()) break;
            pollfd writable{connection_.fd(), POLLOUT, 0};
            signals::wait(&writable, 1, -1);
        }
        pending_.clear();
        return outcome;
    }

    const net::NetResult &failure() const { return failure_; }

  private:
    net::SpxConnection &connection_;
    int pty_master_;
    std::vector<std::uint8_t> pending_;
    net::NetResult failure_;
};

// A master sends each request whole, right after it connects. A connection that has not
// completed its first frame, or holds part of one, this long is a client that would keep
// every other master out: it is dropped. An idle master whose frames came whole stays.
constexpr std::chrono::seconds kPartFrameLimit{5};

using Clock = std::chrono::steady_clock;

std::string seconds_text(std::chrono::milliseconds span) {
    if (span.count() % 1000 == 0) return std::to_string(span.count() / 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(span.count()) / 1000.0);
    return text;
}

// Milliseconds from now until `deadline` (0 once it has passed), for a poll.
int milliseconds_until(Clock::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

class Communications {
  public:
    explicit Communications(const CommsSettings &settings)
        : settings_(settings), session_(settings.password, settings.sap_name) {}
    ~Communications();  // the exit action
    Communications(const Communications &) = delete;
    Communications &operator=(const Communications &) = delete;

    int run();

  private:
    static constexpr int kAccepted = -1;
    static constexpr int kDisconnected = -1;
    static constexpr int kLeaseEnded = -2;

    bool listen();
    int wait_for_master();
    bool admitted();
    int serve();
    void disconnected();
    void reap_sender();
    void show_status(std::string_view note = {});
    // When the lock's lease ends: while locked with no master connected.
    std::optional<Clock::time_point> lock_lease_end() const;
    void end_lock_by_lease();
    ScreenBlock &screen() { return settings_.segment->screen; }

    const CommsSettings &settings_;
    Session session_;
    net::SpxListener listener_;
    net::SpxConnection connection_;
    Child sender_;
    Clock::time_point master_left_ = Clock::now();
};

Communications::~Communications() {
    connection_.close();
    listener_.close();
    sender_.stop(SIGTERM, kStopLimit);
    if (settings_.segment == nullptr) return;
    screen().connected = 0;
    if (int error = Segment::detach(settings_.segment))
        say(with_number("Unable to detach shared memory. Error is ", error));
}

bool Communications::listen() {
    net::NetResult result = listener_.listen(settings_.address);
    if (result.ok()) return true;
    say_error(net::describe("t_bind", result) + "\n");
    say("Check to see if the slave is already loaded by typing ps -a\r\n");
    return false;
}

void Communications::reap_sender() {
    if (signals::take(SIGCHLD)) sender_.poll_exit();
}

void Communications::show_status(std::string_view note) {
    std::string text = std::string(note) +
        status_text(session_.sap_name(), settings_.network_digits, settings_.node_digits);
    store_status_text(*settings_.segment, text);
    say(status_line(text));
}

int Communications::run() {
    signals::install({SIGTERM, SIGINT, SIGCHLD}, {SIGHUP, SIGPIPE, SIGWINCH});
    if (!listen()) return comms_exit::kBind;
    // Listening starts again below, after the SAP sender is forked: a sender holding the
    // listening socket would keep it open while a master is served.
    listener_.close();
    show_status();
    while (!end_requested()) {
        // The sender needs neither the listening socket (a master could wait in its
        // backlog while another is served) nor the pseudo-terminal.
        if (session_.advertising_wanted() && !sender_.running())
            sender_ = start_sap_sender(session_.sap_name(), settings_.sap,
                                       {listener_.fd(), settings_.pty_master});
        if (!listener_.is_listening() && !listen()) return comms_exit::kBind;
        int waited = wait_for_master();
        if (waited == kLeaseEnded) continue;  // advertising again: the sender starts above
        if (waited != kAccepted) return waited;

        // One master at a time: a second one is refused rather than parked in a backlog.
        listener_.close();
        sender_.stop(SIGTERM, kStopLimit);
        session_.begin();
        screen().connected = 1;
        say(first_row_line(screen()));
        if (int status = serve(); status != kDisconnected) return status;
    }
    return comms_exit::kDone;
}

std::optional<Clock::time_point> Communications::lock_lease_end() const {
    if (!settings_.lease || session_.advertising_wanted()) return std::nullopt;
    return master_left_ + *settings_.lease;
}

// The master that locked the slave is gone (killed, or finished without unlocking): rather
// than stay withdrawn for ever, the slave is offered to the others again, and says so.
void Communications::end_lock_by_lease() {
    session_.end_lock();
    say("\r\nTA: No master for " + seconds_text(*settings_.lease) +
        " seconds: the lock's lease ended, advertising again\r\n");
    show_status("LEASE ENDED ");
}

int Communications::wait_for_master() {
    for (;;) {
        if (end_requested()) return comms_exit::kDone;
        reap_sender();
        std::optional<Clock::time_point> lease_end = lock_lease_end();
        if (lease_end && Clock::now() >= *lease_end) {
            end_lock_by_lease();
            return kLeaseEnded;
        }
        pollfd readable{listener_.fd(), POLLIN, 0};
        int timeout_ms = lease_end ? milliseconds_until(*lease_end) : -1;
        if (signals::wait(&readable, 1, timeout_ms) == 0) continue;
        if (readable.revents & (POLLERR | POLLNVAL)) {
            say_error(net::describe("t_listen", {net::NetStatus::kError, EIO}) + "\n");
            return comms_exit::kListen;
        }
        net::NetResult result = listener_.accept(connection_, 0);
        switch (result.status) {
            case net::NetStatus::kOk:
                if (admitted()) return kAccepted;
                continue;
            case net::NetStatus::kTimedOut:
            case net::NetStatus::kInterrupted:
            case net::NetStatus::kDisconnected:  // gone before it was accepted
                continue;
            case net::NetStatus::kError:
                say_error(net::describe("t_accept", result) + "\n");
                return comms_exit::kAccept;
        }
    }
}

// Without a password, whoever reaches the port could type into the shell: unless the network
// is said to be trusted, only masters on this host (loopback addresses) are served. Anyone
// else is closed on before a request is read, and named on the terminal.
bool Communications::admitted() {
    if (!settings_.password.empty() || settings_.trusted_network) return true;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    auto *address = reinterpret_cast<sockaddr *>(&peer);
    if (::getpeername(connection_.fd(), address, &length) != 0) length = 0;
    if (length != 0 && is_loopback_peer(address, length)) return true;
    connection_.close();
    say("\r\nTA: Refused a master from " + peer_text(address, length) +
        ": no password is set, so only masters on loopback addresses are served\r\n");
    return false;
}

int Communications::serve() {
    ConnectionPort port(connection_, settings_.pty_master);
    Packet request;
    // Since when the connection has owed the rest of a frame (from the accept: its first).
    std::optional<Clock::time_point> owing_since = Clock::now();
    // Since when the master has sent nothing whole (from the accept: its first request).
    Clock::time_point last_request = Clock::now();
    for (;;) {
        if (end_requested()) {
            connection_.close();
            screen().connected = 0;
            return comms_exit::kDone;
        }
        reap_sender();
        int timeout_ms = -1;
        if (owing_since) {
            timeout_ms = milliseconds_until(*owing_since + kPartFrameLimit);
            if (timeout_ms == 0) {
                disconnected();
                return kDisconnected;
            }
        }
        // A stopped or hung master would hold the slave for ever; the lease lets it go.
        if (settings_.lease) {
            int lease_ms = milliseconds_until(last_request + *settings_.lease);
            if (lease_ms == 0) {
                say("\r\nTA: The master sent nothing for " + seconds_text(*settings_.lease) +
                    " seconds: the lease ended its connection\r\n");
                disconnected();
                return kDisconnected;
            }
            timeout_ms = timeout_ms < 0 ? lease_ms : std::min(timeout_ms, lease_ms);
        }
        pollfd readable{connection_.fd(), POLLIN, 0};
        if (signals::wait(&readable, 1, timeout_ms) == 0) continue;
        net::NetResult result = connection_.receive_frame(request, 0);
        switch (result.status) {
            case net::NetStatus::kOk: {
                owing_since.reset();
                last_request = Clock::now();
                SendOutcome outcome = session_.handle(request, screen(), port);
                if (outcome == SendOutcome::kSent) outcome = port.flush();
                switch (outcome) {
                    case SendOutcome::kSent:
                        continue;
                    case SendOutcome::kGone:
                        disconnected();
                        return kDisconnected;
                    case SendOutcome::kFailed:
                        say_error(net::describe("Error sending data", port.failure()) + "\n");
                        return comms_exit::kSend;
                }
                continue;
            }
            case net::NetStatus::kTimedOut:  // a frame still in pieces
                if (!owing_since && connection_.holds_part_frame()) owing_since = Clock::now();
                continue;
            case net::NetStatus::kInterrupted:
                continue;
            case net::NetStatus::kDisconnected:
                disconnected();
                return kDisconnected;
            case net::NetStatus::kError:
                say_error(net::describe("t_rcv", result) + "\n");
                return comms_exit::kReceive;
        }
    }
}

// A master that vanishes, however it goes, ends only its session: the agent and the user's
// shell carry on and the next master is served.
void Communications::disconnected() {
    // Listening again before the old connection is closed: a master that ends one session and
    // at once starts the next (lock, then switch) finds the agent ready when its end is seen.
    if (!end_requested() && !listener_.is_listening()) listen();
    connection_.close();
    screen().connected = 0;
    master_left_ = Clock::now();
    if (end_requested()) return;
    if (std::optional<std::string> keys = session_.take_end_keys())
        write_all(settings_.pty_master, *keys, end_requested);
    show_status();
}

}  // namespace

int run_communications(const CommsSettings &settings) {
    Communications communications(settings);
    return communications.run();
}

}  // namespace tq::ttyagent
