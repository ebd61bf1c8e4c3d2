// SAP advertisements: the 66-byte layout (all integers in network byte order) and the UDP
// sender an agent advertises from.
#include "refslave/sap_advert.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "refslave/frame.h"

namespace tqtest::refslave {

namespace {

// The operation code goes big-endian into bytes 0-1, the service type into bytes 2-3.
constexpr std::uint16_t kGeneralServiceResponse = 2;
constexpr std::uint16_t kServiceType = 0x0222;
// The name field covers bytes 4-51; longer names are cut to 48 bytes and shorter ones keep the
// zero padding from a{}.
constexpr std::size_t kNameSize = 48;

// Throws std::invalid_argument whenever inet_pton does not return 1, so dotted IPv4 text is the
// only accepted form.
in_addr ParseIpv4(const std::string &text) {
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1) {
        throw std::invalid_argument("not an IPv4 address: " + text);
    }
    return address;
}

sockaddr_in SocketAddress(const std::string &ipv4, std::uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr = ParseIpv4(ipv4);
    return sa;
}

// Writes the high byte first: 0x0222 at offset 2 gives bytes 02 22.
void PutBig16(Advertisement &a, std::size_t offset, std::uint16_t value) {
    a[offset] = static_cast<std::uint8_t>(value >> 8);
    a[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

}  // namespace

Advertisement BuildAdvertisement(std::string_view name, const std::string &own_ipv4,
                                 std::uint16_t hops) {
    // Zero-initialised, so the network (52-55), the node's first two bytes (56-57) and the name
    // padding stay zero.
    Advertisement a{};
    PutBig16(a, 0, kGeneralServiceResponse);
    PutBig16(a, 2, kServiceType);
    std::memcpy(a.data() + 4, name.data(), std::min(name.size(), kNameSize));
    // Network 0 (bytes 52-55); node 00 00 and the IPv4 address (56-61).
    const in_addr ip = ParseIpv4(own_ipv4);
    std::memcpy(a.data() + 58, &ip.s_addr, 4);
    PutBig16(a, 62, kAdvertPort);
    // The hops fill bytes 64-65, so a value below 256 sits in byte 65 with byte 64 zero.
    PutBig16(a, 64, hops);
    return a;
}

SapSender::SapSender(const std::string &own_ipv4, const std::string &destination_ipv4,
                     std::uint16_t destination_port)
    : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    if (!fd_) throw std::system_error(errno, std::generic_category(), "SAP socket");
    const int on = 1;
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Linux refuses a send to a broadcast address without it.
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // Binding to kAdvertPort makes that port the source port of every datagram the receiver sees.
    const sockaddr_in own = SocketAddress(own_ipv4, kAdvertPort);
    if (::bind(fd_.get(), reinterpret_cast<const sockaddr *>(&own), sizeof own) != 0) {
        throw std::system_error(errno, std::generic_category(), "SAP bind " + own_ipv4);
    }
    // Every later Send goes to this one destination.
    destination_ = SocketAddress(destination_ipv4, destination_port);
}

bool SapSender::Send(const Advertisement &advert) {
    // A failed sendto (-1) or a short send both yield false; only the full 66 bytes count.
    return ::sendto(fd_.get(), advert.data(), advert.size(), 0,
                    reinterpret_cast<const sockaddr *>(&destination_),
                    sizeof destination_) == static_cast<ssize_t>(advert.size());
}

}  // namespace tqtest::refslave
