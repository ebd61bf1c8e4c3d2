// The directory scan: every matching object, its NET_ADDRESS property segment by segment; a
// set property names member objects, an item property is the slave's address.
#include "slavescan/directory_scan.h"

#include <cstdio>

#include "platform/directory/zvcal.h"
#include "platform/net/ipx_address.h"

namespace tq::slavescan {
namespace {

namespace zv = tq::directory;
namespace net = tq::net;

// When this bit is set in a property's flags, the segments list member object ids instead of an
// address.
constexpr std::uint8_t kSetProperty = 0x02;
// A 128-byte segment holds 32 ids of four bytes each.
constexpr std::size_t kMembersPerSegment = 32;
constexpr const char *kAddressProperty = "NET_ADDRESS";

// Each id is read most significant byte first, so bytes 00 01 02 03 give 0x00010203. Zero slots
// are skipped. Each other slot prints one line, either the member's name or the lookup error, cut
// to fit 96 bytes.
void print_members(std::uint16_t connection, const std::uint8_t value[128],
                   const std::function<void(std::string_view)> &print) {
    for (std::size_t i = 0; i < kMembersPerSegment; ++i) {
        const std::uint8_t *p = value + 4 * i;
        std::uint32_t id = static_cast<std::uint32_t>(p[0]) << 24 |
                           static_cast<std::uint32_t>(p[1]) << 16 |
                           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
        if (id == 0) continue;
        char name[48] = {};
        std::uint16_t type = 0;
        std::uint32_t returned = 0;
        char line[96];
        if (int error = zv::ZVGetObjectName(connection, id, name, &type, &returned); error == 0) {
            // The terminator is forced so that snprintf stops inside the 48-byte buffer.
            name[47] = '\0';
            std::snprintf(line, sizeof line, "\t\tSet Member : %s\n", name);
        } else {
            std::snprintf(line, sizeof line, "\t\tError:GetObjectName: %d\n", error);
        }
        print(line);
    }
}

}  // namespace

std::vector<FoundSlave> scan_directory(const std::string &pattern, std::uint16_t library_type,
                                       const std::function<void(std::string_view)> &print) {
    std::vector<FoundSlave> found;
    std::uint16_t connection = 0;
    // Without a default connection the scan returns an empty list and prints nothing.
    if (zv::ZVGetDefaultConnectionID(&connection) != 0) return found;
    // -1 starts the scan. ZVScanObject advances it, and the first nonzero return ends the loop.
    std::int32_t object = -1;
    for (;;) {
        char name[48] = {};
        std::uint16_t type = 0;
        std::uint8_t has_properties = 0, object_flags = 0, security = 0;
        if (zv::ZVScanObject(connection, pattern.c_str(), library_type, &object, name, &type,
                             &has_properties, &object_flags, &security) != 0)
            break;
        name[47] = '\0';
        std::int32_t sequence = -1;
        char property[16] = {};
        std::uint8_t flags = 0, has_value = 0, more = 0;
        // An object without a NET_ADDRESS property is skipped, and the scan goes on.
        if (zv::ZVScanProperty(connection, name, type, kAddressProperty, &sequence, property,
                               &flags, &security, &has_value, &more) != 0)
            continue;
        // Segments count from 1. The 8-bit counter wraps to 0 after 255, which ends the loop at
        // 255 segments.
        for (std::uint8_t segment = 1; segment != 0; ++segment) {
            std::uint8_t value[128] = {};
            std::uint8_t more_segments = 0, value_flags = 0;
            if (zv::ZVReadPropertyValue(connection, name, type, kAddressProperty, segment, value,
                                        &more_segments, &value_flags) != 0)
                break;
            if (flags & kSetProperty) {
                print_members(connection, value, print);
            } else {
                // The limit is checked before the push, so at most kFoundLimit slaves are
                // returned. Reaching it prints the warning and stops the whole scan, not just this
                // object.
                if (found.size() == kFoundLimit) {
                    char line[80];
                    std::snprintf(line, sizeof line,
                                  "Warning: slavescan can only handle %d advertising slaves\n",
                                  static_cast<int>(kFoundLimit));
                    print(line);
                    return found;
                }
                found.push_back({name, net::identifier_text(value), type});
            }
            // A segment that reports no more segments is the property's last one.
            if (!more_segments) break;
        }
    }
    return found;
}

}  // namespace tq::slavescan
