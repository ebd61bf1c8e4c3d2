// The comparison steps and tqCompareWithScreenFromFile / tqCompareWithWindowFromFile.
//
// Attributes of more than one byte a cell are stored whole: a record written with such
// attributes has blocks as long as the attributes (see the write), so the comparison reads
// the reference into buffers of the attribute size and compares every byte of every cell.
// A record whose blocks are shorter than the attributes to compare does not match; nothing
// is read past a block.
#include "tqmaster/screen/snap_compare.h"

#include <cstdio>
#include <string>

#include "tqmaster.h"
#include "tqmaster/core/lifecycle.h"
#include "tqmaster/core/master_state.h"
#include "tqmaster/core/reporting.h"
#include "tqmaster/screen/comparison_flag.h"
#include "tqmaster/screen/side_by_side.h"

namespace tq::screen {
namespace {

// 1050 and 1052 are set when cells differ, for the screen and the window respectively. 1051 is set
// when the defined window's size differs from the stored record.
constexpr short kScreenMismatch = 1050;
constexpr short kWindowSizeDiffers = 1051;
constexpr short kWindowMismatch = 1052;

// `count` bytes of `source` from its start, zero bytes where it is shorter.
template <typename Byte>
std::vector<std::uint8_t> first_bytes(const std::vector<Byte> &source, std::size_t count) {
    std::vector<std::uint8_t> out(count, 0);
    for (std::size_t i = 0; i < count && i < source.size(); ++i)
        out[i] = static_cast<std::uint8_t>(source[i]);
    return out;
}

// Runs over the actual cells only. A reference shorter than that reads as zero bytes, and a '?' in
// the reference matches any actual byte.
bool text_matches(const std::vector<std::uint8_t> &reference,
                  const std::vector<std::uint8_t> &actual) {
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const std::uint8_t expected = i < reference.size() ? reference[i] : 0;
        if (expected != '?' && expected != actual[i]) return false;
    }
    return true;
}

bool attributes_match(const StoredReference &reference, const std::vector<std::uint8_t> &actual) {
    // The stored block length must cover every actual attribute byte. Otherwise the cells count as
    // not matching, so bytes the record never held are not compared as if they were.
    if (static_cast<std::size_t>(reference.head.length) < actual.size()) return false;
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (reference.attributes[i] != actual[i]) return false;
    return true;
}

// Steps 1 to 3 over `cells` cells of the given text and attributes.
CompareResult compare_cells(const char *name, int number, bool attributes, std::size_t buffer_cells,
                            const std::vector<char> &text,
                            const std::vector<std::uint8_t> &attribute_bytes, std::size_t cells,
                            Comparison &comparison) {
    // The reference buffers hold buffer_cells * width bytes. That covers the attribute blocks at
    // their full width; the text block only uses the first part.
    const unsigned width = master().screen.attribute_width;
    // read_reference reports its own failures, so kFailed needs no further message here.
    if (read_reference(name, number, buffer_cells * width, comparison.reference) != 0)
        return CompareResult::kFailed;
    // The actual blocks are formed and stored in the record before any comparison. The record
    // therefore keeps the latest actual screen whether or not it turns out to match.
    comparison.actual_text = first_bytes(text, cells);
    // The actual attributes are always taken at the full width, even when they are not compared.
    // Only attribute_width records whether the rendering should look at them.
    comparison.actual_attributes = first_bytes(attribute_bytes, cells * width);
    comparison.attribute_width = attributes ? width : 0;
    if (store_actual(name, number, {comparison.actual_text.data(), comparison.actual_text.size()},
                     {comparison.actual_attributes.data(), comparison.actual_attributes.size()}) !=
        0)
        return CompareResult::kFailed;
    // kMatch here only means reading and storing succeeded; the callers then decide the real
    // result with cells_match.
    return CompareResult::kMatch;
}

bool cells_match(const Comparison &comparison, bool attributes) {
    return text_matches(comparison.reference.text, comparison.actual_text) &&
           (!attributes || attributes_match(comparison.reference, comparison.actual_attributes));
}

// Keeps the part after the last '/', or the whole string when there is no slash.
std::string base_name(const std::string &path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The log's directory, or the current one when the log is standard output.
std::string log_directory() {
    const std::string &log = master().startup.log_file_name;
    const auto slash = log.find_last_of('/');
    // An empty log name, or one without a slash, gives "", so the file is created relative to the
    // current directory. Otherwise the result keeps the trailing slash.
    if (log.empty() || slash == std::string::npos) return "";
    return log.substr(0, slash + 1);
}

// Message 125 maps to 1050 and any other message to 1052. The error number set here replaces any
// number set earlier during the call, including by a failed read or store. It always returns 0.
short report_mismatch(int message_number, const char *name, int number, bool quit,
                      const std::string &difference) {
    set_comparison_failed(true);
    log_error_message(false, message_number, {number, name ? name : "", difference.c_str()});
    master().reporting.error_number = message_number == 125 ? kScreenMismatch : kWindowMismatch;
    if (quit) tqMasterQuit(1);
    return 0;
}

}  // namespace

CompareResult compare_screen_step(const char *name, int number, bool attributes,
                                  Comparison &comparison) {
    const auto &screen = master().screen;
    // Screen dimensions are multiplied in size_t, so a large screen cannot overflow the product.
    const std::size_t cells = std::size_t(screen.rows) * std::size_t(screen.columns);
    comparison.columns = static_cast<unsigned>(screen.columns);
    comparison.rows = static_cast<unsigned>(screen.rows);
    comparison.window = false;
    // buffer_cells is one cell more than the screen. read_reference rejects a record whose length
    // is not below the buffer size, so this extra cell lets a record exactly the size of the
    // screen pass.
    CompareResult stored = compare_cells(name, number, attributes, cells + 1, screen.text,
                                         screen.attributes, cells, comparison);
    if (stored != CompareResult::kMatch) return stored;
    if (cells_match(comparison, attributes)) return CompareResult::kMatch;
    master().reporting.error_number = kScreenMismatch;
    return CompareResult::kMismatch;
}

CompareResult compare_window_step(const char *name, int number, bool quit, bool attributes,
                                  Comparison &comparison) {
    const auto &screen = master().screen;
    // The reference buffer is sized by the whole screen image, not by the window. A stored record
    // of any length up to the screen's can still be read before the window's own size is checked.
    const std::size_t image_size = std::size_t(screen.rows) * std::size_t(screen.columns) + 1;
    const std::size_t cells = std::size_t{screen.window_width} * screen.window_height;
    comparison.columns = screen.window_width;
    comparison.rows = screen.window_height;
    comparison.window = true;
    CompareResult stored = compare_cells(name, number, attributes, image_size, screen.window_text,
                                         screen.window_attributes, cells, comparison);
    if (stored != CompareResult::kMatch) return stored;
    // The size check comes only after compare_cells, so the actual window has already been written
    // into the record when a size mismatch is reported.
    if (comparison.reference.head.width != screen.window_width ||
        comparison.reference.head.height != screen.window_height) {
        set_comparison_failed(true);
        log_error_message(false, 135, {});
        master().reporting.error_number = kWindowSizeDiffers;
        if (quit) tqMasterQuit(1);
        return CompareResult::kSizeDiffers;
    }
    if (cells_match(comparison, attributes)) return CompareResult::kMatch;
    master().reporting.error_number = kWindowMismatch;
    return CompareResult::kMismatch;
}

// Example: log "/tmp/run/test.log", program "/usr/bin/prog", snap file "data/s.snp", number 3 on
// the screen gives "/tmp/run/prog-s.snp-screen3.txt".
std::string write_difference_file(const char *name, int number, const Comparison &comparison) {
    const std::string snap_name = name ? name : "";
    const std::string kind = comparison.window ? "window" : "screen";
    const std::string path = log_directory() + base_name(master().startup.program_name) + "-" +
                             base_name(snap_name) + "-" + kind + std::to_string(number) + ".txt";
    snap::ScreenPair pair;
    pair.columns = comparison.columns;
    pair.rows = comparison.rows;
    pair.attribute_width = comparison.attribute_width;
    pair.expected_text = comparison.reference.text;
    pair.actual_text = comparison.actual_text;
    pair.expected_attributes = comparison.reference.attributes;
    pair.actual_attributes = comparison.actual_attributes;
    const std::string title = (comparison.window ? "Window " : "Screen ") + std::to_string(number) +
                              " of snap file " + snap_name + " (expected) beside the " +
                              (comparison.window ? "defined window" : "current screen") +
                              " (actual)";
    const std::string text = snap::render_side_by_side(pair, title);
    // fopen mode "w" replaces any earlier file of the same name, so a repeated failure leaves only
    // the latest rendering.
    UniqueFile file(std::fopen(path.c_str(), "w"));
    if (!file) return "";
    const bool written = std::fwrite(text.data(), 1, text.size(), file.get()) == text.size();
    // The file is released from UniqueFile before fclose so the close result can be checked. A
    // failed write or close yields "", and the error line then names no file.
    if (std::fclose(file.release()) != 0 || !written) return "";
    return "; side by side in " + path;
}

}  // namespace tq::screen

