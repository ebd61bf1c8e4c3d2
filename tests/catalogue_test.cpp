// The catalogue reader on real files: the three header forms, damaged files, slots, the
// utility catalogue, and the shipped catalogues against the arguments the library passes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "support/catalogue_builder.h"
#include "support/child_process.h"
#include "support/file_text.h"
#include "support/temp_dir.h"
#include "tqmaster.h"
#include "tqmaster/core/catalogue.h"
#include "tqmaster/core/catalogue_format.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/message_signatures.h"

namespace cat = tq::catalogue;

namespace {

// Each test gets a fresh temporary folder as its current directory and load directory. The
// environment is stripped of places that could supply a catalogue.
class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test runs in its own process (ctest), from its own folder.
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        // LANGUAGE would choose which NLS folders are searched (see SearchOrder). PATH is pointed
        // at a missing folder so no real directory on it supplies a catalogue.
        unsetenv("LANGUAGE");
        setenv("PATH", "/nonexistent", 1);
        // The load directory is the folder holding this path, so it is dir itself; SearchOrder
        // shows the same with load/prog and load/S.MSG.
        MyLoadDirectory((dir.path() / "prog").c_str());
        cat::set_keep_in_memory(true);
    }
    // Returns the slot the catalogue went to, or a negative failure code with the failure's text
    // left in explanation.
    int open(int slot, const std::string &name) { return cat::open_catalogue(slot, name, explanation); }

    tqtest::TempDir dir;
    std::string explanation;
};

TEST_F(CatalogueTest, ThreeHeaderFormsReadTheSameTexts) {
    // close_all frees slot 1 before each form, so every open lands in slot 1. A number absent from
    // the source reads as the empty text.
    for (std::string form : {"master", "bastor", "zelvar"}) {
        SCOPED_TRACE(form);
        tqtest::build_catalogue("1 \"one\"\n5 \"five %d\"\n", dir / ("T.MSG"), form);
        cat::close_all();
        ASSERT_EQ(open(cat::kAnySlot, "T.MSG"), 1);
        EXPECT_STREQ(cat::slot_text(1, 1), "one");
        EXPECT_STREQ(cat::slot_text(1, 5), "five %d");
        EXPECT_STREQ(cat::slot_text(1, 3), "");
    }
}

