// tqsnap's commands over the snap file layout.
#include "tqsnap/snap_commands.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/net/unique_fd.h"
#include "tqmaster/screen/side_by_side.h"
#include "tqmaster/screen/snap_format.h"

namespace tq::snaptool {
namespace {

// kNone, and any value outside the listed faults, fall through to the generic text.
const char *fault_text(snap::Fault fault) {
    switch (fault) {
        case snap::Fault::kNotSnapFile:
            return "not a snap file (or its records overlap)";
        case snap::Fault::kNoScreen:
            return "no such screen";
        case snap::Fault::kTooLong:
            return "a record has a negative length";
        case snap::Fault::kRead:
            return "the file ends inside its index or a record";
        case snap::Fault::kSeek:
            return "cannot find the file's size";
        case snap::Fault::kWrite:
            return "cannot write the file";
        case snap::Fault::kFull:
            return "every screen number is in use";
        case snap::Fault::kNone:
            break;
    }
    return "unknown problem";
}

// One record with its four blocks, each exactly the stored length.
struct Record {
    snap::RecordHead head{};
    // The blocks are indexed by snap::Block. record() sizes each one to head.length.
    std::array<std::vector<std::uint8_t>, snap::kBlockCount> blocks;

    // The cells the head's width and height give; a record without them is shown in rows
    // of 80 cells.
    unsigned columns() const { return head.width ? head.width : 80; }
    // Without both a width and a height, the rows come from the reference text up to its first
    // zero byte, rounded up to whole rows. For example, 170 bytes in rows of 80 give (170 + 79) /
    // 80 = 3. With no zero byte, the whole block counts.
    unsigned rows() const {
        if (head.width && head.height) return head.height;
        const auto text =
            std::find(blocks[snap::kReferenceText].begin(), blocks[snap::kReferenceText].end(), 0) -
            blocks[snap::kReferenceText].begin();
        return static_cast<unsigned>((text + columns() - 1) / columns());
    }
    // Bytes a cell in the attribute blocks: the block length over the cells when that is 2
    // or 4 (a record written with wider attributes), else 1.
    unsigned attribute_width() const {
        // For example, 80 by 25 gives 2000 cells: a length of 4000 gives 2, a length of 3000
        // leaves a remainder and gives 1, and a length of 6000 gives 3, which is not allowed and
        // so gives 1.
        const std::size_t cells = std::size_t{columns()} * rows();
        if (cells == 0 || head.length % cells != 0) return 1;
        const std::size_t width = static_cast<std::size_t>(head.length) / cells;
        return width == 2 || width == 4 ? static_cast<unsigned>(width) : 1;
    }
    // An all-zero actual text means the record holds no compared screen. The list reports that as
    // "none", and accept refuses it.
    bool has_actual() const {
        const auto &actual = blocks[snap::kActualText];
        return std::any_of(actual.begin(), actual.end(), [](std::uint8_t b) { return b != 0; });
    }
};

// The constructor opens the file and reads its index once. On either failure it says so on err and
// leaves the descriptor empty, so ok() is false and record() returns nothing without a second
// message.
class SnapReader {
  public:
    SnapReader(const std::string &file, bool writable, std::FILE *err) : file_(file), err_(err) {
        fd_.reset(::open(file.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC));
        if (!fd_) {
            std::fprintf(err, "tqsnap: %s: cannot open the file\n", file.c_str());
            return;
        }
        if (snap::Fault f = snap::read_index(fd_.get(), index_); f != snap::Fault::kNone) {
            complain(f);
            // Closing the descriptor is what makes ok() false after a bad index.
            fd_.reset();
        }
    }
    bool ok() const { return fd_.valid(); }
    const snap::SnapIndex &index() const { return index_; }

    // The record, or nothing (said on the error output) when the file or the record is bad.
    std::optional<Record> record(int number) {
        // This lets callers skip checking ok(), because a file that failed to open yields no
        // record and no further output.
        if (!ok()) return std::nullopt;
        snap::RecordPlace place;
        if (snap::Fault f = snap::locate(fd_.get(), index_, number, place);
            f != snap::Fault::kNone) {
            complain(f, number);
            return std::nullopt;
        }
        Record record;
        record.head = place.head;
        for (int b = 0; b < snap::kBlockCount; ++b) {
            auto &block = record.blocks[static_cast<std::size_t>(b)];
            // The zero-filled block is sized before it is read, so every block holds exactly
            // head.length bytes.
            block.assign(static_cast<std::size_t>(place.head.length), 0);
            if (snap::Fault f =
                    snap::read_block(fd_.get(), place, static_cast<snap::Block>(b), block);
                f != snap::Fault::kNone) {
                complain(f, number);
                return std::nullopt;
            }
        }
        return record;
    }

