// The snap file's layout: every read and write goes through pread/pwrite at an explicit
// offset, and every offset or length taken from the file is checked against the file's
// size before it is used.
#include "tqmaster/screen/snap_format.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/net/byte_order.h"
#include "tqmaster/screen/exact_transfer.h"

namespace tq::snap {
namespace {

// Reads `count` bytes at `offset` with pread, so the descriptor's own position is left alone. Each
// call adds `done` to the offset, so a partial read carries on where the last one stopped. A
// transfer that is not whole becomes kRead.
Fault read_exact(int fd, off_t offset, std::uint8_t *out, std::size_t count) {
    const bool whole = screen::transfer_exactly(
        out, count, [&](std::uint8_t *at, std::size_t n, std::size_t done) {
            return ::pread(fd, at, n, offset + static_cast<off_t>(done));
        });
    return whole ? Fault::kNone : Fault::kRead;
}

// The write counterpart, where a transfer that is not whole becomes kWrite. Writing at the file's
// size lengthens the file, and grow_index and repoint_to_new_record both rely on that.
Fault write_exact(int fd, off_t offset, const std::uint8_t *bytes, std::size_t count) {
    const bool whole = screen::transfer_exactly(
        bytes, count, [&](const std::uint8_t *at, std::size_t n, std::size_t done) {
            return ::pwrite(fd, at, n, offset + static_cast<off_t>(done));
        });
    return whole ? Fault::kNone : Fault::kWrite;
}

// A failed fstat is reported as kSeek, which every size-dependent check then passes on.
Fault file_size(int fd, off_t &size) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Fault::kSeek;
    size = st.st_size;
    return Fault::kNone;
}

// A block as the file holds it: `length` bytes, the supplied ones first, zero bytes after.
std::vector<std::uint8_t> block_bytes(const BlockData &data, std::size_t length) {
    // With a block length of 80, 100 supplied bytes keep only their first 80, and 50 supplied
    // bytes are followed by 30 zero bytes. An unsupplied block stays all zero.
    std::vector<std::uint8_t> out(length, 0);
    if (data.supplied() && length > 0)
        std::memcpy(out.data(), data.bytes, std::min(data.size, length));
    return out;
}

// Lays out a whole record: the block length as little-endian 16 bits, then x, y, width and height
// at one byte each, then four blocks of that length in Block order. A length of 80 gives 6 + 4 *
// 80 = 326 bytes.
std::vector<std::uint8_t> record_bytes(const RecordHead &head, const Blocks &blocks) {
    const auto length = static_cast<std::size_t>(head.length);
    std::vector<std::uint8_t> out(kRecordHeadSize + kBlockCount * length, 0);
    net::store_le16(out.data(), static_cast<std::uint16_t>(head.length));
    out[2] = head.x;
    out[3] = head.y;
    out[4] = head.width;
    out[5] = head.height;
    std::uint8_t *block_start = out.data() + kRecordHeadSize;
    for (const auto &block : blocks) {
        if (block.supplied()) std::memcpy(block_start, block.bytes, std::min(block.size, length));
        block_start += length;
    }
    return out;
}

// N and the whole index, written back at offset 23 in one write.
Fault write_index(int fd, const SnapIndex &index) {
    // Two bytes of count and four per entry: 512 entries give 2050 bytes, ending at 23 + 2050 =
    // 2073, which is records_start().
    std::vector<std::uint8_t> bytes(2 + 4 * index.entries.size());
    net::store_le16(bytes.data(), static_cast<std::uint16_t>(index.entries.size()));
    for (std::size_t k = 0; k < index.entries.size(); ++k)
        net::store_le32(bytes.data() + 2 + 4 * k, static_cast<std::uint32_t>(index.entries[k]));
    return write_exact(fd, kCountOffset, bytes.data(), bytes.size());
}

// Moves every record 2048 bytes towards the end and adds 512 empty entries. The file is
// lengthened first, so a full disk shows before any record byte has moved.
Fault grow_index(int fd, SnapIndex &index) {
    // 32256 is 63 steps of 512, so growth stops exactly at the format's limit.
    if (index.entries.size() + kIndexStep > static_cast<std::size_t>(kMaxEntries))
        return Fault::kFull;
    off_t size = 0;
    if (Fault f = file_size(fd, size); f != Fault::kNone) return f;
    constexpr off_t kShift = 4 * kIndexStep;
    const std::vector<std::uint8_t> zeros(kShift, 0);
    // The 2048 zero bytes extend the file first, and the loop below then copies into this new
    // tail.
    if (Fault f = write_exact(fd, size, zeros.data(), zeros.size()); f != Fault::kNone) return f;
    const off_t first = index.records_start();
    std::vector<std::uint8_t> chunk(64 * 1024);
    // Copies from the end backwards in 64 KiB chunks. The destination lies 2048 bytes past the
    // source, so going forwards would overwrite bytes not yet read. With a size of 200000 and
    // records from 2073, the first chunk is 134464..200000 and the last one starts at 2073.
    for (off_t end = size; end > first;) {
        const off_t begin = std::max(first, end - static_cast<off_t>(chunk.size()));
        const auto count = static_cast<std::size_t>(end - begin);
        if (Fault f = read_exact(fd, begin, chunk.data(), count); f != Fault::kNone) return f;
        if (Fault f = write_exact(fd, begin + kShift, chunk.data(), count); f != Fault::kNone)
            return f;
        end = begin;
    }
    // Offsets count from the index's end, and both the index end and every record move by 2048, so
    // the old entries stay valid. The new index overwrites the stale bytes left at the front of
    // the old record area: 1024 entries end at 25 + 4096 = 4121.
    index.entries.resize(index.entries.size() + kIndexStep, kEmptyEntry);
    return write_index(fd, index);
}

// A record written in place must stay clear of every other record: no other record may
// start inside it, and the one starting nearest before it must end before it begins.
Fault check_clear_of_others(int fd, const SnapIndex &index, int number, const RecordPlace &place) {
    const off_t start = place.start;
    const off_t end = place.end();
    // -1 means no other record starts before this one.
    off_t nearest_before = -1;
    for (std::size_t k = 0; k < index.entries.size(); ++k) {
        // The record itself and the empty entries are skipped.
        if (static_cast<int>(k) == number || index.entries[k] == kEmptyEntry) continue;
        const off_t other = index.records_start() + index.entries[k];
        if (other >= start && other < end) return Fault::kNotSnapFile;
        if (other < start && other > nearest_before) nearest_before = other;
    }
    if (nearest_before >= 0) {
        std::uint8_t length_bytes[2];
        if (Fault f = read_exact(fd, nearest_before, length_bytes, 2); f != Fault::kNone) return f;
        const auto length = static_cast<std::int16_t>(net::load_le16(length_bytes));
        // A record before it at 100 with length 10 ends at 100 + 6 + 40 = 146, so a record at 146
        // is clear while one at 140 is refused. A negative stored length is refused too.
        if (length < 0 || nearest_before + kRecordHeadSize + kBlockCount * off_t{length} > start)
            return Fault::kNotSnapFile;
    }
    return Fault::kNone;
}

}  // namespace