// Offsets, table entries and texts that point outside the image read as the empty text.
TEST(CatalogueImage, DamagedImagesGiveTheEmptyText) {
    auto image_of = [](const std::string &bytes) {
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    // Two CRLF-ended lines and the 0x1A mark; in the Master form the offset table starts right
    // after the mark. Offsets count from the table: entry 0 is 8, the size of the two-entry table,
    // so it points at "ok". Entry 1 is 0xFFFF.
    std::string header = "Master x\r\ny\r\n\x1A";
    std::string table_and_text = std::string("\x08\0\0\0", 4) + std::string("\xFF\xFF\0\0", 4) +
                                 "ok" + std::string(1, '\0') + "no-nul";
    auto image = image_of(header + table_and_text);
    auto found = cat::read_header(image);
    ASSERT_EQ(found.kind, cat::HeaderKind::Valid);
    EXPECT_EQ(cat::lookup_text(image, found.table_offset, 0), "ok");
    EXPECT_EQ(cat::lookup_text(image, found.table_offset, 1), "");        // offset past the end
    EXPECT_EQ(cat::lookup_text(image, found.table_offset, 5), "");        // beyond the table
    EXPECT_EQ(cat::lookup_text(image, found.table_offset, 0xFFFFFFFF), "");
    auto truncated = image_of(header + "\x08\0");                          // half an entry
    EXPECT_EQ(cat::lookup_text(truncated, found.table_offset, 0), "");
    auto no_nul = image_of(header + std::string("\x04\0\0\0", 4) + "abc");  // text runs off
    EXPECT_EQ(cat::lookup_text(no_nul, found.table_offset, 0), "");
    EXPECT_EQ(cat::lookup_text(image_of("Zelvar"), 118, 0), "");           // table past the end

    // A known first word whose header lacks the 0x1A mark, or has another byte in its place, is
    // Invalid. An unknown first word or an empty image is Unknown.
    EXPECT_EQ(cat::read_header(image_of("Master\r\nno mark")).kind, cat::HeaderKind::Invalid);
    EXPECT_EQ(cat::read_header(image_of("Bastor a\r\nb\r\nX")).kind, cat::HeaderKind::Invalid);
    EXPECT_EQ(cat::read_header(image_of("Nothing")).kind, cat::HeaderKind::Unknown);
    EXPECT_EQ(cat::read_header(image_of("")).kind, cat::HeaderKind::Unknown);
}

// Each form's offset table where the format puts it: "Master" directly after the 0x1A mark,
// "Bastor" 7 bytes after it. Built byte by byte, with filler that reads as a wrong offset.
TEST(CatalogueImage, OffsetTableStartsWhereEachFormPutsIt) {
    struct Form {
        std::string name;
        std::size_t table_after_mark;
    };
    for (const Form &form : {Form{"Master", 1}, Form{"Bastor", 7}}) {
        SCOPED_TRACE(form.name);
        std::string image = form.name + " catalogue\r\nsecond line\r\n\x1A";
        // Master gets no filler and Bastor gets 6 bytes of 0xEE. Entries 8 and 12 then point past
        // the 8-byte table to "one" and "two".
        image.append(form.table_after_mark - 1, '\xEE');
        image += std::string("\x08\0\0\0", 4) + std::string("\x0C\0\0\0", 4);
        image += std::string("one\0two\0", 8);
        std::vector<std::uint8_t> bytes(image.begin(), image.end());
        auto found = cat::read_header(bytes);
        ASSERT_EQ(found.kind, cat::HeaderKind::Valid);
        EXPECT_EQ(found.table_offset, image.find('\x1A') + form.table_after_mark);
        EXPECT_EQ(cat::lookup_text(bytes, found.table_offset, 0), "one");
        EXPECT_EQ(cat::lookup_text(bytes, found.table_offset, 1), "two");
    }
}

// An image that ends inside an offset entry has no text for it, however few bytes are missing.
// The image is a prefix of a buffer that holds the whole entry, so a read of the missing bytes
// would find the offset 0 and the text "ab" at the table's start.
TEST(CatalogueImage, AnEntryCutShortGivesTheEmptyText) {
    std::string header = "Master x\r\ny\r\n\x1A";
    // Entry 0 holds the bytes "ab\0\0" and entry 1 holds 0. Looking up entry 1 reads offset 0, the
    // table's own start, which reads as the text "ab".
    std::string whole = header + std::string("ab\0\0", 4) + std::string("\0\0\0\0", 4);
    std::vector<std::uint8_t> buffer(whole.begin(), whole.end());
    std::size_t table = header.size();
    for (std::size_t kept : {0, 1, 2, 3}) {
        SCOPED_TRACE(kept);
        // Keeps table + 4 + kept bytes, that is 0 to 3 of entry 1's four bytes.
        auto cut = std::span<const std::uint8_t>(buffer).first(table + 4 + kept);
        EXPECT_EQ(cat::lookup_text(cut, table, 1), "");
    }
    EXPECT_EQ(cat::lookup_text(buffer, table, 1), "ab");
}

TEST_F(CatalogueTest, CompilerPutsEachFormsTableWhereTheFormatSays) {
    struct Form {
        std::string name;
        std::size_t table_after_mark;
    };
    for (const Form &form : {Form{"master", 1}, Form{"bastor", 7}}) {
        SCOPED_TRACE(form.name);
        // Compiles a one-entry source in each form, then reads entry 1 by hand at the position the
        // format gives.
        tqtest::build_catalogue("1 \"one\"\n", dir / "F.MSG", form.name);
        std::string image = tqtest::read_file(dir / "F.MSG");
        std::size_t table = image.find('\x1A') + form.table_after_mark;
        ASSERT_LE(table + 8, image.size());
        std::uint32_t entry = 0;
        // Assembles entry 1 little-endian from bytes table+4..table+7, highest byte first; bytes
        // 0C 00 00 00 give 12.
        for (int i = 3; i >= 0; --i) entry = entry << 8 | static_cast<std::uint8_t>(image[table + 4 + i]);
        // The offset is checked to lie inside the file before c_str() is read at it.
        ASSERT_LT(table + entry, image.size());
        EXPECT_STREQ(image.c_str() + table + entry, "one");
    }
}

// The catalogue compiler refuses a bad source with its line, exit status 1 and no output.
TEST_F(CatalogueTest, CompilerRefusesBadSourcesNamingTheLine) {
    struct Case {
        const char *what;
        std::string source;
        int line;
    };
    // Each case gives the line the error must name. The last source is 15 bytes with a NUL inside
    // the second text, so its length is passed explicitly.
    const Case cases[] = {
        {"no number", "1 \"a\"\n\"b\"\n", 2},
        {"number above 32767", "32768 \"a\"\n", 1},
        {"number beyond any integer", "1 \"a\"\n99999999999999999999999 \"b\"\n", 2},
        {"no text", "1\n", 1},
        {"given twice", "1 \"a\"\n1 \"b\"\n", 2},
        {"unterminated text", "1 \"a\n", 1},
        {"text after the quote", "1 \"a\" b\n", 1},
        {"unknown escape", "1 \"\\q\"\n", 1},
        {"short hex escape", "1 \"\\x4\"\n", 1},
        {"NUL", "1 \"\\x00\"\n", 1},
        {"NUL as it is", std::string("1 \"ok\"\n2 \"a\0b\"\n", 15), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tqtest::write_file(dir / "BAD.txt", c.source);
        // The compiler runs as a separate process. Its stderr must contain "BAD.txt:<line>:" and
        // no output file may be left behind.
        auto run = tqtest::run_child({TQ_TEST_BIN_DIR "/tqmsgc", dir / "BAD.txt", dir / "BAD.MSG"});
        EXPECT_EQ(run.exit_status, 1);
        EXPECT_NE(run.err.find("BAD.txt:" + std::to_string(c.line) + ":"), std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir / "BAD.MSG"));
    }
}

TEST_F(CatalogueTest, InvalidFileEndsTheProcess) {
    tqtest::write_file(dir / "BAD.MSG", "Master only one line\r\n");
    // A known first word with an incomplete header ends the process with status 1, unlike an
    // unknown type, which returns -4. EXPECT_EXIT runs the open in a child process.
    EXPECT_EXIT(open(cat::kAnySlot, "BAD.MSG"), ::testing::ExitedWithCode(1), "");
}

TEST_F(CatalogueTest, FailuresAndTheirTexts) {
    tqtest::write_file(dir / "ODD.MSG", "Something else");
    // -4 is an unrecognised header and -1 is a file found nowhere; each failure replaces
    // explanation.
    EXPECT_EQ(open(cat::kAnySlot, "ODD.MSG"), -4);
    EXPECT_EQ(explanation, "Unknown Message file type\nODD.MSG.\n");
    EXPECT_EQ(open(cat::kAnySlot, "NONE.MSG"), -1);
    EXPECT_EQ(explanation,
              "The message file NONE.MSG could not be found.\n"
              "The directories specified by the SEARCH drives were searched");
}

TEST_F(CatalogueTest, SlotsFillFromOneUpAndRefuseWhenFull) {
    tqtest::build_catalogue("1 \"x\"\n", dir / "A.MSG");
    // The master slot is 3. A second open into it is refused with -6 while it is taken.
    EXPECT_EQ(open(cat::kMasterSlot, "A.MSG"), 3);
    EXPECT_EQ(open(cat::kMasterSlot, "A.MSG"), -6);
    EXPECT_EQ(explanation, "The message file A.MSG\ncannot be stored in the requested slot.");
    // kAnySlot hands out 1, 2 and then 4, skipping the master's 3 and not using slot 0. With five
    // slots in use the next open gets -5.
    EXPECT_EQ(open(cat::kAnySlot, "A.MSG"), 1);
    EXPECT_EQ(open(cat::kAnySlot, "A.MSG"), 2);
    EXPECT_EQ(open(cat::kAnySlot, "A.MSG"), 4);
    EXPECT_EQ(open(cat::kAnySlot, "A.MSG"), -5);
    EXPECT_EQ(explanation, "The number of open message files is already at the maximum of 5.\n");
    // A closed slot is handed out again by the next kAnySlot open.
    cat::close_slot(2);
    EXPECT_EQ(open(cat::kAnySlot, "A.MSG"), 2);
}

TEST_F(CatalogueTest, NoLoadDirectoryYet) {
    // Without a load directory the open fails with -7.
    tq::master().startup.load_directory_set = false;
    EXPECT_EQ(open(cat::kAnySlot, "A.MSG"), -7);
}

TEST_F(CatalogueTest, UtilityNumbersReadSlotZeroOnlyWhileItIsLoaded) {
    tqtest::build_catalogue("9 \"Nein\"\n", dir / "U.MSG");
    tqtest::build_catalogue("9 \"master nine\"\n", dir / "M.MSG");
    ASSERT_EQ(open(cat::kUtilitySlot, "U.MSG"), 0);
    ASSERT_EQ(open(cat::kMasterSlot, "M.MSG"), 3);
    // The 0x8000 bit selects utility slot 0, so number 9 reads two different catalogues. Once slot
    // 0 is closed, the utility number gives the empty text rather than the master's.
    EXPECT_STREQ(cat::message_text(0x8000 | 9), "Nein");
    EXPECT_STREQ(cat::message_text(9), "master nine");
    cat::close_slot(cat::kUtilitySlot);
    EXPECT_STREQ(cat::message_text(0x8000 | 9), "");
}

TEST_F(CatalogueTest, SearchOrder) {
    // Load directory, PATH, the first NLS folder (sorted) and the current directory, each
    // tried only when the earlier places lack the file.
    std::filesystem::create_directories(dir / "load" / "NLS" / "b");
    std::filesystem::create_directories(dir / "load" / "NLS" / "a");
    std::filesystem::create_directories(dir / "onpath");
    MyLoadDirectory((dir.path() / "load" / "prog").c_str());
    tqtest::build_catalogue("1 \"nls-a\"\n", dir / "load" / "NLS" / "a" / "S.MSG");
    tqtest::build_catalogue("1 \"nls-b\"\n", dir / "load" / "NLS" / "b" / "S.MSG");
    auto text_found = [&] {
        cat::close_all();
        int slot = open(cat::kAnySlot, "S.MSG");
        return slot < 0 ? std::string("none") : std::string(cat::slot_text(slot, 1));
    };
    // Only NLS/a and NLS/b hold the file, and a, the first in sorted order, is used.
    EXPECT_EQ(text_found(), "nls-a");
    tqtest::build_catalogue("1 \"load\"\n", dir / "load" / "S.MSG");
    // A copy in the load directory is taken over the NLS one.
    EXPECT_EQ(text_found(), "load");
    tqtest::build_catalogue("1 \"path\"\n", dir / "onpath" / "S.MSG");
    // The missing first PATH entry is skipped, and the copy in the second is taken over the load
    // directory's.
    setenv("PATH", ("/nonexistent:" + (dir.path() / "onpath").string()).c_str(), 1);
    EXPECT_EQ(text_found(), "path");
    tqtest::build_catalogue("1 \"lang-b\"\n", dir / "load" / "NLS" / "b" / "S.MSG");
    // LANGUAGE lists folders in preference order. zz does not exist, so b is used ahead of a and
    // ahead of the PATH copy.
    setenv("LANGUAGE", "zz,b,a", 1);
    EXPECT_EQ(text_found(), "lang-b");
    tqtest::build_catalogue("1 \"cwd\"\n", dir / "S.MSG");
    // The current directory's copy is taken over all the others.
    EXPECT_EQ(text_found(), "cwd");

    // LANGUAGE now names only a missing folder and the current directory's copy is gone. The PATH
    // copy is found, yet explanation holds the text of the LANGUAGE search failing.
    setenv("LANGUAGE", "zz", 1);
    std::filesystem::remove(dir / "S.MSG");
    EXPECT_EQ(text_found(), "path");
    EXPECT_EQ(explanation,
              "The message file S.MSG was not found in the directories specified\n"
              "by the LANGUAGE environment variable.\n");
}

TEST_F(CatalogueTest, TooLongPathCountsAsNotFound) {
    // A 250-character folder name makes the full path too long, and open reports it with -1, the
    // not-found code.
    std::string deep = std::string(250, 'd');
    std::filesystem::create_directories(dir / deep);
    tqtest::build_catalogue("1 \"x\"\n", dir / deep / "L.MSG");
    EXPECT_EQ(open(cat::kAnySlot, (dir / deep / "L.MSG").string()), -1);
}

// The shipped catalogues: every text the library uses exists and fits its arguments, and
// the keywords the options depend on can be told apart.
TEST(ShippedCatalogue, EveryUsedTextFitsItsArguments) {
    // The load directory becomes the build's binary folder, where the shipped TQUTIL.MSG and
    // TQMSG.MSG are opened from.
    MyLoadDirectory(TQ_TEST_BIN_DIR "/x");
    cat::set_keep_in_memory(true);
    std::string explanation;
    ASSERT_EQ(cat::open_catalogue(cat::kUtilitySlot, "TQUTIL.MSG", explanation), 0);
    ASSERT_EQ(cat::open_catalogue(cat::kMasterSlot, "TQMSG.MSG", explanation), 3);
    // Every number with a signature must exist and fit its arguments; afterwards slot 3 must hold
    // no unfit messages.
    for (const auto &signature : cat::message_signatures()) {
        SCOPED_TRACE(signature.number);
        EXPECT_TRUE(cat::message_fits(signature.number));
        EXPECT_STRNE(cat::message_text(signature.number), "");
    }
    EXPECT_TRUE(tq::master().catalogue.slots[3].unfit_messages.empty());
}

TEST(ShippedCatalogue, OptionKeywordsAreDistinct) {
    MyLoadDirectory(TQ_TEST_BIN_DIR "/x");
    cat::set_keep_in_memory(true);
    std::string explanation;
    ASSERT_EQ(cat::open_catalogue(cat::kMasterSlot, "TQMSG.MSG", explanation), 3);
    std::vector<std::string> keywords;
    for (int n : {90, 97, 98, 119, 210, 211, 249, 357, 378, 431}) keywords.push_back(cat::message_text(n));
    for (const auto &k : keywords) {
        SCOPED_TRACE(k);
        ASSERT_FALSE(k.empty());
        // No keyword may share its first two characters with the fixed options /i, /m or /d,
        // compared case-insensitively.
        for (const char *fixed : {"/i", "/m", "/d"}) EXPECT_NE(strncasecmp(k.c_str(), fixed, 2), 0);
        for (const auto &other : keywords) {
            if (&other == &k) continue;
            // No keyword may begin with the whole of another, case-insensitively, so a prefix
            // comparison tells them apart.
            EXPECT_NE(strncasecmp(other.c_str(), k.c_str(), k.size()), 0) << other;
        }
    }
    // Each of these texts must be exactly one character.
    for (int n : {84, 85, 92, 93, 122, 182, 183, 184, 185, 188, 200, 235, 236, 349, 350, 351, 352,
                  353, 354, 438})
        EXPECT_EQ(std::strlen(cat::message_text(n)), 1u) << n;
    EXPECT_LE(std::strlen(cat::message_text(113)), 10u);
    EXPECT_LE(std::strlen(cat::message_text(121)), 100u);
    EXPECT_LE(std::strlen(cat::message_text(186)), 20u);
    EXPECT_NE(std::strchr(cat::message_text(186), ' '), nullptr);
    // Node field names must match these strings exactly.
    const std::pair<int, const char *> node_names[] = {
        {252, "SAP_TEMPLATE"}, {258, "NODE:"},  {253, "SHORTNAME:"}, {254, "OSNAME:"},
        {255, "SHELL:"},       {256, "DRIVER:"}, {257, "FIELD:"},    {370, "FULLNAME:"}};
    for (const auto &[number, name] : node_names) EXPECT_STREQ(cat::message_text(number), name);
}

TEST(ShippedCatalogue, AnswerWordsFitTheirFields) {
    MyLoadDirectory(TQ_TEST_BIN_DIR "/x");
    cat::set_keep_in_memory(true);
    std::string explanation;
    ASSERT_EQ(cat::open_catalogue(cat::kUtilitySlot, "TQUTIL.MSG", explanation), 0);
    // The utility answer words 9 and 14 must be non-empty and shorter than 20 characters.
    for (int n : {9, 14}) {
        std::size_t length = std::strlen(cat::message_text(cat::kUtilityBit | n));
        EXPECT_GT(length, 0u) << n;
        EXPECT_LT(length, 20u) << n;
    }
}

}  // namespace
