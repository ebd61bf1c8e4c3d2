// Snap files through the C API, without a slave: the layout a new file has, numbering,
// deletion, growth of the index, reading into buffers, rewriting records, and files that are
// damaged or hostile, which must give their error and never touch another record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "master_fixture.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tqmaster.h"

namespace {

// Little-endian bytes of a snap file, built by hand for the damaged-file cases.
struct SnapBytes {
    // The file image built so far. The helpers only append, so fields must be added in the order
    // they sit in the file.
    std::string bytes;

    // Low byte first, so 512 becomes the bytes 0x00 then 0x02, which u16_at below reads back as
    // 512.
    void u16(std::uint16_t v) {
        bytes += static_cast<char>(v & 0xFF);
        bytes += static_cast<char>(v >> 8);
    }
    // Two u16 calls, low half first, give four little-endian bytes. A value of -1 becomes four
    // 0xFF bytes.
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v & 0xFFFF));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    // Magic, version 1, N and the entries (the rest of the N entries empty).
    static SnapBytes header(std::int16_t count, std::vector<std::int32_t> entries = {}) {
        SnapBytes out;
        // The magic is 21 bytes long including its final zero, which the explicit length keeps.
        // The version therefore sits at offset 21 and the index size at offset 23, the offsets the
        // tests read.
        out.bytes.assign("()_1TARQUILLSNAPFILE\0", 21);
        out.u16(1);
        out.u16(static_cast<std::uint16_t>(count));
        // Always writes `count` entries, even when fewer are given. The missing ones become -1,
        // cast to 0xFFFFFFFF, the same bytes a newly created file holds in every empty entry.
        for (int k = 0; k < count; ++k)
            out.u32(static_cast<std::uint32_t>(
                k < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(k)] : -1));
        return out;
    }
    // A record with the four blocks filled with `fill`.
    void record(std::int16_t length, char fill, std::size_t blocks_present = 4) {
        // A record is a 2-byte length and four more fixed bytes, then the blocks. With length 4
        // and all four blocks that is 6 + 16 = 22 bytes. Fewer `blocks_present` leaves the record
        // shorter than its length claims, which the cut-short cases use.
        u16(static_cast<std::uint16_t>(length));
        bytes += std::string("\0\0\x50\x19", 4);
        // A zero or negative length appends no block bytes, so a negative length exists only in
        // the record's first two bytes.
        if (length > 0)
            bytes += std::string(blocks_present * static_cast<std::size_t>(length), fill);
    }
};

class SnapFiles : public tqtest::MasterFixture {
  protected:
    std::string Path(const std::string &name) const { return (dir_ / name).string(); }

    // Writes only the reference text, with no attribute blocks and a shape of 0, 0, 80 by 25.
    // Number -1 asks for a new screen, and the return value is the number used, or -1 on failure.
    short Write(const std::string &file, short number, const char *reference,
                const char *actual = nullptr) {
        return tqWriteWindowToFile(file.c_str(), number, reference, actual, nullptr, nullptr, 0, 0,
                                   80, 25);
    }
    std::string ReadReference(const std::string &file, short number, int size = 4096) {
        // The buffer is filled with 'x' rather than zeros, so a read that leaves the text
        // untouched or unterminated shows up in the returned string.
        std::vector<char> buffer(static_cast<std::size_t>(size), 'x');
        // Only the reference block is requested. Any nonzero return becomes "<failed>", and the
        // tests then read tqGetErrno to see which error occurred.
        if (tqReadWindowFromFile(file.c_str(), number, buffer.data(), nullptr, nullptr, nullptr,
                                 size, nullptr, nullptr, nullptr, nullptr) != 0)
            return "<failed>";
        return buffer.data();
    }

    tqtest::TempDir dir_;
};

// Reads a little-endian 16-bit field the way SnapBytes writes it.
std::uint16_t u16_at(const std::string &bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                      static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}

