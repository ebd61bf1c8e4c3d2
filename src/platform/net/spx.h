// SPX connections over TCP, master side: 512-byte frames on a TCP connection, driven with
// the request-then-poll calls of the session code. A request (establish, send, receive,
// terminate) is started by its call and completed by polling SpxCheckRequestComplete.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tq::net {

inline constexpr std::size_t kFrameSize = 512;
inline constexpr std::uint16_t kSlaveSocket = 0x9021;      // every agent listens here
inline constexpr std::uint16_t kSapSenderSocket = 0x9022;  // agents advertise from here
inline constexpr std::uint16_t kSapSocket = 0x0452;        // SAP advertisements go here

// Statuses: 0 success; the two connection-gone statuses; every other failure is a 32-bit
// status whose low 16 bits avoid the library's error numbers 1004-1149.
inline constexpr std::uint32_t kStatusConnectionGone = 0xC0000001;
inline constexpr std::uint32_t kStatusConnectionGoneAlt = 0xC0000120;

// How socket failures become statuses on TCP (errno values on Linux all lie below 1004):
// - while sending or receiving: end of stream, ECONNRESET, EPIPE, ETIMEDOUT (keep-alive or
//   user time-out expired), ECONNABORTED, EHOSTUNREACH, ENETUNREACH -> kStatusConnectionGone;
//   so does SpxInterrupt;
// - any other errno e, and every failed establish: kStatusErrnoBase | e; e.g. a refused
//   connect is 0xC001006F (ECONNREFUSED), a connect that did not complete within the
//   establish time-out 0xC001006E (ETIMEDOUT), an interrupted connect kStatusConnectionGone;
// - calls the layer refuses itself: the kStatus... values below (low 16 bits 1 to 5).
inline constexpr std::uint32_t kStatusErrnoBase = 0xC0010000;
inline constexpr std::uint32_t kStatusBadNode = 0xC0020001;       // node not 00 00 a b c d
inline constexpr std::uint32_t kStatusNotConnected = 0xC0020002;  // no connection to use
inline constexpr std::uint32_t kStatusBusy = 0xC0020003;          // a request is pending
inline constexpr std::uint32_t kStatusBadArgument = 0xC0020004;   // null block or buffer
inline constexpr std::uint32_t kStatusNotOpen = 0xC0020005;       // socket/connection not open

struct SpxControlBlock;  // one endpoint: socket, connection, the pending request

struct SpxFragment {
    void *buffer;
    std::size_t length;  // always kFrameSize for the session
};

std::uint32_t SpxAllocateControlBlock(int request_slots, int flags, SpxControlBlock **block);
std::uint32_t SpxFreeControlBlock(SpxControlBlock *block);
// Opens the local socket; *socket 0 asks for a dynamic one and receives it.
std::uint32_t SpxOpenSocket(SpxControlBlock *block, std::uint16_t *socket);
std::uint32_t SpxCloseSocket(SpxControlBlock *block);
std::uint32_t SpxOpenConnection(SpxControlBlock *block);
std::uint32_t SpxCloseConnection(SpxControlBlock *block);
// Starts connecting to a 12-byte IPX address (network 4, node 6, socket 2; network order).
// A node not of the form 00 00 a b c d fails the request.
std::uint32_t SpxEstablishConnection(SpxControlBlock *block, const std::uint8_t address[12]);
// Start sending / receiving one whole frame through the fragment.
std::uint32_t SpxSendMessage(SpxControlBlock *block, const SpxFragment &fragment);
std::uint32_t SpxReceiveMessage(SpxControlBlock *block, const SpxFragment &fragment);
std::uint32_t SpxTerminateConnection(SpxControlBlock *block);
// Whether the peer has ended the connection while nothing was pending: its end (or a reset)
// is all that is left to read. Does not wait; false when no connection exists.
bool SpxPeerEnded(SpxControlBlock *block);
// Waits up to wait_ms (-1: without limit) for the pending request. Returns a positive value
// while it is still pending, else 0 with the request's status in SpxRequestStatus().
int SpxCheckRequestComplete(SpxControlBlock *block, int wait_ms);
std::uint32_t SpxRequestStatus(const SpxControlBlock *block);
// Aborts whatever the endpoint is blocked in (used by the Ctrl+C shutdown on another thread).
void SpxInterrupt(SpxControlBlock *block);
// How long an establish may take before it fails with ETIMEDOUT (default 5000 ms); a
// connect to a vanished host would otherwise retry for about two minutes.
void SpxSetEstablishTimeout(SpxControlBlock *block, int milliseconds);

}  // namespace tq::net
