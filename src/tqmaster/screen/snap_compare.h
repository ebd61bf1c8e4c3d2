// Comparing the current screen or the defined window with a stored one: the comparison
// steps the comparisons and the synchronisation waits share, and the side-by-side file a
// failed comparison leaves next to the log.
#pragma once

#include <string>
#include <vector>

#include "tqmaster/screen/snap_file.h"

namespace tq::screen {

enum class CompareResult {
    kMatch,
    kMismatch,     // error number 1050 (screen) or 1052 (window)
    kFailed,       // reading or writing the record failed (already reported)
    kSizeDiffers,  // the defined window's size is not the stored one (already reported)
};

// What one comparison looked at, for the side-by-side rendering.
struct Comparison {
    StoredReference reference;
    std::vector<std::uint8_t> actual_text;
    std::vector<std::uint8_t> actual_attributes;
    unsigned columns = 0;
    unsigned rows = 0;
    unsigned attribute_width = 0;  // 0 when attributes were not compared
    bool window = false;
};

// Reads the reference, stores the current screen as the actual blocks, compares.
CompareResult compare_screen_step(const char *name, int number, bool attributes,
                                  Comparison &comparison);
// The same with the defined window; a window of another size than the stored one sets the
// comparison-failed flag, logs 135, sets 1051 and ends the program when `quit` is set.
CompareResult compare_window_step(const char *name, int number, bool quit, bool attributes,
                                  Comparison &comparison);

// Writes the side-by-side rendering next to the log and returns the text the error line
// ends with to name it ("" when the file could not be written).
std::string write_difference_file(const char *name, int number, const Comparison &comparison);

}  // namespace tq::screen
