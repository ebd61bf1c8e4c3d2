// The snap file operations of the C API: create, write, read, delete and the screen-number
// searches, over the one snap file the library keeps open.
#include "tqmaster/screen/snap_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"

namespace tq::screen {
namespace {

// A snap file with every number in use takes no new screen.
constexpr int kMessageFull = 457;
// Error number paired with kMessageFull, and returned through report_of for Fault::kFull.
constexpr short kErrorFull = 1088;

// A message number for the log and an error number for the reporting state, paired per fault kind.
struct FaultReport {
    int message;
    short error;
};

// Each fault has its own message and error pair. Fault::kNone and any value outside the switch
// fall back to the read-fault pair 117/1057.
FaultReport report_of(snap::Fault fault) {
    switch (fault) {
        case snap::Fault::kNotSnapFile:
            return {83, 1054};
        case snap::Fault::kNoScreen:
            return {145, 1055};
        case snap::Fault::kTooLong:
            return {87, 1056};
        case snap::Fault::kRead:
            return {117, 1057};
        case snap::Fault::kSeek:
            return {116, 1058};
        case snap::Fault::kWrite:
            return {114, 1059};
        case snap::Fault::kFull:
            return {kMessageFull, kErrorFull};
        case snap::Fault::kNone:
            break;
    }
    return {117, 1057};
}

// Opens the file and reads its index; -1 after the report.
short open_index(const char *name, int &fd, snap::SnapIndex &index) {
    // snap_descriptor logs its own open failure, so only index faults are reported here.
    fd = snap_descriptor(name);
    if (fd < 0) return -1;
    if (snap::Fault f = snap::read_index(fd, index); f != snap::Fault::kNone)
        return report_snap_fault(f, name, -1);
    return 0;
}

// An open snap file's index and one of its records, found by number.
struct FoundRecord {
    // The descriptor belongs to the snap file the master state keeps open. Holders of a
    // FoundRecord must not close it.
    int fd = -1;
    snap::SnapIndex index;
    snap::RecordPlace place;
};

// Opens the file, reads its index and locates record `number`; -1 after the report.
short find_record(const char *name, int number, FoundRecord &found) {
    // Both failure paths have already reported, so callers only pass the nonzero result on.
    if (open_index(name, found.fd, found.index) != 0) return -1;
    if (snap::Fault f = snap::locate(found.fd, found.index, number, found.place);
        f != snap::Fault::kNone)
        return report_snap_fault(f, name, number);
    return 0;
}

// A null text counts as empty, which write_record relies on when neither text is supplied.
std::size_t text_length(const char *text) {
    return text ? std::strlen(text) : 0;
}

// The block holds at most the text's own bytes. With multi-byte attributes, `length` is larger
// than the text, and the block is then only strlen bytes long. A null text gives an empty block.
snap::BlockData text_block(const char *text, std::size_t length) {
    return {reinterpret_cast<const std::uint8_t *>(text),
            text ? std::min(text_length(text), length) : 0};
}

// The caller's attribute array must hold `length` bytes; it is not measured, only trusted by size.
// A null pointer gives an empty block.
snap::BlockData attribute_block(const unsigned char *attributes, std::size_t length) {
    return {attributes, attributes ? length : 0};
}

// The screen-number searches: -1 after the report; a file that is not a snap file gives
// message 83 alone, without an error number.
short search_index(const char *name, snap::SnapIndex &index) {
    int fd = snap_descriptor(name);
    if (fd < 0) return -1;
    snap::Fault f = snap::read_index(fd, index);
    // Only the not-a-snap-file fault is handled here, and it logs without setting an error number.
    // Every other fault goes through the normal report.
    if (f == snap::Fault::kNotSnapFile) {
        log_error_message(false, 83, {name});
        return -1;
    }
    if (f != snap::Fault::kNone) return report_snap_fault(f, name, -1);
    return 0;
}

short write_record(const char *name, short number, const char *reference_text,
                   const char *actual_text, const unsigned char *reference_attributes,
                   const unsigned char *actual_attributes, const snap::RecordHead &shape) {
    int fd = -1;
    snap::SnapIndex index;
    if (open_index(name, fd, index) != 0) return -1;
    // The block length is the length of the text; when attributes take more than one byte
    // a cell, every block is as long as the attributes of that text, so each cell's whole
    // attribute is stored (the text blocks end in zero bytes).
    std::size_t length = text_length(reference_text ? reference_text : actual_text);
    const unsigned width = master().screen.attribute_width;
    if ((reference_attributes || actual_attributes) && width > 1) length *= width;
    // The check runs after the width multiplication, so a text that fits alone can still be
    // rejected once its attributes are counted.
    if (length > static_cast<std::size_t>(snap::kMaxBlockLength))
        return report_snap_fault(snap::Fault::kTooLong, name, number);
    snap::RecordHead head = shape;
    // The caller's shape carries a length of 0; the real block length is filled in here.
    head.length = static_cast<std::int16_t>(length);
    snap::Blocks blocks{text_block(reference_text, length), text_block(actual_text, length),
                        attribute_block(reference_attributes, length),
                        attribute_block(actual_attributes, length)};
    // Number -1 appends a new record and returns the number it was given.
    if (number == -1) {
        int written = -1;
        if (snap::Fault f = snap::append_record(fd, index, head, blocks, written);
            f != snap::Fault::kNone)
            return report_snap_fault(f, name, number);
        return static_cast<short>(written);
    }
    snap::RecordPlace place;
    if (snap::Fault f = snap::locate(fd, index, number, place); f != snap::Fault::kNone)
        return report_snap_fault(f, name, number);
    // At the same length, the blocks and the head are rewritten in place, keeping the record's
    // position.
    if (place.head.length == head.length) {
        if (snap::Fault f = snap::rewrite_blocks(fd, index, number, place, &head, blocks);
            f != snap::Fault::kNone)
            return report_snap_fault(f, name, number);
        return number;
    }
    // Another length would reach into the next record: the screen gets a new record, which
    // keeps the stored blocks that are not supplied (cut or padded to the new length).
    std::vector<std::uint8_t> kept[snap::kBlockCount];
    for (int b = 0; b < snap::kBlockCount; ++b) {
        auto &block = blocks[static_cast<std::size_t>(b)];
        if (block.supplied()) continue;
        auto &bytes = kept[b];
        // Each unsupplied block is read at the stored record's length, not at the new one.
        bytes.assign(static_cast<std::size_t>(place.head.length), 0);
        if (snap::Fault f = snap::read_block(fd, place, static_cast<snap::Block>(b), bytes);
            f != snap::Fault::kNone)
            return report_snap_fault(f, name, number);
        block = {bytes.data(), bytes.size()};
    }
    if (snap::Fault f = snap::repoint_to_new_record(fd, index, number, head, blocks);
        f != snap::Fault::kNone)
        return report_snap_fault(f, name, number);
    return number;
}

}  // namespace

// Only one snap file is open at a time. Asking for another name closes the current one before
// opening. A null name is treated as "".
int snap_descriptor(const char *name) {
    auto &snap = master().snap_file;
    const std::string wanted = name ? name : "";
    // Names are compared exactly: two files whose names differ only in case are two files.
    if (snap.fd.valid() && snap.name == wanted) return snap.fd.get();
    // The old descriptor and name are cleared before the open. After a failed open no snap file is
    // left open.
    snap.fd.reset();
    snap.name.clear();
    int fd = ::open(wanted.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // On failure the file name goes into message 6 with error 1053.
        fail_with(6, 1053, {wanted.c_str()});
        return -1;
    }
    snap.fd.reset(fd);
    snap.name = wanted;
    return fd;
}

void close_snap_file() {
    master().snap_file.fd.reset();
    master().snap_file.name.clear();
}

// Only the no-screen message 145 also carries the screen number; every other message gets just the
// file name.
short report_snap_fault(snap::Fault fault, const char *name, int number) {
    const FaultReport report = report_of(fault);
    const char *file = name ? name : "";
    if (report.message == 145) return fail_with(145, report.error, {number, file});
    return fail_with(report.message, report.error, {file});
}

short read_reference(const char *name, int number, std::size_t buffer_size,
                     StoredReference &reference) {
    FoundRecord found;
    if (find_record(name, number, found) != 0) return -1;
    const int fd = found.fd;
    const snap::RecordPlace &place = found.place;
    // The stored length must be strictly below buffer_size, otherwise the record is reported as
    // too long. For the screen comparison that means under (cells + 1) * width.
    if (static_cast<std::size_t>(place.head.length) >= buffer_size)
        return report_snap_fault(snap::Fault::kTooLong, name, number);
    reference.head = place.head;
    // Both buffers are zero-filled to buffer_size first. Bytes past the stored length therefore
    // compare and print as zero.
    reference.text.assign(buffer_size, 0);
    reference.attributes.assign(buffer_size, 0);
    for (auto [block, out] : {std::pair{snap::kReferenceText, &reference.text},
                              std::pair{snap::kReferenceAttributes, &reference.attributes}}) {
        if (snap::Fault f = snap::read_block(fd, place, block, *out); f != snap::Fault::kNone)
            return report_snap_fault(f, name, number);
    }
    return 0;
}

short store_actual(const char *name, int number, snap::BlockData text, snap::BlockData attributes) {
    FoundRecord found;
    if (find_record(name, number, found) != 0) return -1;
    // Value-initialised blocks leave the two reference blocks unsupplied, so only the actual
    // blocks are written.
    snap::Blocks blocks{};
    blocks[snap::kActualText] = text;
    blocks[snap::kActualAttributes] = attributes;
    // A null head keeps the stored record head, including its length and geometry, unchanged.
    if (snap::Fault f =
            snap::rewrite_blocks(found.fd, found.index, number, found.place, nullptr, blocks);
        f != snap::Fault::kNone)
        return report_snap_fault(f, name, number);
    return 0;
}

}  // namespace tq::screen