TEST_F(SnapFiles, NewFileHasTheHeaderAndNoScreen) {
    const std::string file = Path("new.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0) << Errors();
    const std::string bytes = tqtest::read_file(file);
    // The expected size is 2073 bytes: 21 bytes of magic, 2 for the version, 2 for the index size
    // and 512 entries of 4 bytes each, so 21 + 2 + 2 + 2048 = 2073.
    ASSERT_EQ(bytes.size(), 2073u);
    EXPECT_EQ(bytes.substr(0, 21), std::string("()_1TARQUILLSNAPFILE\0", 21));
    EXPECT_EQ(u16_at(bytes, 21), 1);
    EXPECT_EQ(u16_at(bytes, 23), 512);
    EXPECT_EQ(bytes.substr(25), std::string(2048, '\xFF'));
    // Only the owner may read and write a new snap file. Masking with perms::all drops any special
    // bits before comparing.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Both searches start at the edge of the index, -1 before the first entry and 511 at the last,
    // and an empty index yields -1 for both.
    EXPECT_EQ(tqGetNextValidScreenNum(file.c_str(), -1), -1);
    EXPECT_EQ(tqGetPrevValidScreenNum(file.c_str(), 511), -1);
}

TEST_F(SnapFiles, CreateNeverOverwritesAndReportsWhatFailed) {
    struct Case {
        const char *name;
        std::string path;
        std::string existing;  // written first unless empty
        short error;
        const char *message_part;
    };
    const std::string snap = SnapBytes::header(512).bytes;
    const std::vector<Case> cases = {
        {"an existing snap file", Path("old.snp"), snap, 1084, "already exists"},
        {"any other existing file", Path("notes.txt"), "keep me\n", 1084, "already exists"},
        {"a folder that does not exist", Path("missing/x.snp"), "", 1085, "Error opening file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written before the creation attempt, so the check below proves that creation
        // left its bytes exactly as they were.
        if (!c.existing.empty()) tqtest::write_file(c.path, c.existing);
        // Cleared before each case, so the number read afterwards can only come from this call.
        tqSetErrno(0);
        EXPECT_EQ(tqCreateSnapFile(c.path.c_str()), -1);
        EXPECT_EQ(tqGetErrno(), c.error);
        EXPECT_NE(Errors().find(c.message_part), std::string::npos) << Errors();
        if (!c.existing.empty()) {
            EXPECT_EQ(tqtest::read_file(c.path), c.existing);
        }
    }
}

TEST_F(SnapFiles, NumbersCountUpAndADeletedNumberIsReused) {
    const std::string file = Path("numbers.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    EXPECT_EQ(Write(file, -1, "zero"), 0);
    EXPECT_EQ(Write(file, -1, "one"), 1);
    EXPECT_EQ(Write(file, -1, "two"), 2);
    // Deleting screen 1 leaves a hole between 0 and 2, which the next and previous searches step
    // over.
    EXPECT_EQ(tqDeleteScreen(file.c_str(), 1), 0);
    EXPECT_EQ(tqGetNextValidScreenNum(file.c_str(), 0), 2);
    EXPECT_EQ(tqGetPrevValidScreenNum(file.c_str(), 2), 0);
    tqSetErrno(0);
    EXPECT_EQ(ReadReference(file, 1), "<failed>");
    EXPECT_EQ(tqGetErrno(), 1055);
    // A new screen takes the lowest empty entry, here the deleted 1, rather than 3 after the last
    // used one.
    EXPECT_EQ(Write(file, -1, "new one"), 1);
    EXPECT_EQ(ReadReference(file, 0), "zero");
    EXPECT_EQ(ReadReference(file, 1), "new one");
    EXPECT_EQ(ReadReference(file, 2), "two");
    EXPECT_EQ(tqGetNextValidScreenNum(file.c_str(), -1), 0);
    EXPECT_EQ(tqGetNextValidScreenNum(file.c_str(), 2), -1);
    // 512 lies past the last entry of a new index, and the search simply gives -1 there.
    EXPECT_EQ(tqGetNextValidScreenNum(file.c_str(), 512), -1);
    EXPECT_EQ(tqGetPrevValidScreenNum(file.c_str(), 0), -1);
}

TEST_F(SnapFiles, RecordKeepsItsFourBlocksAndShape) {
    const std::string file = Path("blocks.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    // Five attribute bytes for a five-by-one window, one per character of "ABCDE".
    const unsigned char reference_attributes[] = {1, 2, 3, 4, 5};
    ASSERT_EQ(tqWriteWindowToFile(file.c_str(), -1, "ABCDE", "abc", reference_attributes, nullptr,
                                  3, 4, 5, 1),
              0);
    char texts[2][16], attributes[2][16];
    unsigned char x = 0, y = 0, width = 0, height = 0;
    // Filled with 0x55, so the zeros expected below can only have been written by the read.
    std::memset(attributes, 0x55, sizeof attributes);
    // A size of 6 is one more than the longest block of 5, giving room for the text and its end
    // zero.
    ASSERT_EQ(tqReadWindowFromFile(file.c_str(), 0, texts[0], texts[1],
                                   reinterpret_cast<unsigned char *>(attributes[0]),
                                   reinterpret_cast<unsigned char *>(attributes[1]), 6, &x, &y,
                                   &width, &height),
              0)
        << Errors();
    EXPECT_STREQ(texts[0], "ABCDE");
    // The actual text "abc" is stored in a block as long as the reference, so its remaining bytes
    // come back as zeros.
    EXPECT_EQ(std::string(texts[1], 6), std::string("abc\0\0\0", 6));  // padded with zeros
    EXPECT_EQ(std::string(attributes[0], 6), std::string("\1\2\3\4\5\0", 6));
    EXPECT_EQ(std::string(attributes[1], 6), std::string(6, '\0'));  // not supplied: zeros
    EXPECT_EQ((std::vector<int>{x, y, width, height}), (std::vector<int>{3, 4, 5, 1}));

    // In place: the blocks not supplied stay.
    ASSERT_EQ(tqWriteWindowToFile(file.c_str(), 0, nullptr, "vwxyz", nullptr, nullptr, 0, 0, 5, 1),
              0);
    ASSERT_EQ(tqReadWindowFromFile(file.c_str(), 0, texts[0], texts[1],
                                   reinterpret_cast<unsigned char *>(attributes[0]), nullptr, 16,
                                   &x, nullptr, nullptr, nullptr),
              0);
    EXPECT_STREQ(texts[0], "ABCDE");
    EXPECT_STREQ(texts[1], "vwxyz");
    EXPECT_EQ(std::string(attributes[0], 5), "\1\2\3\4\5");
    EXPECT_EQ(x, 0);
}

TEST_F(SnapFiles, EmptyRecordsAreWrittenRewrittenAndRead) {
    const std::string file = Path("empty.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    ASSERT_EQ(Write(file, -1, ""), 0);
    ASSERT_EQ(Write(file, -1, "after"), 1);
    // Screen 0 is rewritten with empty texts and stays at length 0 in its place.
    EXPECT_EQ(Write(file, 0, "", ""), 0) << Errors();
    EXPECT_EQ(ReadReference(file, 0, 1), "");
    EXPECT_EQ(ReadReference(file, 1), "after");
    // A length-0 record is 6 bytes, and "after" is 6 + 4 × 5 = 26 bytes. The total 2073 + 6 + 26 =
    // 2105 proves the rewrite of screen 0 appended nothing.
    EXPECT_EQ(tqtest::read_file(file).size(), 2073u + 6 + 6 + 4 * 5);
}

TEST_F(SnapFiles, ReadBufferMustBeLongerThanTheRecord) {
    const std::string file = Path("buffer.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    ASSERT_EQ(Write(file, -1, "0123456789"), 0);
    tqSetErrno(0);
    // Ten characters need eleven bytes with the end zero. A buffer of exactly 10 fails with 1056,
    // and 11 succeeds.
    EXPECT_EQ(ReadReference(file, 0, 10), "<failed>");
    EXPECT_EQ(tqGetErrno(), 1056);
    EXPECT_NE(Errors().find("too long for the buffer"), std::string::npos) << Errors();
    EXPECT_EQ(ReadReference(file, 0, 11), "0123456789");
}

TEST_F(SnapFiles, IndexGrowsBy512AndEarlierScreensStay) {
    const std::string file = Path("grow.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    auto text_of = [](int k) { return "screen " + std::to_string(k); };
    // Fills all 512 entries of a new index, and each write must return the next number.
    for (int k = 0; k < 512; ++k) ASSERT_EQ(Write(file, -1, text_of(k).c_str()), k);
    EXPECT_EQ(u16_at(tqtest::read_file(file), 23), 512);
    // The 513th screen finds no empty entry, so the index has to grow to 1024 before the screen
    // gets number 512.
    ASSERT_EQ(Write(file, -1, text_of(512).c_str()), 512) << Errors();
    const std::string bytes = tqtest::read_file(file);
    EXPECT_EQ(u16_at(bytes, 23), 1024);
    // Entries 513..1023 are empty.
    EXPECT_EQ(bytes.substr(25 + 4 * 513, 4 * 511), std::string(4 * 511, '\xFF'));
    for (int k = 0; k <= 512; ++k)
        ASSERT_EQ(ReadReference(file, static_cast<short>(k)), text_of(k));
    EXPECT_EQ(tqGetNextValidScreenNum(file.c_str(), 511), 512);
    EXPECT_EQ(tqGetNextValidScreenNum(file.c_str(), 512), -1);
    // Numbering continues into the grown entries, so the next screen is 513.
    EXPECT_EQ(Write(file, -1, "next"), 513);
}

TEST_F(SnapFiles, RewriteWithAnotherLengthLeavesTheNextRecordAlone) {
    const std::string file = Path("rewrite.snp");
    ASSERT_EQ(tqCreateSnapFile(file.c_str()), 0);
    ASSERT_EQ(Write(file, -1, "short", "seen"), 0);
    ASSERT_EQ(Write(file, -1, "the next record"), 1);
    // The new reference is longer than record 0's blocks, so the record cannot be rewritten where
    // it was. Record 1, written right after it, must still read back unchanged.
    ASSERT_EQ(Write(file, 0, "a reference much longer than before"), 0) << Errors();
    EXPECT_EQ(ReadReference(file, 0), "a reference much longer than before");
    EXPECT_EQ(ReadReference(file, 1), "the next record");
    char actual[64];
    ASSERT_EQ(tqReadWindowFromFile(file.c_str(), 0, nullptr, actual, nullptr, nullptr, 64, nullptr,
                                   nullptr, nullptr, nullptr),
              0);
    EXPECT_STREQ(actual, "seen");  // kept, though the record moved
}

TEST_F(SnapFiles, FilesWithTheSameNameButCaseAreTwoFiles) {
    const std::string lower = Path("case.snp"), upper = Path("CASE.snp");
    ASSERT_EQ(tqCreateSnapFile(lower.c_str()), 0);
    ASSERT_EQ(tqCreateSnapFile(upper.c_str()), 0);
    EXPECT_EQ(Write(lower, -1, "lower"), 0);
    EXPECT_EQ(Write(upper, -1, "upper"), 0);
    EXPECT_EQ(ReadReference(lower, 0), "lower");
    EXPECT_EQ(ReadReference(upper, 0), "upper");
}

// Damaged files: each operation gives its error, nothing crashes, and no record but the one
// named is ever written.
TEST_F(SnapFiles, DamagedFilesGiveTheirError) {
    // Selects the call each case makes. kWriteEmptyAt writes a zero-length record, while kWriteAt
    // writes "abcd".
    enum class Op { kRead, kWriteNew, kWriteAt, kWriteEmptyAt, kDelete, kNext };
    struct Case {
        const char *name;
        std::string bytes;
        Op op;
        short number;
        short result;
        short error;  // 0: the error number stays as it was
    };
    // Builds a header with the given first entries, followed by one record at the start of the
    // record area, which entry 0 names.
    auto with_record = [](std::int16_t count, std::vector<std::int32_t> entries,
                          std::int16_t length, std::size_t blocks = 4, char fill = 'r') {
        SnapBytes b = SnapBytes::header(count, std::move(entries));
        b.record(length, fill, blocks);
        return b.bytes;
    };
    std::string wrong_magic = SnapBytes::header(512).bytes;
    // Changing a single byte of the magic is enough for the file to be refused.
    wrong_magic[3] = 'X';
    // The replaced size fields read as little-endian 16-bit numbers: FB FF is -5, and 01 7E is
    // 32257, one above 32256. The cut header ends after 1000 bytes, inside the 512-entry index. A
    // record of length 400 with one block holds 400 bytes where 1600 are claimed. Two entries of 0
    // share one record.
    const std::vector<Case> cases = {
        {"wrong magic", wrong_magic, Op::kRead, 0, -1, 1054},
        {"wrong magic, searched", wrong_magic, Op::kNext, -1, -1, 0},
        {"shorter than the magic", "()_1TARQ", Op::kRead, 0, -1, 1054},
        {"index size 0", SnapBytes::header(0).bytes, Op::kRead, 0, -1, 1054},
        {"index size negative", SnapBytes::header(512).bytes.replace(23, 2, "\xFB\xFF"), Op::kRead,
         0, -1, 1054},
        {"index size above 32256", SnapBytes::header(512).bytes.replace(23, 2, "\x01\x7E"),
         Op::kWriteNew, 0, -1, 1054},
        {"index cut short", SnapBytes::header(512).bytes.substr(0, 1000), Op::kRead, 0, -1, 1057},
        {"index cut short, new screen", SnapBytes::header(512).bytes.substr(0, 1000), Op::kWriteNew,
         0, -1, 1057},
        {"entry beyond the end of the file", with_record(512, {5000}, 4), Op::kRead, 0, -1, 1055},
        {"negative entry", with_record(512, {-7}, 4), Op::kRead, 0, -1, 1055},
        {"negative block length", with_record(512, {0}, -4), Op::kRead, 0, -1, 1056},
        {"blocks beyond the end of the file", with_record(512, {0}, 400, 1), Op::kRead, 0, -1,
         1057},
        {"blocks beyond the end, written in place", with_record(512, {0}, 400, 1), Op::kWriteAt, 0,
         -1, 1057},
        {"number beyond the index", with_record(512, {0}, 4), Op::kWriteAt, 600, -1, 1055},
        {"negative number", with_record(512, {0}, 4), Op::kWriteAt, -2, -1, 1055},
        {"empty entry written in place", with_record(512, {0}, 4), Op::kWriteAt, 7, -1, 1055},
        {"delete beyond the index", with_record(512, {0}, 4), Op::kDelete, 512, -1, 1055},
        {"delete a negative number", with_record(512, {0}, 4), Op::kDelete, -1, -1, 1055},
        // Entry 1 points inside record 0's blocks, where the zero bytes read as a length of 0.
        {"record reaching into the next one", with_record(512, {0, 10}, 4, 4, '\0'), Op::kWriteAt,
         0, -1, 1054},
        {"record reached into by the one before", with_record(512, {0, 10}, 4, 4, '\0'),
         Op::kWriteEmptyAt, 1, -1, 1054},
        {"two entries on one record", with_record(512, {0, 0}, 4), Op::kWriteAt, 1, -1, 1054},
    };
    // Each case gets its own file, so damage from an earlier case cannot affect a later one.
    int k = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Path("damaged" + std::to_string(k++) + ".snp");
        tqtest::write_file(file, c.bytes);
        tqSetErrno(0);
        short result = 0;
        switch (c.op) {
            case Op::kRead:
                // ReadReference signals failure only as "<failed>", which is mapped back to -1
                // here.
                result = static_cast<short>(ReadReference(file, c.number) == "<failed>" ? -1 : 0);
                break;
            case Op::kWriteNew:
                result = Write(file, -1, "abcd");
                break;
            case Op::kWriteAt:
                result = Write(file, c.number, "abcd");
                break;
            case Op::kWriteEmptyAt:
                result = Write(file, c.number, "");
                break;
            case Op::kDelete:
                result = tqDeleteScreen(file.c_str(), c.number);
                break;
            case Op::kNext:
                result = tqGetNextValidScreenNum(file.c_str(), c.number);
                break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(tqGetErrno(), c.error) << Errors();
        // Every failing call must leave the file byte for byte as the case wrote it.
        if (c.result == -1) {
            EXPECT_EQ(tqtest::read_file(file), c.bytes);
        }
    }
    // Errors() holds the messages of all cases, so this checks that at least one refusal said the
    // file is not a snap file.
    EXPECT_NE(Errors().find("is not a snap file"), std::string::npos);
}

TEST_F(SnapFiles, FullIndexRefusesANewScreenAndLeavesTheFile) {
    // Every one of the 32256 entries in use (all on one record, as a damaged file may have).
    SnapBytes b = SnapBytes::header(32256, std::vector<std::int32_t>(32256, 0));
    b.record(4, 'r');
    const std::string file = Path("full.snp");
    tqtest::write_file(file, b.bytes);
    tqSetErrno(0);
    EXPECT_EQ(Write(file, -1, "abcd"), -1);
    EXPECT_EQ(tqGetErrno(), 1088);
    EXPECT_NE(Errors().find("is full"), std::string::npos) << Errors();
    // A full index causes neither growth nor an appended record.
    EXPECT_EQ(tqtest::read_file(file), b.bytes);
    EXPECT_EQ(ReadReference(file, 32255), "rrrr");
}

// The last growth reaches exactly 32256 entries; the screens after it fill those, and the
// one after the last of them is refused with the file left as it was.
TEST_F(SnapFiles, IndexGrowsToItsLargestSizeAndThenRefuses) {
    // 31744 is 62 × 512, one growth below the largest size. Every entry is in use, so the next
    // screen must grow the index.
    SnapBytes b = SnapBytes::header(31744, std::vector<std::int32_t>(31744, 0));
    b.record(4, 'r');
    const std::string file = Path("nearly_full.snp");
    tqtest::write_file(file, b.bytes);
    // The first free number after growth is 31744, directly after the old last entry.
    ASSERT_EQ(Write(file, -1, "grown"), 31744) << Errors();
    EXPECT_EQ(u16_at(tqtest::read_file(file), 23), 32256);
    EXPECT_EQ(ReadReference(file, 0), "rrrr");
    EXPECT_EQ(ReadReference(file, 31744), "grown");
    ASSERT_EQ(Write(file, -1, "after"), 31745) << Errors();
    EXPECT_EQ(ReadReference(file, 31745), "after");
    // Numbers 31746 to 32255 fill the rest of the grown index, leaving no empty entry.
    for (int k = 31746; k < 32256; ++k) ASSERT_EQ(Write(file, -1, "fill"), k) << Errors();
    const std::string full = tqtest::read_file(file);
    EXPECT_EQ(u16_at(full, 23), 32256);
    tqSetErrno(0);
    EXPECT_EQ(Write(file, -1, "one too many"), -1);
    EXPECT_EQ(tqGetErrno(), 1088);
    EXPECT_EQ(tqtest::read_file(file), full);
    EXPECT_EQ(ReadReference(file, 32255), "fill");
}

TEST_F(SnapFiles, FileHelpersTransferExactlyOrReport) {
    const std::string file = Path("helpers.bin");
    tqtest::write_file(file, "0123456789");
    int fd = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    char buffer[16] = {};
    // Seeks to offset 4 from the start, so the 3 bytes read are "456".
    EXPECT_EQ(MySeek(fd, 4, 0, "helpers.bin"), 0);
    EXPECT_EQ(MyRead(fd, buffer, 3, "helpers.bin"), 0);
    EXPECT_STREQ(buffer, "456");
    // Two back from the end of the 10 bytes is offset 8, where "XY" replaces "89", as the final
    // content check shows.
    EXPECT_EQ(MySeek(fd, -2, 2, "helpers.bin"), 0);
    EXPECT_EQ(MyWrite(fd, "XY", 2, "helpers.bin"), 0);
    tqSetErrno(0);
    // After writing "XY" the position is at the end, so a 1-byte read gets nothing and fails with
    // 1057.
    EXPECT_EQ(MyRead(fd, buffer, 1, "helpers.bin"), -1);  // at the end
    EXPECT_EQ(tqGetErrno(), 1057);
    // 100 back from position 10 would be negative, so the seek is refused with 1058.
    EXPECT_EQ(MySeek(fd, -100, 1, "helpers.bin"), -1);
    EXPECT_EQ(tqGetErrno(), 1058);
    EXPECT_EQ(MySeek(fd, 0, 7, "helpers.bin"), -1);
    ::close(fd);
    // The descriptor is already closed, so the write fails with 1059 and the file keeps its
    // content.
    EXPECT_EQ(MyWrite(fd, "Z", 1, "helpers.bin"), -1);  // closed
    EXPECT_EQ(tqGetErrno(), 1059);
    EXPECT_EQ(tqtest::read_file(file), "01234567XY");
}

}  // namespace
