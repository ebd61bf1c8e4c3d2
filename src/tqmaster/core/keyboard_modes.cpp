// Typing settings and the workstation-only keyboard requests: delayed keys, keyboard
// modes and the hardware delay, the shift state and the delay after typing.
#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/core/session.h"
#include "tqmaster/core/typing.h"

namespace tq::keys {
namespace {

// Request codes handed to session::exchange; code 19 serves both keyboard mode 2 and the
// hardware-delay request.
constexpr std::uint8_t kDelayedKey = 10;
constexpr std::uint8_t kKeyboardMode0 = 17;
constexpr std::uint8_t kKeyboardMode1 = 18;
constexpr std::uint8_t kKeyboardMode2 = 19;  // also sets the hardware delay
// Request data starts at byte 2 of the request packet.
constexpr std::size_t kPayload = 2;
// The slave type of a workstation; it is also the default slave type in the slave directory's
// state.
constexpr int kWorkstation = 2;
// The PC timer ticks 18.2 times a second.
constexpr double kTickMilliseconds = 1000.0 / 18.20648193359375;

// The check reads the stored slave type and sends nothing to the slave.
bool is_workstation() {
    return master().slaves.slave_type == kWorkstation;
}
// Message 440 takes no arguments; 1144 is the quit code passed with it.
short fail_not_workstation() {
    return fail_with(440, 1144);
}

}  // namespace
}  // namespace tq::keys

namespace keys = tq::keys;
using tq::master;

extern "C" {

// Only the character and scan code are sent. The shift state that key_record adds to the record
// does not go into this packet.
short tqDelayTypeInt(unsigned int key, unsigned int milliseconds) {
    tq::LibraryCall call;
    if (!keys::is_workstation()) return keys::fail_not_workstation();
    keys::KeyRecord record = keys::key_record(key, keys::current_keyboard());
    auto packet = tq::session::request_packet();
    packet[keys::kPayload] = record.character;
    packet[keys::kPayload + 1] = record.scan_code;
    // One tick is about 54.93 ms and the division truncates: 1000 ms gives 18 ticks, and anything
    // under about 55 ms gives 0.
    auto ticks = static_cast<std::uint32_t>(milliseconds / keys::kTickMilliseconds);
    tq::put_u32(packet, keys::kPayload + 2, ticks);
    // The slave answers once it has waited: the reply deadline starts after the delay.
    auto &allowance = master().session.reply_allowance;
    // Setting the allowance before the exchange stretches the reply deadline by the requested
    // delay. It is reset afterwards whatever the exchange returns, so later requests keep the
    // plain deadline.
    allowance = std::chrono::milliseconds(milliseconds);
    short result = tq::session::exchange(keys::kDelayedKey);
    allowance = std::chrono::milliseconds{0};
    return result;
}

// Only mode 1 writes a payload, the stored hardware delay; the other two modes send just their
// code.
short tqSetSlaveKeyboardMode(short mode) {
    tq::LibraryCall call;
    if (!keys::is_workstation()) return keys::fail_not_workstation();
    std::uint8_t code = 0;
    switch (mode) {
        case 0:
            code = keys::kKeyboardMode0;
            break;
        case 1:
            code = keys::kKeyboardMode1;
            tq::put_u32(tq::session::request_packet(), keys::kPayload,
                        static_cast<std::uint32_t>(master().keyboard.hardware_delay));
            break;
        case 2:
            code = keys::kKeyboardMode2;
            break;
        default:
            // An unknown mode is refused here, before anything is sent.
            return tq::fail_with(454, 1096);
    }
    // After a successful exchange the screen is fetched again. The stored mode comes from the
    // screen reply, so tqGetSlaveKeyboardMode reflects the change only after that fetch.
    if (tq::session::exchange(code) != 0) return -1;
    return tqGetScreen();
}

// Returns the mode from the last screen reply, not the last mode requested.
short tqGetSlaveKeyboardMode(void) {
    tq::LibraryCall call;
    return static_cast<short>(master().keyboard.mode);
}

// The delay is stored only after the slave accepted it, and a delay of 0 is kept as 1.
short tqSetSlaveHardwareDelay(int delay) {
    tq::LibraryCall call;
    tq::put_u32(tq::session::request_packet(), keys::kPayload, static_cast<std::uint32_t>(delay));
    if (tq::session::exchange(keys::kKeyboardMode2) != 0) return -1;
    master().keyboard.hardware_delay = delay == 0 ? 1 : delay;
    return 0;
}

// Returns the stored value, which is 1 until a delay has been set.
int tqGetSlaveHardwareDelay(void) {
    tq::LibraryCall call;
    return master().keyboard.hardware_delay;
}

// Only stored: key_record ORs it into every key record built afterwards.
short tqSetShiftState(unsigned short shift_state) {
    tq::LibraryCall call;
    master().keyboard.shift_state = shift_state;
    return 0;
}

// Nothing is sent to the slave; the value is the pause taken after each typing request.
short tqSetDelayTime(unsigned int milliseconds) {
    tq::LibraryCall call;
    master().keyboard.delay_ms = milliseconds;
    return 0;
}

unsigned int tqGetDelayTime(void) {
    tq::LibraryCall call;
    return master().keyboard.delay_ms;
}

}  // extern "C"