using tq::master;
namespace snap = tq::snap;

extern "C" {

short tqCreateSnapFile(const char *file_name) {
    tq::LibraryCall call;
    const char *name = file_name ? file_name : "";
    // Any open snap file is closed first, even when the create below fails. After a failure no
    // snap file is open.
    tq::screen::close_snap_file();
    // Created exclusively: an existing file, whatever it holds, is never overwritten.
    int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST) return tq::fail_with(44, 1084, {name});
        return tq::fail_with(6, 1085, {name});
    }
    auto &open_file = master().snap_file;
    // The new file becomes the open snap file before its layout is written. A failed layout write
    // leaves the created file in place and still open.
    open_file.fd.reset(fd);
    open_file.name = name;
    if (snap::Fault f = snap::write_new_layout(fd); f != snap::Fault::kNone)
        return tq::screen::report_snap_fault(f, name, -1);
    return 0;
}

short tqWriteWindowToFile(const char *file_name, short screen_number, const char *reference_text,
                          const char *actual_text, const unsigned char *reference_attributes,
                          const unsigned char *actual_attributes, unsigned char x, unsigned char y,
                          unsigned char width, unsigned char height) {
    tq::LibraryCall call;
    // The geometry comes from the caller; the head length 0 is replaced inside write_record.
    return tq::screen::write_record(file_name, screen_number, reference_text, actual_text,
                                    reference_attributes, actual_attributes,
                                    snap::RecordHead{0, x, y, width, height});
}

