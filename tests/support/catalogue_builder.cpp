/*
 * Turns readable catalogue text into compiled catalogue files for tests by writing it beside the
 * output and running tqmsgc as a child. It also builds versions of the shipped catalogue source in
 * which chosen message lines are swapped for new ones.
 */
#include "support/catalogue_builder.h"

#include <set>
#include <sstream>
#include <stdexcept>

#include "support/child_process.h"
#include "support/file_text.h"

namespace tqtest {

void build_catalogue(const std::string &source, const std::string &output, const std::string &form) {
    // The source is written to the output name plus ".txt" and is left in place after compiling.
    std::string source_path = output + ".txt";
    write_file(source_path, source);
    auto result = run_child({TQ_TEST_BIN_DIR "/tqmsgc", "--form=" + form, source_path, output});
    if (result.exit_status != 0) throw std::runtime_error("tqmsgc failed: " + result.err);
}

std::string shipped_source_with(const std::string &replacement_lines) {
    std::set<std::string> replaced;
    std::istringstream replacements(replacement_lines);
    // Each replacement line is keyed by the text before its first space. A line with no space is
    // keyed whole, because find gives npos and substr then takes everything.
    for (std::string line; std::getline(replacements, line);)
        if (!line.empty()) replaced.insert(line.substr(0, line.find(' ')));
    std::istringstream shipped(read_file(TQ_TEST_SOURCE_DIR "/data/tqmsg.txt"));
    std::string out;
    for (std::string line; std::getline(shipped, line);) {
        // Shipped lines whose key is replaced are dropped, so the appended replacements are the
        // only lines with those keys.
        if (replaced.count(line.substr(0, line.find(' ')))) continue;
        out += line + "\n";
    }
    // The compiler wants numbers in any order but each once; appended lines are fine.
    return out + replacement_lines;
}

}  // namespace tqtest
