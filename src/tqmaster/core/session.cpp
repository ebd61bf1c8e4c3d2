// The session with the current slave: opening and closing the SPX endpoint, connecting,
// sending one request, receiving one reply, and ending the connection. Every wait is the
// transport's request-then-poll: start a request, then poll it to completion.
#include "tqmaster/core/session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <cstring>
#include <string>
#include <thread>

#include "platform/net/spx.h"
#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/slave_address.h"
#include "tqmaster/core/slave_directory.h"

namespace tq {

void SpxEndpointCloser::operator()(net::SpxControlBlock *block) const {
    if (!block) return;
    net::SpxCloseConnection(block);
    net::SpxCloseSocket(block);
    net::SpxFreeControlBlock(block);
}

namespace session {
namespace {

constexpr std::chrono::milliseconds kEstablishPause{10};
// Polling an establish waits as briefly as the transport allows.
constexpr int kShortestWait = 1;
// How long one step of a wait for a reply lasts before Ctrl+C is looked for.
constexpr int kInterruptCheckMs = 50;
// The transport reports no status while an establish is pending; a connect abandoned because
// the slave stopped advertising then fails with the lock failure's error number.
constexpr short kStoppedAdvertising = 1145;

auto &state() {
    return master().session;
}
auto &slaves() {
    return master().slaves;
}

// Transport statuses are 32-bit; messages show them as numbers and the error number keeps
// their low 16 bits.
long as_long(std::uint32_t status) {
    return static_cast<long>(status);
}
short as_error(std::uint32_t status) {
    return static_cast<short>(status & 0xFFFF);
}

bool connection_gone(std::uint32_t status) {
    return status == net::kStatusConnectionGone || status == net::kStatusConnectionGoneAlt;
}

using Clock = std::chrono::steady_clock;

// Waits for the pending request and returns its status, or nothing when `deadline` passed
// first. The wait goes in steps, so that a Ctrl+C shuts the program down from here, on its
// own thread.
std::optional<std::uint32_t> wait_until_complete(net::SpxControlBlock *block,
                                                 std::optional<Clock::time_point> deadline) {
    for (;;) {
        if (interrupt_pending()) {
            // Abandoned mid-frame: the shutdown starts with a fresh connection.
            close_endpoint();
            quit_on_interrupt();
            return net::kStatusConnectionGone;
        }
        int step = kInterruptCheckMs;
        if (deadline) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            step = static_cast<int>(std::min<long long>(step, left.count()));
        }
        if (net::SpxCheckRequestComplete(block, step) <= 0) return net::SpxRequestStatus(block);
    }
}

// Waits for the pending request without a time limit and returns its status.
std::uint32_t wait_for_completion(net::SpxControlBlock *block) {
    return *wait_until_complete(block, std::nullopt);
}

std::string deadline_seconds(std::chrono::milliseconds deadline) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(deadline.count() / 1000),
                  static_cast<long long>(deadline.count() % 1000));
    std::string out = text;
    // "2.000" reads "2", "2.500" reads "2.5".
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

short open_endpoint() {
    auto &session = state();
    net::SpxControlBlock *raw = nullptr;
    std::uint32_t status = net::SpxAllocateControlBlock(2, 0, &raw);
    if (status != 0 || !raw) {
        log_error_message(false, 101, {static_cast<int>(session.local_socket)});
        return MyMasterQuit(as_error(status));
    }
    session.endpoint.reset(raw);
    session.local_socket = 0;
    status = net::SpxOpenSocket(raw, &session.local_socket);
    if (status != 0) {
        log_error_message(false, 101, {static_cast<int>(session.local_socket)});
        close_endpoint();
        return MyMasterQuit(as_error(status));
    }
    status = net::SpxOpenConnection(raw);
    if (status != 0) {
        log_error_message(false, 103, {static_cast<long>(session.local_socket)});
        close_endpoint();
        return MyMasterQuit(1079);
    }
    return 0;
}

// Messages 38 and 39 come with no arguments; the caller returns MyMasterQuit's result.
short fail_not_connected() {
    return fail_with(39, 1143);
}

short fail_connection_lost() {
    slaves().connected = false;
    return fail_with(38, 1078);
}

// The reply did not come in time: the frame may be half read, so the connection cannot be
// used again; it is closed, and the program learns it as a lost connection.
short fail_reply_deadline() {
    close_endpoint();
    log_error_message(false, 38, {}, message(477, {deadline_seconds(state().reply_deadline).c_str()}));
    return MyMasterQuit(1078);
}

short fail_transfer(int message_number, std::uint32_t status) {
    log_error_message(false, message_number, {as_long(status), as_long(status)});
    slaves().connected = false;
    close_endpoint();
    return MyMasterQuit(as_error(status));
}

// Sends or receives the whole packet through the endpoint and reports a failure.
short transfer(bool sending) {
    auto &session = state();
    net::SpxControlBlock *block = session.endpoint.get();
    if (!block || !slaves().connected) return fail_not_connected();
    net::SpxFragment fragment{sending ? session.send_buffer.data() : session.receive_buffer.data(),
                              kPacketSize};
    std::uint32_t status =
        sending ? net::SpxSendMessage(block, fragment) : net::SpxReceiveMessage(block, fragment);
    if (status == 0) {
        std::optional<Clock::time_point> deadline;
        if (!sending && session.reply_deadline.count() > 0)
            deadline = Clock::now() + session.reply_deadline + session.reply_allowance;
        std::optional<std::uint32_t> completed = wait_until_complete(block, deadline);
        if (!completed) return fail_reply_deadline();
        status = *completed;
    }
    if (status == 0) return 0;
    if (connection_gone(status)) return fail_connection_lost();
    return fail_transfer(sending ? 107 : 108, status);
}

// Connects again to the current slave, for a request whose connection the slave has ended.
short reconnect_current() {
    short current = slaves().current;
    if (current < 0 || static_cast<std::size_t>(current) >= slaves().records.size())
        return fail_connection_lost();
    std::string identifier = slaves().records[static_cast<std::size_t>(current)].identifier;
    return connect(identifier.c_str(), nullptr);
}

}  // namespace

