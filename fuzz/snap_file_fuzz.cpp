// Feeds arbitrary bytes to the snap file reader as a whole file (in memory): the index is
// read, every used record located and read, the side-by-side rendering made from it; then
// a record is rewritten in place, a new one appended and one deleted. A write that succeeds
// must leave every byte outside its own record (and the index, for an append or delete)
// as it was.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net/unique_fd.h"
#include "tqmaster/screen/side_by_side.h"
#include "tqmaster/screen/snap_format.h"

namespace snap = tq::snap;

namespace {

// Bounds the work per input: a 32256-entry index is legal, reading every record of it is
// not needed to find faults.
constexpr int kRecordsVisited = 64;

std::string contents(int fd) {
    std::string out;
    char buffer[4096];
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return out;
}

void check_unchanged_outside(const std::string &before, const std::string &after, off_t start,
                             off_t end) {
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (static_cast<off_t>(i) >= start && static_cast<off_t>(i) < end) continue;
        if (i >= after.size() || before[i] != after[i]) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    tq::net::UniqueFd fd(::memfd_create("snap", MFD_CLOEXEC));
    if (!fd) return 0;
    if (size && ::pwrite(fd.get(), data, size, 0) != static_cast<ssize_t>(size)) return 0;

    snap::SnapIndex index;
    if (snap::read_index(fd.get(), index) != snap::Fault::kNone) return 0;
    if (index.entries.size() < 1 || index.entries.size() > snap::kMaxEntries) std::abort();

    int visited = 0;
    int first_found = -1;
    for (int k = index.next_used(-1); k >= 0 && visited < kRecordsVisited; k = index.next_used(k)) {
        ++visited;
        snap::RecordPlace place;
        if (snap::locate(fd.get(), index, k, place) != snap::Fault::kNone) continue;
        if (place.head.length < 0) std::abort();
        std::vector<std::uint8_t> blocks[snap::kBlockCount];
        for (int b = 0; b < snap::kBlockCount; ++b) {
            blocks[b].assign(static_cast<std::size_t>(place.head.length), 0);
            if (snap::read_block(fd.get(), place, static_cast<snap::Block>(b), blocks[b]) !=
                snap::Fault::kNone)
                std::abort();  // locate promised the whole record lies in the file
        }
        if (first_found >= 0) continue;  // one rendering an input: a 255 x 255 one is slow
        first_found = k;
        snap::ScreenPair pair;
        pair.columns = place.head.width;
        pair.rows = place.head.height;
        pair.attribute_width = 1u << (place.head.x % 3);
        pair.expected_text = blocks[0];
        pair.actual_text = blocks[1];
        pair.expected_attributes = blocks[2];
        pair.actual_attributes = blocks[3];
        (void)snap::render_side_by_side(pair, "fuzz");
    }

    // In place: nothing outside the record may change.
    if (first_found >= 0) {
        snap::RecordPlace place;
        if (snap::locate(fd.get(), index, first_found, place) == snap::Fault::kNone) {
            const std::string before = contents(fd.get());
            const std::uint8_t fill[8] = {'a', 'c', 't', 'u', 'a', 'l', 0, 7};
            snap::Blocks blocks{};
            blocks[snap::kActualText] = {fill, sizeof fill};
            blocks[snap::kActualAttributes] = {fill, sizeof fill};
            if (snap::rewrite_blocks(fd.get(), index, first_found, place, nullptr, blocks) ==
                snap::Fault::kNone)
                check_unchanged_outside(before, contents(fd.get()), place.start, place.end());
        }
    }

    // Appending: the records before the end keep their bytes (the index may grow, which
    // moves them all by the same amount).
    {
        const std::string before = contents(fd.get());
        const std::size_t entries_before = index.entries.size();
        const std::uint8_t text[4] = {'n', 'e', 'w', '!'};
        snap::Blocks blocks{};
        blocks[snap::kReferenceText] = {text, sizeof text};
        int number = -1;
        if (snap::append_record(fd.get(), index, snap::RecordHead{4, 0, 0, 4, 1}, blocks, number) ==
            snap::Fault::kNone) {
            const std::string after = contents(fd.get());
            const std::size_t old_records = snap::kIndexOffset + 4 * entries_before;
            const std::size_t shift = 4 * (index.entries.size() - entries_before);
            if (before.size() < old_records) std::abort();
            if (after.compare(old_records + shift, before.size() - old_records, before, old_records,
                              std::string::npos) != 0)
                std::abort();
            snap::RecordPlace place;
            if (snap::locate(fd.get(), index, number, place) != snap::Fault::kNone) std::abort();
            if (snap::delete_entry(fd.get(), index, number) != snap::Fault::kNone) std::abort();
            if (index.used(number)) std::abort();
        }
    }
    return 0;
}