int SnapIndex::next_used(int number) const {
    const int count = static_cast<int>(entries.size());
    // A number past the index gives -1, and any number below 0 starts the search at entry 0.
    if (number >= count) return -1;
    for (int k = std::max(number + 1, 0); k < count; ++k)
        if (entries[static_cast<std::size_t>(k)] != kEmptyEntry) return k;
    return -1;
}

int SnapIndex::previous_used(int number) const {
    const int count = static_cast<int>(entries.size());
    if (number >= count) return -1;
    // A number of 0 or below has nothing under it and gives -1.
    for (int k = number - 1; k >= 0; --k)
        if (entries[static_cast<std::size_t>(k)] != kEmptyEntry) return k;
    return -1;
}

Fault write_new_layout(int fd) {
    SnapIndex index;
    index.entries.assign(kIndexStep, kEmptyEntry);
    // The 21 magic bytes, then the version as little-endian 16 bits, fill exactly the 23 bytes
    // before the count.
    std::uint8_t head[kCountOffset];
    std::memcpy(head, kMagic, kMagicSize);
    net::store_le16(head + kMagicSize, kFormatVersion);
    if (Fault f = write_exact(fd, 0, head, sizeof head); f != Fault::kNone) return f;
    return write_index(fd, index);
}

Fault read_magic(int fd) {
    std::uint8_t magic[kMagicSize];
    // A file too short for the magic is not a snap file.
    if (read_exact(fd, 0, magic, kMagicSize) != Fault::kNone) return Fault::kNotSnapFile;
    if (std::memcmp(magic, kMagic, kMagicSize) != 0) return Fault::kNotSnapFile;
    return Fault::kNone;
}

