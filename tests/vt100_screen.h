// A screen block in a segment of its own for the emulator tests, with every byte around the
// image (the connected word, the status text, the spare tail) set to a known pattern so that
// a write past the image shows.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/vt100/emulator.h"

namespace tq::ttyagent::testing {

inline constexpr std::int32_t kConnectedGuard = 0x5A5A5A5A;
inline constexpr char kStatusGuard = 'S';
inline constexpr std::uint8_t kSpareGuard = 0xEE;

struct TestScreen {
    SharedSegment segment{};  // zero-filled, as the agent creates it
    ScreenBlock &block = segment.screen;
    Emulator emulator{segment.screen};

    TestScreen() {
        block.connected = kConnectedGuard;
        segment.status_text.fill(kStatusGuard);
        segment.spare.fill(kSpareGuard);
        emulator.start();
    }

    void feed(std::string_view bytes) { emulator.feed(bytes); }

    std::string row(int r) const {
        return {reinterpret_cast<const char *>(block.characters.data()) + cell_index(r, 0),
                static_cast<std::size_t>(kColumns)};
    }

    bool guards_intact() const {
        if (block.connected != kConnectedGuard) return false;
        for (char c : segment.status_text)
            if (c != kStatusGuard) return false;
        for (std::uint8_t b : segment.spare)
            if (b != kSpareGuard) return false;
        return true;
    }
};

}  // namespace tq::ttyagent::testing
