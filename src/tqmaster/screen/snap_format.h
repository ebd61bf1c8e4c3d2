// The snap file's layout on disk: header, index and records, read and written through one
// descriptor. Everything that comes from the file is checked before it is used: the index
// size, every record's place and length, and that a record written in place never reaches
// into another one. Nothing here reports; callers turn a Fault into their own message.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tq::snap {

inline constexpr std::size_t kMagicSize = 21;  // the text and its NUL
inline constexpr char kMagic[kMagicSize] = "()_1TARQUILLSNAPFILE";
inline constexpr std::uint16_t kFormatVersion = 1;
inline constexpr int kIndexStep = 512;
inline constexpr int kMaxEntries = 32256;  // the largest multiple of 512 a signed 16-bit holds
inline constexpr off_t kCountOffset = 23;
inline constexpr off_t kIndexOffset = 25;
inline constexpr off_t kRecordHeadSize = 6;
inline constexpr std::int32_t kEmptyEntry = -1;
inline constexpr int kMaxBlockLength = 32767;

enum class Fault {
    kNone,
    kNotSnapFile,  // wrong magic, an index size outside 1..32256, records that overlap
    kNoScreen,     // number outside the index, an empty entry, a record outside the file
    kTooLong,      // a block length below 0, or one the format or the buffer cannot hold
    kRead,         // fewer bytes than the layout promises
    kSeek,
    kWrite,
    kFull,  // every one of the 32256 numbers is in use
};

// The four blocks of a record, in their order in the file.
enum Block : int { kReferenceText, kActualText, kReferenceAttributes, kActualAttributes };
inline constexpr int kBlockCount = 4;

struct RecordHead {
    std::int16_t length = 0;  // of each block
    std::uint8_t x = 0, y = 0, width = 0, height = 0;
};

// Bytes offered for one block: `size` of them are written, cut at the block length and
// padded with zero bytes. A null `bytes` means the block is not supplied.
struct BlockData {
    const std::uint8_t *bytes = nullptr;
    std::size_t size = 0;
    bool supplied() const { return bytes != nullptr; }
};
using Blocks = std::array<BlockData, kBlockCount>;

// The index as read from the file: entry k is record k's offset from the index's end.
struct SnapIndex {
    std::vector<std::int32_t> entries;
    off_t records_start() const { return kIndexOffset + 4 * static_cast<off_t>(entries.size()); }
    bool used(int number) const {
        return number >= 0 && number < static_cast<int>(entries.size()) &&
               entries[static_cast<std::size_t>(number)] != kEmptyEntry;
    }
    // The smallest used number above `number` (-1 gives the first), or -1.
    int next_used(int number) const;
    // The largest used number below `number`, or -1.
    int previous_used(int number) const;
};

// A record found through the index: where it starts and its head.
struct RecordPlace {
    off_t start = 0;
    RecordHead head{};
    off_t block_offset(Block block) const {
        return start + kRecordHeadSize + static_cast<off_t>(block) * head.length;
    }
    off_t end() const { return start + kRecordHeadSize + kBlockCount * off_t{head.length}; }
};

// Writes the header of a new file: magic, version 1, 512 empty entries (2073 bytes).
Fault write_new_layout(int fd);

// Reads and checks the magic, then the index size and the whole index.
Fault read_magic(int fd);
Fault read_index(int fd, SnapIndex &index);

// Finds record `number`: a used entry whose whole record lies inside the file, with a block
// length of 0 or more.
Fault locate(int fd, const SnapIndex &index, int number, RecordPlace &place);

// Reads one block into `out` (at most out.size() bytes, the rest of `out` untouched).
Fault read_block(int fd, const RecordPlace &place, Block block, std::span<std::uint8_t> out);

// Appends a record with every block (zero bytes for those not supplied) and points the
// first empty entry at it, growing the index by 512 entries when none is empty. `number`
// receives the screen number.
Fault append_record(int fd, SnapIndex &index, const RecordHead &head, const Blocks &blocks,
                    int &number);

// Writes the supplied blocks of a located record in place, each cut to the stored length;
// the head is written too when `head` is given (its length must equal the stored one).
// Refused when the record reaches into another one.
Fault rewrite_blocks(int fd, const SnapIndex &index, int number, const RecordPlace &place,
                     const RecordHead *head, const Blocks &blocks);

// Points `number` at a new record appended at the end (the old bytes stay unused).
Fault repoint_to_new_record(int fd, SnapIndex &index, int number, const RecordHead &head,
                            const Blocks &blocks);

// Marks the entry empty and writes the index back.
Fault delete_entry(int fd, SnapIndex &index, int number);

}  // namespace tq::snap