    // Callers reach this only after record(number) succeeded on the same reader, so the descriptor
    // is open. The record's place is looked up again, and only the two reference blocks are
    // filled, from the actual text and attributes.
    bool accept(int number, const Record &record) {
        snap::RecordPlace place;
        snap::Fault f = snap::locate(fd_.get(), index_, number, place);
        if (f == snap::Fault::kNone) {
            snap::Blocks blocks{};
            const auto &text = record.blocks[snap::kActualText];
            const auto &attributes = record.blocks[snap::kActualAttributes];
            blocks[snap::kReferenceText] = {text.data(), text.size()};
            blocks[snap::kReferenceAttributes] = {attributes.data(), attributes.size()};
            f = snap::rewrite_blocks(fd_.get(), index_, number, place, nullptr, blocks);
        }
        if (f != snap::Fault::kNone) complain(f, number);
        return f == snap::Fault::kNone;
    }

  private:
    // The default of -1 gives the file-level form of the message, without a screen number.
    void complain(snap::Fault fault, int number = -1) {
        if (number >= 0)
            std::fprintf(err_, "tqsnap: %s: screen %d: %s\n", file_.c_str(), number,
                         fault_text(fault));
        else
            std::fprintf(err_, "tqsnap: %s: %s\n", file_.c_str(), fault_text(fault));
    }

    std::string file_;
    std::FILE *err_;
    net::UniqueFd fd_;
    snap::SnapIndex index_;
};

snap::ScreenPair pair_of(const Record &record, bool attributes) {
    snap::ScreenPair pair;
    pair.columns = record.columns();
    pair.rows = record.rows();
    // When attributes are not wanted, 0 is passed instead of the record's attribute width.
    pair.attribute_width = attributes ? record.attribute_width() : 0;
    pair.expected_text = record.blocks[snap::kReferenceText];
    pair.actual_text = record.blocks[snap::kActualText];
    pair.expected_attributes = record.blocks[snap::kReferenceAttributes];
    pair.actual_attributes = record.blocks[snap::kActualAttributes];
    return pair;
}

void put(std::FILE *out, const std::string &text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

int list_screens(const std::string &file, std::FILE *out, std::FILE *err) {
    SnapReader reader(file, false, err);
    if (!reader.ok()) return kExitTrouble;
    // The count is of the index's entries, which can be more than the numbers in use that the loop
    // prints.
    std::fprintf(out, "%s: %zu screen numbers\n", file.c_str(), reader.index().entries.size());
    std::fprintf(out, "number  x    y    width height  block  actual\n");
    int status = kExitSame;
    // next_used(-1) gives the first number in use, and a negative result ends the walk.
    for (int k = reader.index().next_used(-1); k >= 0; k = reader.index().next_used(k)) {
        auto record = reader.record(k);
        // A bad record makes the exit status 2, but the remaining screens are still listed.
        if (!record) {
            status = kExitTrouble;
            continue;
        }
        // The comparison here always includes the attributes, whatever --diff would use.
        const char *actual = !record->has_actual() ? "none"
                             : snap::count_differences(pair_of(*record, true)).total() == 0
                                 ? "same"
                                 : "differs";
        std::fprintf(out, "%6d  %-3u  %-3u  %-5u %-6u  %-5d  %s\n", k, record->head.x,
                     record->head.y, record->head.width, record->head.height, record->head.length,
                     actual);
    }
    return status;
}

int show_screen(const std::string &file, int number, bool actual, std::FILE *out, std::FILE *err) {
    SnapReader reader(file, false, err);
    // The reader's ok() is not checked, because record() returns nothing for a file that failed to
    // open; the constructor has already reported it.
    auto record = reader.record(number);
    if (!record) return kExitTrouble;
    std::fprintf(out, "Screen %d of %s, %s, at column %u row %u:\n", number, file.c_str(),
                 actual ? "actual" : "reference", record->head.x, record->head.y);
    put(out,
        snap::render_screen(record->columns(), record->rows(),
                            record->blocks[actual ? snap::kActualText : snap::kReferenceText]));
    return kExitSame;
}

int diff_screen(const std::string &file, int number, bool attributes, std::FILE *out,
                std::FILE *err) {
    SnapReader reader(file, false, err);
    auto record = reader.record(number);
    if (!record) return kExitTrouble;
    const snap::ScreenPair pair = pair_of(*record, attributes);
    put(out, snap::render_side_by_side(pair, "Screen " + std::to_string(number) + " of " + file +
                                                 ": reference (expected) beside the last "
                                                 "compared screen (actual)"));
    // The exit status reflects the same pair that was printed, so attributes count toward a
    // difference only when they were asked for.
    return snap::count_differences(pair).total() == 0 ? kExitSame : kExitDiffers;
}

int accept_screen(const std::string &file, int number, std::FILE *out, std::FILE *err) {
    SnapReader reader(file, true, err);
    auto record = reader.record(number);
    if (!record) return kExitTrouble;
    // Without this check, accepting a never-compared screen would replace the reference with zero
    // bytes.
    if (!record->has_actual()) {
        std::fprintf(err, "tqsnap: %s: screen %d has not been compared yet: nothing to accept\n",
                     file.c_str(), number);
        return kExitTrouble;
    }
    if (!reader.accept(number, *record)) return kExitTrouble;
    std::fprintf(out, "Screen %d of %s: the actual screen is now the reference\n", number,
                 file.c_str());
    return kExitSame;
}

}  // namespace tq::snaptool
