// Feeds any byte stream to the VT100 emulator one byte at a time and checks after every byte
// that the cursor, the scroll region and every index into the block stay where the serving
// process may read them, and that nothing around the image was written.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ttyagent/vt100/screen_block.h"
#include "ttyagent/vt100/emulator.h"

namespace vt = tq::ttyagent;

namespace {

constexpr std::int32_t kConnected = 0x5A5A5A5A;
constexpr char kStatus = 'S';
constexpr std::uint8_t kSpare = 0xEE;

void require(bool holds, const char *what, std::size_t offset) {
    if (holds) return;
    std::fprintf(stderr, "after byte %zu: %s\n", offset, what);
    std::abort();
}

void check(const vt::SharedSegment &segment, std::size_t offset) {
    const vt::ScreenBlock &b = segment.screen;
    require(b.cursor_row >= 0 && b.cursor_row <= vt::kLastRow, "cursor row", offset);
    require(b.cursor_column >= 0 && b.cursor_column <= vt::kColumns, "cursor column", offset);
    require(b.wrap_pending <= 1, "wrap pending flag", offset);
    require(!b.wrap_pending || b.cursor_column >= vt::kLastColumn, "wrap away from the edge",
            offset);
    require(b.scroll_top >= 0 && b.scroll_top < b.scroll_bottom && b.scroll_bottom <= vt::kLastRow,
            "scroll region", offset);
    require(b.last_column == vt::kLastColumn && b.last_row == vt::kLastRow, "screen size", offset);
    require(b.gl <= 3 && b.gr <= 3, "shift state", offset);
    require(b.single_shift == 0 || b.single_shift == 2 || b.single_shift == 3, "single shift",
            offset);
    require(b.saved.row >= 0 && b.saved.row <= vt::kLastRow && b.saved.column >= 0 &&
                b.saved.column <= vt::kColumns && b.saved.gl <= 3 && b.saved.gr <= 3,
            "saved cursor", offset);
    require(b.connected == kConnected, "connected word written", offset);
    for (char c : segment.status_text) require(c == kStatus, "status text written", offset);
    for (std::uint8_t s : segment.spare) require(s == kSpare, "spare bytes written", offset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static vt::SharedSegment segment;
    segment = {};
    segment.screen.connected = kConnected;
    segment.status_text.fill(kStatus);
    segment.spare.fill(kSpare);
    vt::Emulator emulator(segment.screen);
    emulator.start();
    check(segment, 0);
    for (std::size_t i = 0; i < size; ++i) {
        emulator.feed({data + i, 1});
        check(segment, i + 1);
    }
    return 0;
}
