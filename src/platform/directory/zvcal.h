// The directory of advertised services, client side: the calls the master and the slave
// scan utility make, answered by the directory daemon tqdird (TQ_DIRECTORY names it:
// "address" or "address:port"; default 127.0.0.1). An unreachable daemon answers "no
// object", never a hang. Results: 0 success, non-zero failure.
#pragma once

#include <cstdint>

namespace tq::directory {

inline constexpr std::uint16_t kSlaveObjectType = 0x2202;  // service type 0x0222, swapped
inline constexpr std::uint16_t kAnyObjectType = 0xFFFF;    // scans: every type

// Failure results of the calls below (0 is success). An unreachable daemon is kNoSuchObject.
inline constexpr int kNoSuchObject = 1;
inline constexpr int kNoSuchProperty = 2;       // also: the one property was already scanned
inline constexpr int kNoSuchSegment = 3;        // NET_ADDRESS has segment 1 only
inline constexpr int kBadArgument = 4;          // a null pointer where a value is needed
inline constexpr int kBadDirectorySetting = 5;  // TQ_DIRECTORY is not address[:port]

int ZVGetDefaultConnectionID(std::uint16_t *connection);
// Next object after *object_id (-1 = from the start) whose upper-cased name matches the
// pattern ("*" any run, "?" one character, case-insensitive) and whose type equals
// object_type; fills its 48-byte name and moves *object_id on.
int ZVScanObject(std::uint16_t connection, const char *pattern, std::uint16_t object_type,
                 std::int32_t *object_id, char name[48], std::uint16_t *type,
                 std::uint8_t *has_properties, std::uint8_t *object_flags,
                 std::uint8_t *security);
// The one property "NET_ADDRESS" (an item property with a value).
int ZVScanProperty(std::uint16_t connection, const char *object_name, std::uint16_t object_type,
                   const char *property_pattern, std::int32_t *sequence, char property_name[16],
                   std::uint8_t *flags, std::uint8_t *security, std::uint8_t *has_value,
                   std::uint8_t *more);
// Segment 1 of "NET_ADDRESS": 12 address bytes (network, node, socket), then zeros.
int ZVReadPropertyValue(std::uint16_t connection, const char *object_name,
                        std::uint16_t object_type, const char *property_name,
                        std::uint8_t segment, std::uint8_t value[128], std::uint8_t *more,
                        std::uint8_t *flags);
int ZVGetObjectName(std::uint16_t connection, std::uint32_t object_id, char name[48],
                    std::uint16_t *object_type, std::uint32_t *returned_id);
std::uint16_t ZVWordSwap(std::uint16_t value);
std::uint32_t ZVLongSwap(std::uint32_t value);

}  // namespace tq::directory
