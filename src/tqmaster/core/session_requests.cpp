// The small exported requests of the session: raw packets to console slaves, the peek
// count, the password check and the network message.
#include <algorithm>
#include <cstring>

#include "platform/net/session_frame.h"
#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/session.h"

namespace tq::session {
namespace {

constexpr std::uint8_t kRawPacket = net::frame::request::kRawPacket;
constexpr std::uint8_t kSetPeekCount = net::frame::request::kSetPeekCount;
constexpr std::uint8_t kPasswordCheck = net::frame::request::kPasswordCheck;
constexpr std::size_t kPayloadOffset = net::frame::kPayload;
using net::frame::kPayloadSize;
// Raw packets work only with slave type 3. Any other type fails with message 227 and error number
// 1012.
constexpr short kConsoleSlave = 3;

bool is_console_slave() {
    return master().slaves.slave_type == kConsoleSlave;
}

short fail_not_console() {
    return fail_with(227, 1012);
}

}  // namespace
}  // namespace tq::session

namespace session = tq::session;

extern "C" {

short tqSendPacket(const void *data, short length) {
    tq::LibraryCall call;
    if (!session::is_console_slave()) return session::fail_not_console();
    auto packet = session::request_packet();
    // The length is clamped to the payload size. A null buffer or non-positive length copies
    // nothing, and the payload keeps whatever the send buffer already held.
    std::size_t n = (data && length > 0) ? std::min<std::size_t>(length, session::kPayloadSize) : 0;
    if (n) std::memcpy(packet.data() + session::kPayloadOffset, data, n);
    // This only sends. The answer is read separately with tqListenForPacket.
    return session::send_request(session::kRawPacket);
}

short tqListenForPacket(void *buffer, short length) {
    tq::LibraryCall call;
    if (!session::is_console_slave()) return session::fail_not_console();
    if (ListenLoop() != 0) return -1;
    auto reply = session::reply_packet();
    // A reply whose first payload byte is 1 fails with message 449 and error number 1149, and
    // nothing is copied.
    if (reply[session::kPayloadOffset] == 1) return tq::fail_with(449, 1149);
    // Never more than the caller's buffer holds, nor more than the reply carries.
    std::size_t n =
        (buffer && length > 0) ? std::min<std::size_t>(length, session::kPayloadSize) : 0;
    if (n) std::memcpy(buffer, reply.data() + session::kPayloadOffset, n);
    return 0;
}

short tqSetNumPeeks(int count) {
    tq::LibraryCall call;
    // A negative count is sent as its 32-bit unsigned pattern in little-endian order.
    tq::put_u32(session::request_packet(), session::kPayloadOffset,
                static_cast<std::uint32_t>(count));
    return session::exchange(session::kSetPeekCount);
}

short tqIsSlavePassword(const char *password) {
    tq::LibraryCall call;
    // The password is cut to one byte less than the payload, followed by a NUL.
    tq::put_text(session::request_packet(), session::kPayloadOffset, password ? password : "",
                 session::kPayloadSize);
    if (session::exchange(session::kPasswordCheck) != 0) return -1;
    // There are three results: 1 when reply byte 1 is zero, 0 otherwise, and -1 when the exchange
    // itself failed.
    return session::reply_packet()[1] == 0 ? 1 : 0;
}

char *tqGetNetMessage(void) {
    tq::LibraryCall call;
    // The pointer is into session state, so its text changes when the next screen reply sets or
    // clears the message.
    return tq::master().session.network_message.data();
}

}  // extern "C"