Fault read_index(int fd, SnapIndex &index) {
    if (Fault f = read_magic(fd); f != Fault::kNone) return f;
    std::uint8_t count_bytes[2];
    if (Fault f = read_exact(fd, kCountOffset, count_bytes, 2); f != Fault::kNone) return f;
    // The count is read as signed, so a stored count of 32768 or more turns negative and fails the
    // range check.
    const auto count = static_cast<std::int16_t>(net::load_le16(count_bytes));
    if (count < 1 || count > kMaxEntries) return Fault::kNotSnapFile;
    std::vector<std::uint8_t> bytes(4 * static_cast<std::size_t>(count));
    if (Fault f = read_exact(fd, kIndexOffset, bytes.data(), bytes.size()); f != Fault::kNone)
        return f;
    index.entries.resize(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < index.entries.size(); ++k)
        index.entries[k] = static_cast<std::int32_t>(net::load_le32(bytes.data() + 4 * k));
    return Fault::kNone;
}

Fault locate(int fd, const SnapIndex &index, int number, RecordPlace &place) {
    if (!index.used(number)) return Fault::kNoScreen;
    const std::int32_t offset = index.entries[static_cast<std::size_t>(number)];
    off_t size = 0;
    if (Fault f = file_size(fd, size); f != Fault::kNone) return f;
    const off_t start = index.records_start() + offset;
    // Only -1 marks an empty entry. Any other negative offset, or a head that would run past the
    // file's end, is treated as no screen.
    if (offset < 0 || start + kRecordHeadSize > size) return Fault::kNoScreen;
    std::uint8_t head[kRecordHeadSize];
    if (Fault f = read_exact(fd, start, head, kRecordHeadSize); f != Fault::kNone) return f;
    place.start = start;
    place.head.length = static_cast<std::int16_t>(net::load_le16(head));
    place.head.x = head[2];
    place.head.y = head[3];
    place.head.width = head[4];
    place.head.height = head[5];
    // `place` is already filled when these faults return. A record whose blocks run past the
    // file's end gives kRead.
    if (place.head.length < 0) return Fault::kTooLong;
    if (place.end() > size) return Fault::kRead;
    return Fault::kNone;
}

Fault read_block(int fd, const RecordPlace &place, Block block, std::span<std::uint8_t> out) {
    // Reads at most the stored block length, so a larger buffer keeps its tail as it was.
    const std::size_t count = std::min(out.size(), static_cast<std::size_t>(place.head.length));
    return read_exact(fd, place.block_offset(block), out.data(), count);
}

