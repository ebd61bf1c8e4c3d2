// Feeds arbitrary datagrams to the directory daemon's handling: the input is a series of
// records (a length byte, then that many bytes), each handled as one datagram at a moment a
// little later than the one before, so advertisements, look-ups and ageing interleave. The
// client's reply decoder reads every record as well.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/directory/directory_protocol.h"
#include "platform/directory/directory_service.h"

namespace dir = tq::directory;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    dir::DirectoryService service(std::chrono::seconds(3), [](std::string_view) {});
    auto now = dir::Clock::time_point{} + std::chrono::hours(1);
    std::size_t position = 0;
    while (position < size) {
        std::size_t length = data[position];
        ++position;
        length = std::min(length, size - position);
        std::span<const std::uint8_t> datagram(data + position, length);
        position += length;
        // Withdrawals count only from the address they name: half come from the loopback.
        auto source = (length & 1) ? tq::net::kLoopbackAddress : tq::net::Ipv4Address{};
        if (auto reply = service.handle(datagram, source, now)) dir::decode_reply(*reply);
        service.handle_advertisement(datagram, source, now);
        dir::decode_reply(datagram);
        now += std::chrono::milliseconds(length * 50);
        service.expire(now);
    }
    return 0;
}
