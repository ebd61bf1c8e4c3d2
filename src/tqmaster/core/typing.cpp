// The typing functions: texts (request 2, and request 4 for the terminate string), single
// and repeated keys, keys with shift flags.
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/typing.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tqmaster.h"
#include "platform/net/session_frame.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/session.h"
#include "tqmaster/screen/screen_reception.h"

namespace tq::keys {
namespace {

constexpr std::uint8_t kTypingRequest = net::frame::request::kKeys;
constexpr std::uint8_t kTerminateString = net::frame::request::kEndKeys;
constexpr std::size_t kLengthOffset = net::frame::kKeysLength;
constexpr std::size_t kRecordsOffset = net::frame::kKeyRecords;
constexpr std::size_t kRecordSize = net::frame::kKeyRecordSize;
// The reply text starts at byte 2 and spans 104 bytes, so it ends just before the reason byte at
// 106.
constexpr std::size_t kReplyText = 2;
constexpr std::size_t kReplyTextField = 104;  // up to the reason byte
constexpr std::size_t kReason = 106;
constexpr std::size_t kPasswordFlag = net::frame::header::kPasswordFlag;
// The buffer is larger than the 120-character limit, so vsnprintf's full count can still show that
// a text is too long.
constexpr std::size_t kFormatRoom = 512;

// A record holds its character, then its scan code, then the shift as a 16-bit value two bytes in.
void put_record(std::size_t index, const KeyRecord &record) {
    auto packet = session::request_packet();
    std::size_t at = kRecordsOffset + index * kRecordSize;
    packet[at] = record.character;
    packet[at + 1] = record.scan_code;
    put_u16(packet, at + 2, record.shift);
}

// Lays the records into the request, with their length in bytes.
void put_records(const std::vector<KeyRecord> &records) {
    // The length is counted in bytes, not records: "ab" makes 3 records (with the closing key 0),
    // giving 3 × kRecordSize.
    put_u16(session::request_packet(), kLengthOffset,
            static_cast<std::uint16_t>(records.size() * kRecordSize));
    for (std::size_t i = 0; i < records.size(); ++i) put_record(i, records[i]);
}

short fail_too_long() {
    // Error 63/1015 carries the limit, 120, as its argument.
    return fail_with(63, 1015, {static_cast<int>(kMaxTypedText)});
}

void sleep_delay() {
    unsigned delay = master().keyboard.delay_ms;
    if (delay) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
}

// The keyboard delay runs after the reply and before any screen fetch. Without a fetch the result
// is 0.
short finish_typing(bool fetch_screen) {
    sleep_delay();
    return fetch_screen ? tqGetScreen() : 0;
}

// Key records of a text, one per byte, and the record of key 0 that ends every request.
std::vector<KeyRecord> text_records(std::string_view text) {
    Keyboard keyboard = current_keyboard();
    std::vector<KeyRecord> records;
    // One record is made per byte, so a two-byte character gives two records.
    for (char c : text) records.push_back(key_record(static_cast<unsigned char>(c), keyboard));
    records.push_back(key_record(0, keyboard));
    return records;
}

// Formats into the room the library gives a typed text; a text that does not fit is too
// long anyway.
bool format_text(std::string &text, const char *format, va_list args) {
    char buffer[kFormatRoom];
    // vsnprintf returns the full length even when it truncates. A 600-character result keeps its
    // first 511 bytes, and the function returns false. A negative count (an encoding error) yields
    // an empty, accepted text.
    int n = std::vsnprintf(buffer, sizeof buffer, format ? format : "", args);
    if (n < 0) n = 0;
    text.assign(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
    return static_cast<std::size_t>(n) <= kMaxTypedText;
}

}  // namespace

Keyboard current_keyboard() {
    const auto &state = master();
    return {state.keyboard_table, state.keyboard.mode, state.keyboard.shift_state,
            state.text.chars.shifted_chars.data()};
}

short read_typing_reply(bool check_refusal) {
    if (ListenLoop() != 0) return -1;
    short result = 0;
    for (;;) {
        auto reply = session::reply_packet();
        std::uint8_t status = reply[1];
        // Status 1 is a refusal. When refusals are not checked, it counts as the end, returning 0
        // unless an earlier screen failed. A checked refusal logs message 228 with the reply text
        // and quits with 1009 for reason 1, else with 1111.
        if (status == 1) {
            if (!check_refusal) return result;
            std::string text = get_text(reply, kReplyText, kReplyTextField);
            log_error_message(false, 228, {text.c_str(), ""});
            return MyMasterQuit(reply[kReason] == 1 ? 1009 : 1111);
        }
        // The password demand is checked before status 0, so a final reply carrying the flag still
        // fails.
        if (reply[kPasswordFlag] == 1) return fail_with(407, 1140);
        if (status == 0) return result;
        // Some slaves answer a typing request with screens before the final reply. A screen
        // that fails has still been read whole, so the final reply is read all the same.
        if (screen::receive_screen_from_header() != 0) result = -1;
        if (!master().slaves.connected || ListenLoop() != 0) return -1;
    }
}

short type_literal(std::string_view text, bool fetch_screen) {
    // Length is checked before emptiness, and both before anything is sent.
    if (text.size() > kMaxTypedText) return fail_too_long();
    if (text.empty()) return 0;
    put_records(text_records(text));
    if (session::send_request(kTypingRequest) != 0) return -1;
    if (read_typing_reply(true) != 0) return -1;
    return finish_typing(fetch_screen);
}

short type_key(unsigned key, std::uint16_t extra_shift, bool fetch_screen) {
    Keyboard keyboard = current_keyboard();
    KeyRecord record = key_record(key, keyboard);
    // Shift flags given by the caller replace the Shift the table would add.
    if (extra_shift && (look_up(key, keyboard).shift & kShift)) record.shift &= ~kShift;
    record.shift |= extra_shift;
    put_records({record, key_record(0, keyboard)});
    if (session::send_request(kTypingRequest) != 0) return -1;
    // A refusal goes unchecked only for a plain key 0 with no flags and no screen fetch.
    bool check_refusal = key != 0 || extra_shift != 0 || fetch_screen;
    if (read_typing_reply(check_refusal) != 0) return -1;
    return finish_typing(fetch_screen);
}

short send_keys_without_reply(unsigned key) {
    // Only one record is sent, with no closing key-0 record, and the reply is left unread.
    put_records({key_record(key, current_keyboard())});
    return session::send_request(kTypingRequest);
}

// Formats the caller's text (at most 120 characters) and types it.
short type_formatted(const char *format, va_list args, bool fetch) {
    std::string text;
    if (!format_text(text, format, args)) return fail_too_long();
    return type_literal(text, fetch);
}

}  // namespace tq::keys

namespace keys = tq::keys;

extern "C" {

short tqType(const char *format, ...) {
    tq::LibraryCall call;
    va_list args;
    va_start(args, format);
    short result = keys::type_formatted(format, args, true);
    va_end(args);
    return result;
}

short tqSimpleType(const char *format, ...) {
    tq::LibraryCall call;
    va_list args;
    va_start(args, format);
    short result = keys::type_formatted(format, args, false);
    va_end(args);
    return result;
}

short tqEnter(const char *text) {
    tq::LibraryCall call;
    // The caller's text is wrapped by message 347 and typed literally, so a "%" in it is typed as
    // "%". A null text counts as "".
    return keys::type_literal(tq::message(347, {text ? text : ""}), true);
}

short tqTypeInt(unsigned int key) {
    tq::LibraryCall call;
    return keys::type_key(key, 0, true);
}

short tqSimpleTypeInt(unsigned int key) {
    tq::LibraryCall call;
    return keys::type_key(key, 0, false);
}

short tqSimpleShiftTypeInt(unsigned short shift, unsigned int key) {
    tq::LibraryCall call;
    keys::Keyboard keyboard = keys::current_keyboard();
    // Only keys below the Alt base are remapped, and only in keyboard modes other than 1. Alt wins
    // over Ctrl, and Ctrl over Shift. Alt plus Shift gives key + kAltBase, and type_key still gets
    // both flags.
    if (key < keys::kAltBase && keyboard.mode != 1) {
        unsigned shifted = key;
        if (shift & keys::kAlt) {
            shifted = key + keys::kAltBase;
        } else if (shift & keys::kCtrl) {
            shifted = key + keys::kCtrlBase;
        } else if (shift & keys::kShiftEither) {
            shifted = key + keys::kShiftBase;
        }
        // A modifier without an entry of its own goes with the plain key and its shift bit.
        if (!keys::entry_is_empty(shifted, keyboard)) key = shifted;
    }
    return keys::type_key(key, shift, false);
}

short tqShiftTypeInt(unsigned short shift, unsigned int key) {
    tq::LibraryCall call;
    if (tqSimpleShiftTypeInt(shift, key) != 0) return -1;
    return tqGetScreen();
}

short tqMultipleTypeInt(unsigned int key, short count) {
    tq::LibraryCall call;
    // A count of 0 sends only the closing key-0 record. A negative count, or one above 120, fails
    // as too long.
    if (count < 0 || static_cast<std::size_t>(count) > keys::kMaxTypedText)
        return keys::fail_too_long();
    keys::Keyboard keyboard = keys::current_keyboard();
    std::vector<keys::KeyRecord> records(static_cast<std::size_t>(count),
                                         keys::key_record(key, keyboard));
    records.push_back(keys::key_record(0, keyboard));
    keys::put_records(records);
    if (tq::session::send_request(keys::kTypingRequest) != 0) return -1;
    if (keys::read_typing_reply(true) != 0) return -1;
    return keys::finish_typing(true);
}

short tqSetTerminateString(const char *format, ...) {
    tq::LibraryCall call;
    std::string text;
    va_list args;
    va_start(args, format);
    bool fits = keys::format_text(text, format, args);
    va_end(args);
    if (!fits) return keys::fail_too_long();
    // The terminate string goes out with its closing key-0 record. Its reply is read by ListenLoop
    // alone, with no refusal or password checks and no screens received.
    keys::put_records(keys::text_records(text));
    if (tq::session::send_request(keys::kTerminateString) != 0) return -1;
    return ListenLoop();
}

}  // extern "C"
