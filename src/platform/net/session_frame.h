// The layout of the 512-byte frames a session carries between master and slave, stated
// once for both ends: where the sequence, the request code and the payload sit, the
// request codes, the typing request's key records, and the fields of a screen reply's
// header packet. Integers in a frame are little-endian (byte_order.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tq::net::frame {

inline constexpr std::size_t kSize = 512;
inline constexpr std::size_t kSequence = 0;  // every frame
inline constexpr std::size_t kCode = 1;      // a request's code, a reply's status
inline constexpr std::size_t kPayload = 2;
inline constexpr std::size_t kPayloadSize = kSize - kPayload;  // 510

namespace request {
inline constexpr std::uint8_t kKeys = 2;
inline constexpr std::uint8_t kScreen = 3;
inline constexpr std::uint8_t kEndKeys = 4;
inline constexpr std::uint8_t kLock = 8;
inline constexpr std::uint8_t kUnlock = 9;
inline constexpr std::uint8_t kCleared = 10;
inline constexpr std::uint8_t kSyncLead = 13;
inline constexpr std::uint8_t kSyncOther = 14;
inline constexpr std::uint8_t kSetPeekCount = 15;
inline constexpr std::uint8_t kNewName = 21;
inline constexpr std::uint8_t kPasswordCheck = 34;
inline constexpr std::uint8_t kRawPacket = 100;
}  // namespace request

// Typing requests (keys, end keys): the records' length in bytes, then 4-byte records.
inline constexpr std::size_t kKeysLength = 2;
inline constexpr std::size_t kKeyRecords = 4;
inline constexpr std::size_t kKeyRecordSize = 4;

// A password travels in request bytes 2-49.
inline constexpr std::size_t kPasswordField = 48;

// Field offsets of a screen reply's header packet (the typing reply shares the password
// flag).
namespace header {
inline constexpr std::size_t kStatus = 1, kCursorColumn = 2, kCursorRow = 3, kVideoMode = 4,
                             kConsoleStatus = 5, kSlaveType = 6, kNetworkMessage = 7,
                             kPasswordFlag = 10, kKeyboardFile = 90, kMachineType = 360,
                             kConsolePresent = 400, kConsoleScreen = 401, kConsoleModule = 481,
                             kEngine = 500, kBeep = 501, kKeyboardMode = 502, kShiftState = 503,
                             kAttributeWidth = 505, kRows = 506, kMark = 508, kColumns = 509;
inline constexpr std::size_t kKeyboardFileField = 256;
inline constexpr std::size_t kConsoleScreenField = 80;
inline constexpr std::size_t kConsoleModuleField = kEngine - kConsoleModule;  // the engine follows
}  // namespace header

}  // namespace tq::net::frame
