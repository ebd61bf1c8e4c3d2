// The directory client calls, each one request to tqdird. The directory knows one property
// per object, "NET_ADDRESS", an item whose segment 1 holds the 12 advertised address bytes.
#include "platform/directory/zvcal.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/directory/directory_client.h"
#include "platform/directory/name_pattern.h"

namespace tq::directory {
namespace {

// The only property name the directory knows. Each property call matches against it, and
// ZVScanProperty copies it with its NUL, 12 bytes, into the 16-byte name.
constexpr char kAddressProperty[] = "NET_ADDRESS";
constexpr std::int32_t kAddressPropertySequence = 1;

// Object types travel in the directory's (swapped) order; the daemon keeps service types.
std::uint16_t service_type_of(std::uint16_t object_type) {
    // Example: the slave object type 0x2202 that callers pass goes into the request as service
    // type 0x0222.
    return ZVWordSwap(object_type);
}

// Zeroes all 48 bytes, then copies at most 47 name bytes, so the result always ends in NUL; a
// 60-character name keeps its first 47.
void copy_name(char destination[48], const std::string &name) {
    std::memset(destination, 0, 48);
    std::memcpy(destination, name.data(), std::min<std::size_t>(name.size(), 47));
}

// Shared by ZVScanProperty and ZVReadPropertyValue. No reply and a reply with found unset both
// come back as nullopt, which the callers turn into kNoSuchObject.
std::optional<DirectoryReply> lookup(const char *object_name, std::uint16_t object_type) {
    DirectoryRequest request;
    request.operation = Operation::kLookup;
    request.service_type = service_type_of(object_type);
    request.name = object_name;
    auto reply = ask_directory(request);
    if (!reply || !reply->found) return std::nullopt;
    return reply;
}

// Accepts the name only if the property name matches it as a pattern and it holds no "*" or "?".
// So a wildcard such as "NET_*" cannot stand for the property when its value is read.
bool is_address_property(const char *name) {
    if (name == nullptr) return false;
    return name_matches(name, kAddressProperty) &&
           std::string_view(name).find_first_of("*?") == std::string_view::npos;
}

}  // namespace

// The connection number is always 1 once a directory endpoint is set. The other calls take a
// connection argument but never read it.
int ZVGetDefaultConnectionID(std::uint16_t *connection) {
    if (connection == nullptr) return kBadArgument;
    if (!directory_endpoint()) return kBadDirectorySetting;
    *connection = 1;
    return 0;
}

// One request per call. The caller keeps passing the returned *object_id back in until the scan
// ends with kNoSuchObject.
int ZVScanObject(std::uint16_t, const char *pattern, std::uint16_t object_type,
                 std::int32_t *object_id, char name[48], std::uint16_t *type,
                 std::uint8_t *has_properties, std::uint8_t *object_flags, std::uint8_t *security) {
    if (pattern == nullptr || object_id == nullptr) return kBadArgument;
    DirectoryRequest request;
    request.operation = Operation::kScan;
    request.service_type = service_type_of(object_type);
    request.object_id = *object_id;
    request.name = pattern;
    auto reply = ask_directory(request);
    if (!reply || !reply->found) return kNoSuchObject;
    *object_id = reply->object_id;
    if (name != nullptr) copy_name(name, reply->name);
    // Reply types are service types; swapping them back gives the form callers pass, so 0x0222
    // becomes 0x2202.
    if (type != nullptr) *type = ZVWordSwap(reply->service_type);
    // These are fixed rather than read from the reply: every object reports properties (its
    // NET_ADDRESS), and zero flags and security.
    if (has_properties != nullptr) *has_properties = 1;
    if (object_flags != nullptr) *object_flags = 0;
    if (security != nullptr) *security = 0;
    return 0;
}

int ZVScanProperty(std::uint16_t, const char *object_name, std::uint16_t object_type,
                   const char *property_pattern, std::int32_t *sequence, char property_name[16],
                   std::uint8_t *flags, std::uint8_t *security, std::uint8_t *has_value,
                   std::uint8_t *more) {
    if (object_name == nullptr) return kBadArgument;
    // One property: a scan that starts (-1 or 0) finds it, a scan past it finds nothing.
    if (sequence != nullptr && *sequence >= kAddressPropertySequence) return kNoSuchProperty;
    // A null pattern counts as "*". These checks come before the lookup, so a pattern that does
    // not match, or a finished scan, sends no request.
    if (!name_matches(property_pattern != nullptr ? property_pattern : "*", kAddressProperty))
        return kNoSuchProperty;
    // The property exists only if the object does, so the object is looked up under the same name
    // and type.
    if (!lookup(object_name, object_type)) return kNoSuchObject;
    // Passing this 1 back in the next call ends the scan with kNoSuchProperty.
    if (sequence != nullptr) *sequence = kAddressPropertySequence;
    if (property_name != nullptr) {
        std::memset(property_name, 0, 16);
        std::memcpy(property_name, kAddressProperty, sizeof kAddressProperty);
    }
    if (flags != nullptr) *flags = 0;  // an item property, not a set
    if (security != nullptr) *security = 0;
    if (has_value != nullptr) *has_value = 1;
    if (more != nullptr) *more = 0;
    return 0;
}

int ZVReadPropertyValue(std::uint16_t, const char *object_name, std::uint16_t object_type,
                        const char *property_name, std::uint8_t segment, std::uint8_t value[128],
                        std::uint8_t *more, std::uint8_t *flags) {
    if (object_name == nullptr || value == nullptr) return kBadArgument;
    // Checked in order: name, segment, then object. Only the object check sends a request to the
    // daemon.
    if (!is_address_property(property_name)) return kNoSuchProperty;
    if (segment != 1) return kNoSuchSegment;
    auto reply = lookup(object_name, object_type);
    if (!reply) return kNoSuchObject;
    // The whole segment is zeroed first, so bytes after the address read as zero.
    std::memset(value, 0, 128);
    std::memcpy(value, reply->address.data(), reply->address.size());
    if (more != nullptr) *more = 0;
    if (flags != nullptr) *flags = 0;
    return 0;
}

int ZVGetObjectName(std::uint16_t, std::uint32_t object_id, char name[48],
                    std::uint16_t *object_type, std::uint32_t *returned_id) {
    DirectoryRequest request;
    request.operation = Operation::kById;
    // The unsigned id travels in the request's signed field and is cast back on return.
    request.object_id = static_cast<std::int32_t>(object_id);
    auto reply = ask_directory(request);
    if (!reply || !reply->found) return kNoSuchObject;
    if (name != nullptr) copy_name(name, reply->name);
    if (object_type != nullptr) *object_type = ZVWordSwap(reply->service_type);
    if (returned_id != nullptr) *returned_id = static_cast<std::uint32_t>(reply->object_id);
    return 0;
}

std::uint16_t ZVWordSwap(std::uint16_t value) {
    // The shifts act on the value promoted to int, and the cast drops the bits shifted past 16:
    // 0x0222 becomes 0x2202.
    return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

std::uint32_t ZVLongSwap(std::uint32_t value) {
    // Reverses all four bytes with the GCC/Clang builtin: 0x11223344 becomes 0x44332211.
    return __builtin_bswap32(value);
}

}  // namespace tq::directory