void close_endpoint() {
    state().endpoint.reset();
    slaves().connected = false;
}

short connect(const char *identifier, const char *advertised_name) {
    auto &session = state();
    session.send_sequence = 0;
    if (!session.endpoint && open_endpoint() != 0) return -1;
    slaves().connected = false;
    const char *id = identifier ? identifier : "";
    net::IpxAddress address = slave_address(id, session.network);
    net::SpxControlBlock *block = session.endpoint.get();

    std::uint32_t status = net::SpxEstablishConnection(block, address.data());
    if (status == 0) {
        while (net::SpxCheckRequestComplete(block, kShortestWait) > 0) {
            if (interrupt_pending()) {
                close_endpoint();
                quit_on_interrupt();
                return -1;
            }
            if (advertised_name && !advertised_name_matches(advertised_name, id)) {
                std::uint32_t pending = net::SpxRequestStatus(block);
                log_error_message(false, 441, {1, advertised_name});
                close_endpoint();
                return MyMasterQuit(pending ? as_error(pending) : kStoppedAdvertising);
            }
            std::this_thread::sleep_for(kEstablishPause);
        }
        status = net::SpxRequestStatus(block);
    }
    if (status != 0) {
        // A failed establish leaves nothing worth keeping; the next connect starts afresh.
        log_error_message(false, 102, {as_long(status), as_long(status)});
        close_endpoint();
        return MyMasterQuit(as_error(status));
    }
    slaves().connected = true;
    return 0;
}

PacketBytes request_packet() {
    return PacketBytes(state().send_buffer);
}
ConstPacketBytes reply_packet() {
    return ConstPacketBytes(state().receive_buffer);
}

short send_request(std::uint8_t code) {
    state().send_buffer[1] = code;
    return Send();
}

short exchange(std::uint8_t code) {
    if (send_request(code) != 0) return -1;
    return ListenLoop();
}

void set_network_message(const char *text) {
    auto &message = state().network_message;
    std::strncpy(message.data(), text ? text : "", message.size() - 1);
    message.back() = '\0';
}

void clear_network_message() {
    state().network_message.fill('\0');
}

}  // namespace session
}  // namespace tq

using tq::master;

extern "C" {

unsigned char *get_sendData(void) {
    tq::LibraryCall call;
    return master().session.send_buffer.data();
}
unsigned char *get_keyData(void) {
    tq::LibraryCall call;
    return master().session.receive_buffer.data();
}

short Send(void) {
    tq::LibraryCall call;
    auto &session = master().session;
    if (!session.endpoint || !master().slaves.connected) return tq::session::fail_not_connected();
    // An agent ends a connection on which no request comes for a few seconds, and a slave
    // reconnected after locking or unlocking another one waits for the program's next call:
    // before the first request of a connection, one the slave has ended is made again.
    if (session.send_sequence == 0 && tq::net::SpxPeerEnded(session.endpoint.get())) {
        if (short result = tq::session::reconnect_current(); result != 0) return result;
    }
    session.send_buffer[0] = session.send_sequence++;
    return tq::session::transfer(true);
}

short ListenLoop(void) {
    tq::LibraryCall call;
    return tq::session::transfer(false);
}

short tqShutDownConnection(void) {
    tq::LibraryCall call;
    auto &slaves = master().slaves;
    if (!slaves.connected) return 0;
    slaves.connected = false;
    // After the endpoint was closed there is no connection left to terminate.
    if (auto *block = master().session.endpoint.get()) {
        if (tq::net::SpxTerminateConnection(block) == 0) tq::session::wait_for_completion(block);
    }
    slaves.current = -1;
    return 0;
}

}  // extern "C"
