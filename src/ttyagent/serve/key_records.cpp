// Scan codes to terminal key sequences, and walking the key records of a request.
#include "ttyagent/serve/key_records.h"

#include "platform/net/byte_order.h"

namespace tq::ttyagent {
namespace {

constexpr char kEscape = '\x1b';

// Index 0 gives ESC O P (F1), and index 9 gives ESC O Y (F10).
std::string function_key(int index) {  // F1..F10 from 0
    return std::string{kEscape, 'O', static_cast<char>('P' + index)};
}

}  // namespace

// A nonzero character byte wins over the scan code. When both are zero, the result is empty and
// adds nothing to the typed bytes.
std::string key_bytes(std::uint8_t character, std::uint8_t scan_code) {
    if (character != 0) return std::string(1, static_cast<char>(character));
    if (scan_code == 0) return {};
    // F1-F10 alone, with Ctrl and with Alt give the same keys.
    if (scan_code >= 59 && scan_code <= 68) return function_key(scan_code - 59);
    // For example, scan code 96 gives index 2 and so ESC O R, the same bytes as 61 (F3).
    if (scan_code >= 94 && scan_code <= 103) return function_key(scan_code - 94);
    if (scan_code >= 104 && scan_code <= 113) return function_key(scan_code - 104);
    switch (scan_code) {
        case 83:
            return "\x7f";  // Delete
        case 133:
        case 137:
        case 139:
            return "\x1bOZ";  // F11
        case 134:
        case 138:
        case 140:
            return "\x1bOA";  // F12
        case 71:
            return "\x1b[H";
        case 72:
            return "\x1b[A";
        case 73:
            return "\x1b[V";
        case 75:
            return "\x1b[D";
        case 77:
            return "\x1b[C";
        case 79:
            return "\x1b[Y";
        case 80:
            return "\x1b[B";
        case 81:
            return "\x1b[U";
        case 82:
            return "\x1b[2~";
        // Any other scan code without a character sends a lone Escape.
        default:
            return std::string(1, kEscape);
    }
}

// The little-endian length counts bytes of key records after kKeyRecordsOffset. Each record holds
// the character byte, then the scan code. The loop stops at that length or when a whole record
// would run past the request's end, so a length larger than the packet reads nothing beyond it.
std::string typed_bytes(const Packet &request) {
    const std::size_t length = net::load_le16(&request[net::frame::kKeysLength]);
    std::string bytes;
    for (std::size_t offset = kKeyRecordsOffset;
         offset < length + kKeyRecordsOffset && offset + kKeyRecordSize <= request.size();
         offset += kKeyRecordSize)
        bytes += key_bytes(request[offset], request[offset + 1]);
    return bytes;
}

}  // namespace tq::ttyagent