Fault append_record(int fd, SnapIndex &index, const RecordHead &head, const Blocks &blocks,
                    int &number) {
    if (head.length < 0) return Fault::kTooLong;
    // Takes the lowest empty number, so a deleted number is reused before the index grows.
    auto free_entry = std::find(index.entries.begin(), index.entries.end(), kEmptyEntry);
    if (free_entry == index.entries.end()) {
        const std::size_t first_new = index.entries.size();
        if (Fault f = grow_index(fd, index); f != Fault::kNone) return f;
        // After growth the first empty entry is the first new one, at the old entry count: 512
        // entries give number 512.
        free_entry = index.entries.begin() + static_cast<std::ptrdiff_t>(first_new);
    }
    const int chosen = static_cast<int>(free_entry - index.entries.begin());
    if (Fault f = repoint_to_new_record(fd, index, chosen, head, blocks); f != Fault::kNone)
        return f;
    // `number` is written only on success.
    number = chosen;
    return Fault::kNone;
}

Fault repoint_to_new_record(int fd, SnapIndex &index, int number, const RecordHead &head,
                            const Blocks &blocks) {
    if (number < 0 || number >= static_cast<int>(index.entries.size())) return Fault::kNoScreen;
    if (head.length < 0) return Fault::kTooLong;
    off_t size = 0;
    if (Fault f = file_size(fd, size); f != Fault::kNone) return f;
    // A file cut inside its index was refused when the index was read; one cut since then
    // cannot take a record.
    if (size < index.records_start()) return Fault::kRead;
    // The record goes at the current end. Its entry is the distance from the index's end, which
    // must fit the 32-bit entry.
    const off_t offset = size - index.records_start();
    if (offset > std::numeric_limits<std::int32_t>::max()) return Fault::kWrite;
    const auto bytes = record_bytes(head, blocks);
    if (Fault f = write_exact(fd, size, bytes.data(), bytes.size()); f != Fault::kNone) return f;
    const std::int32_t previous = index.entries[static_cast<std::size_t>(number)];
    index.entries[static_cast<std::size_t>(number)] = static_cast<std::int32_t>(offset);
    // When the index cannot be written, the in-memory entry is put back, and the appended bytes
    // stay at the end unreferenced.
    if (Fault f = write_index(fd, index); f != Fault::kNone) {
        index.entries[static_cast<std::size_t>(number)] = previous;
        return f;
    }
    return Fault::kNone;
}

Fault rewrite_blocks(int fd, const SnapIndex &index, int number, const RecordPlace &place,
                     const RecordHead *head, const Blocks &blocks) {
    // Block offsets come from the stored length, so a head with another length would move the
    // blocks.
    if (head && head->length != place.head.length) return Fault::kTooLong;
    if (Fault f = check_clear_of_others(fd, index, number, place); f != Fault::kNone) return f;
    if (head) {
        // Built with no blocks, and only its first 6 bytes, the head, are written.
        const auto bytes = record_bytes(*head, Blocks{});
        if (Fault f = write_exact(fd, place.start, bytes.data(), kRecordHeadSize);
            f != Fault::kNone)
            return f;
    }
    // Each supplied block is written at the full stored length, cut or padded by block_bytes.
    // Unsupplied blocks keep their bytes.
    const auto length = static_cast<std::size_t>(place.head.length);
    for (int b = 0; b < kBlockCount; ++b) {
        if (!blocks[static_cast<std::size_t>(b)].supplied()) continue;
        const auto bytes = block_bytes(blocks[static_cast<std::size_t>(b)], length);
        if (Fault f = write_exact(fd, place.block_offset(static_cast<Block>(b)), bytes.data(),
                                  bytes.size());
            f != Fault::kNone)
            return f;
    }
    return Fault::kNone;
}

Fault delete_entry(int fd, SnapIndex &index, int number) {
    if (number < 0 || number >= static_cast<int>(index.entries.size())) return Fault::kNoScreen;
    // Only the entry is emptied, and the record's bytes stay in the file.
    index.entries[static_cast<std::size_t>(number)] = kEmptyEntry;
    return write_index(fd, index);
}

}  // namespace tq::snap