using tq::master;
using tq::screen::CompareResult;

extern "C" {

// Returns 1 on a match. Every other result goes through report_mismatch and returns 0, ending the
// program there when `quit` is nonzero.
short tqCompareWithScreenFromFile(const char *file_name, short screen_number, short quit,
                                  short attributes) {
    tq::LibraryCall call;
    tq::screen::Comparison comparison;
    CompareResult result =
        tq::screen::compare_screen_step(file_name, screen_number, attributes != 0, comparison);
    if (result == CompareResult::kMatch) return 1;
    std::string difference;
    // A rendering is written only for a true mismatch. After a read or store failure the error
    // line gets no file name.
    if (result == CompareResult::kMismatch)
        difference = tq::screen::write_difference_file(file_name, screen_number, comparison);
    return tq::screen::report_mismatch(125, file_name, screen_number, quit != 0, difference);
}

short tqCompareWithWindowFromFile(const char *file_name, short screen_number, short quit,
                                  short attributes) {
    tq::LibraryCall call;
    tq::screen::Comparison comparison;
    CompareResult result = tq::screen::compare_window_step(file_name, screen_number, quit != 0,
                                                           attributes != 0, comparison);
    if (result == CompareResult::kMatch) return 1;
    // compare_window_step has already flagged, logged and set the error for a size difference, so
    // the function returns without reporting a second message.
    if (result == CompareResult::kSizeDiffers) return 0;
    std::string difference;
    if (result == CompareResult::kMismatch)
        difference = tq::screen::write_difference_file(file_name, screen_number, comparison);
    return tq::screen::report_mismatch(139, file_name, screen_number, quit != 0, difference);
}

}  // extern "C"
