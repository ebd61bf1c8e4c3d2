// The old key table: ranges of old codes that map onto ranges of key codes, and the single
// codes that map one by one.
#include "tqmaster/core/old_key_table.h"

#include <array>

namespace tq::keys {
namespace {

struct Range {
    unsigned int first_old, last_old, first_key;
};

constexpr std::array kRanges{
    Range{256, 267, 256},    // F1-F12
    Range{268, 279, 1306},   // Shift+F1-F12
    Range{280, 291, 956},    // Ctrl+F1-F12
    Range{292, 303, 606},    // Alt+F1-F12
    Range{304, 312, 399},    // Alt+1-9
    Range{333, 358, 447},    // Alt+A-Z
};

// Old codes 313 to 332, one by one: Alt+0, Alt+-, Alt+=, the named keys, Ctrl+PrtSc and
// the Ctrl forms of the named keys.
constexpr std::array<unsigned int, 20> kSingles{
    398, 395, 411,                                 // 313-315
    269, 274, 270, 275, 277, 272, 276, 273, 268, 271,  // 316-325
    978, 975, 977, 972, 973, 969, 970,             // 326-332
};
constexpr unsigned int kFirstSingle = 313;

}  // namespace

unsigned int key_from_old_code(unsigned int old_code) {
    for (const Range &range : kRanges)
        if (old_code >= range.first_old && old_code <= range.last_old)
            return range.first_key + (old_code - range.first_old);
    if (old_code >= kFirstSingle && old_code < kFirstSingle + kSingles.size())
        return kSingles[old_code - kFirstSingle];
    return old_code;
}

}  // namespace tq::keys
