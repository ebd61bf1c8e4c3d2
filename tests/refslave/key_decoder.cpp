// KeyboardTable and DecodeKeys: the master's key look-up run backwards.
#include "refslave/key_decoder.h"

#include <fstream>
#include <iterator>
#include <tuple>

namespace tqtest::refslave {

namespace {

constexpr std::uint16_t kShiftBits = 0x03;
constexpr std::uint16_t kCtrlBit = 0x04;
constexpr std::uint16_t kAltBit = 0x08;

// The modifier range the record's shift bits select, in the master's precedence; 0 = none.
int ModifierBase(std::uint16_t shift) {
    if (shift & kAltBit) return kAltBase;
    if (shift & kCtrlBit) return kCtrlBase;
    if (shift & kShiftBits) return kShiftBase;
    return 0;
}

}  // namespace

KeyboardTable::KeyboardTable(const std::array<std::uint8_t, 2 * kKeyEntries> &bytes)
    : bytes_(bytes) {}

std::optional<KeyboardTable> KeyboardTable::Load(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() != 2 * kKeyEntries) return std::nullopt;
    std::array<std::uint8_t, 2 * kKeyEntries> table{};
    std::copy(bytes.begin(), bytes.end(), table.begin());
    return KeyboardTable(table);
}

std::pair<std::uint8_t, std::uint8_t> KeyboardTable::Entry(int code) const {
    if (code < 0 || code >= kKeyEntries) return {0, 0};
    const auto k = static_cast<std::size_t>(code);
    return {bytes_[2 * k], bytes_[2 * k + 1]};
}

int KeyboardTable::KeyCode(std::uint8_t character, std::uint8_t scan, std::uint16_t shift) const {
    if (character == 0 && scan == 0) return 0;
    const std::pair<std::uint8_t, std::uint8_t> wanted{character, scan};
    auto lowest_in = [&](int first, int last) {
        for (int k = first; k < last; ++k) {
            if (Entry(k) == wanted) return k;
        }
        return -1;
    };
    const int base = ModifierBase(shift);
    // Shift: typed text is full of shifted characters, which are plain codes with the Shift
    // bit, so the plain codes come first. Alt and Ctrl: their own range first, then the
    // plain key the master falls back to when the modifier's entry is empty.
    if (base == kShiftBase) {
        if (int k = lowest_in(0, kAltBase); k >= 0) return k;
        if (int k = lowest_in(base, base + kAltBase); k >= 0) return k;
    } else if (base != 0) {
        if (int k = lowest_in(base, base + kAltBase); k >= 0) return k;
        if (int k = lowest_in(0, kAltBase); k >= 0) return k + base;
    } else if (int k = lowest_in(0, kAltBase); k >= 0) {
        return k;
    }
    return character != 0 ? character : -1;
}

bool KeyboardTable::IsKey(std::uint8_t character, std::uint8_t scan, std::uint16_t shift,
                          int code) const {
    if (code < 0 || code >= kKeyEntries) return false;
    const int base = code / kAltBase * kAltBase;  // 0 for a plain code
    auto [c, s] = Entry(code);
    // An empty modifier entry: the master sends the plain key with the modifier's bit.
    if (c == 0 && s == 0) std::tie(c, s) = Entry(code - base);
    if (c == 0 && s == 0 && code - base < 256) c = static_cast<std::uint8_t>(code - base);
    if (c != character || s != scan) return false;
    switch (base) {
        case kAltBase:
            return (shift & kAltBit) != 0;
        case kCtrlBase:
            return (shift & kCtrlBit) != 0;
        case kShiftBase:
            return (shift & kShiftBits) != 0;
        default:
            return true;
    }
}

KeyInput DecodeKeys(const Frame &request, const KeyboardTable &table) {
    KeyInput input;
    input.request = request[1];
    auto add = [&](std::uint8_t character, std::uint8_t scan, std::uint16_t shift) {
        KeyRecord record{character, scan, shift, table.KeyCode(character, scan, shift)};
        input.records.push_back(record);
        if (record.code != 0) input.keys.push_back(record.code);
        if (character != 0) input.text.push_back(static_cast<char>(character));
    };
    if (input.request == 10) {
        add(request[2], request[3], 0);
        return input;
    }
    const std::size_t length = GetU16(request, 2);
    for (std::size_t at = 4; at < 4 + length && at + 4 <= kFrameSize; at += 4) {
        add(request[at], request[at + 1], GetU16(request, at + 2));
    }
    return input;
}

}  // namespace tqtest::refslave
