// The agent tests' master.
#include "agent_harness/test_master.h"

#include <algorithm>
#include <thread>

#include "platform/net/ipx_address.h"

namespace agenttest {

using namespace tq::net;

// Allocates the transport's control block, opens its socket and opens a connection once.
// try_connect() later establishes the session to the agent on this block.
TestMaster::TestMaster(Ipv4Address agent) : agent_(agent) {
    SpxAllocateControlBlock(2, 0, &block_);
    std::uint16_t socket = 0;
    SpxOpenSocket(block_, &socket);
    SpxOpenConnection(block_);
}

// Terminates the session first, then closes the connection and socket and frees the block, the
// reverse of the constructor.
TestMaster::~TestMaster() {
    disconnect();
    SpxCloseConnection(block_);
    SpxCloseSocket(block_);
    SpxFreeControlBlock(block_);
}

// started is the status a request call returned when it began; a nonzero one is passed back as it
// stands. Otherwise it polls in steps of 20 while the check reports the request pending. Past
// limit it interrupts the request, collects it with one more check and reports
// kStatusConnectionGone.
std::uint32_t TestMaster::complete(std::uint32_t started, std::chrono::milliseconds limit) {
    if (started != 0) return started;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (SpxCheckRequestComplete(block_, 20) > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            SpxInterrupt(block_);
            SpxCheckRequestComplete(block_, 0);
            error_ = "no answer in time";
            return kStatusConnectionGone;
        }
    }
    return SpxRequestStatus(block_);
}

// Each attempt restarts the sequence at 0, so the first request of a session carries 0. A failed
// start returns at once; otherwise it waits for the outcome with no limit.
std::uint32_t TestMaster::try_connect() {
    sequence_ = 0;
    IpxAddress address = make_ipx_address(0, agent_, kSlaveSocket);
    if (std::uint32_t status = SpxEstablishConnection(block_, address.data())) return status;
    while (SpxCheckRequestComplete(block_, 20) > 0) {
    }
    return SpxRequestStatus(block_);
}

// Retries every 20 ms. Once limit has passed, the status of the last attempt goes into the error.
// At least one attempt is always made.
bool TestMaster::connect(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::uint32_t status = try_connect();
        if (status == 0) return true;
        if (std::chrono::steady_clock::now() > deadline) {
            error_ = "connect status " + std::to_string(status);
            return false;
        }
        std::this_thread::sleep_for(20ms);  // the agent is still starting
    }
}

void TestMaster::disconnect() {
    SpxTerminateConnection(block_);
}

// Byte 0 carries the sequence, which wraps from 255 to 0. The packet is taken by value, so the
// caller's copy keeps its own byte 0. A send gets 10 s.
bool TestMaster::send(Packet request) {
    request[0] = sequence_++;
    std::uint32_t status = complete(SpxSendMessage(block_, {request.data(), request.size()}), 10s);
    if (status != 0) error_ = "send status " + std::to_string(status);
    return status == 0;
}

std::optional<Packet> TestMaster::receive(std::chrono::milliseconds limit) {
    Packet reply{};
    std::uint32_t status = complete(SpxReceiveMessage(block_, {reply.data(), reply.size()}), limit);
    if (status != 0) {
        error_ = "receive status " + std::to_string(status);
        return std::nullopt;
    }
    return reply;
}

bool TestMaster::closed_by_agent(std::chrono::milliseconds limit) {
    Packet reply{};
    return complete(SpxReceiveMessage(block_, {reply.data(), reply.size()}), limit) ==
           kStatusConnectionGone;
}

std::optional<Packet> TestMaster::request(std::uint8_t code,
                                          const std::vector<std::uint8_t> &payload) {
    Packet packet{};
    packet[1] = code;
    // A payload longer than 510 bytes is cut so it fits bytes 2..511; the rest of the packet stays
    // zero.
    std::copy_n(payload.begin(), std::min<std::size_t>(payload.size(), 510), packet.begin() + 2);
    if (!send(packet)) return std::nullopt;
    return receive();
}

std::optional<DecodedScreen> TestMaster::screen() {
    return screen(password);
}

std::optional<DecodedScreen> TestMaster::screen(std::string_view password) {
    Packet packet{};
    packet[1] = 3;
    // The password fills at most 48 bytes from byte 2.
    std::copy_n(password.begin(), std::min<std::size_t>(password.size(), 48), packet.begin() + 2);
    if (!send(packet)) return std::nullopt;
    std::optional<Packet> header = receive();
    if (!header) return std::nullopt;
    // A nonzero byte 10 means the password was refused. No stream is read then, so only the header
    // fields come back.
    if ((*header)[10] != 0) return decode_header(*header);
    std::optional<DecodedScreen> screen = decode_screen(
        *header, [this] { return receive(); }, error_);
    return screen;
}

std::optional<Packet> TestMaster::type(std::string_view text, std::uint8_t code) {
    std::vector<std::uint8_t> records = keyboard_.records(text);
    // The payload is the byte count of the records, low byte first, then the records. For example,
    // "ab" gives three 4-byte records including the closing one, so the count is 12, sent as 0C
    // 00.
    std::vector<std::uint8_t> payload = {static_cast<std::uint8_t>(records.size() & 0xFF),
                                         static_cast<std::uint8_t>(records.size() >> 8)};
    payload.insert(payload.end(), records.begin(), records.end());
    return request(code, payload);
}

}  // namespace agenttest