short tqReadWindowFromFile(const char *file_name, short screen_number, char *reference_text,
                           char *actual_text, unsigned char *reference_attributes,
                           unsigned char *actual_attributes, int buffer_size, unsigned char *x,
                           unsigned char *y, unsigned char *width, unsigned char *height) {
    tq::LibraryCall call;
    tq::screen::FoundRecord found;
    if (tq::screen::find_record(file_name, screen_number, found) != 0) return -1;
    const int fd = found.fd;
    const snap::RecordPlace &place = found.place;
    // buffer_size must exceed the stored length by at least one, because a terminating zero is
    // written at out[length].
    if (buffer_size <= place.head.length)
        return tq::screen::report_snap_fault(snap::Fault::kTooLong, file_name, screen_number);
    // The geometry is written out before any block is read, so it is set even when a later block
    // read fails.
    if (x) *x = place.head.x;
    if (y) *y = place.head.y;
    if (width) *width = place.head.width;
    if (height) *height = place.head.height;
    const auto length = static_cast<std::size_t>(place.head.length);
    void *buffers[snap::kBlockCount] = {reference_text, actual_text, reference_attributes,
                                        actual_attributes};
    for (int b = 0; b < snap::kBlockCount; ++b) {
        // Null buffers are skipped, so a caller can read any subset of the four blocks.
        if (!buffers[b]) continue;
        auto *out = static_cast<std::uint8_t *>(buffers[b]);
        if (snap::Fault f = snap::read_block(fd, place, static_cast<snap::Block>(b), {out, length});
            f != snap::Fault::kNone)
            return tq::screen::report_snap_fault(f, file_name, screen_number);
        out[length] = 0;
    }
    return 0;
}

short tqDeleteScreen(const char *file_name, short screen_number) {
    tq::LibraryCall call;
    int fd = -1;
    snap::SnapIndex index;
    if (tq::screen::open_index(file_name, fd, index) != 0) return -1;
    // delete_entry faults such as a missing screen are reported with the screen number through
    // report_snap_fault.
    if (snap::Fault f = snap::delete_entry(fd, index, screen_number); f != snap::Fault::kNone)
        return tq::screen::report_snap_fault(f, file_name, screen_number);
    return 0;
}

short tqGetNextValidScreenNum(const char *file_name, short screen_number) {
    tq::LibraryCall call;
    snap::SnapIndex index;
    if (tq::screen::search_index(file_name, index) != 0) return -1;
    // The result of next_used is narrowed to short for the C return value.
    return static_cast<short>(index.next_used(screen_number));
}

short tqGetPrevValidScreenNum(const char *file_name, short screen_number) {
    tq::LibraryCall call;
    snap::SnapIndex index;
    if (tq::screen::search_index(file_name, index) != 0) return -1;
    // As with the next search, only the index is read, so no record contents are touched.
    return static_cast<short>(index.previous_used(screen_number));
}

}  // extern "C"
