// The keyboard table generator's source reader fed any text: it never reads outside the
// table, every complaint names a line, and a source it accepts describes its table exactly
// (the table written back as plain source lines reads as the same table).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "keyboard_source.h"

namespace {

using tq::tools::KeyboardEntry;

std::vector<KeyboardEntry> read(const std::string &text, bool &ok, int &lines) {
    std::vector<KeyboardEntry> table(tq::tools::kKeyboardEntries);
    std::istringstream source(text);
    ok = tq::tools::read_keyboard_source(source, table, [&lines](int line, const std::string &what) {
        if (line < 1 || what.empty()) std::abort();
        ++lines;
    });
    if (table.size() != static_cast<std::size_t>(tq::tools::kKeyboardEntries)) std::abort();
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    bool ok = false;
    int complaints = 0;
    auto table = read(std::string(reinterpret_cast<const char *>(data), size), ok, complaints);
    if (ok != (complaints == 0)) std::abort();
    std::string bytes = tq::tools::keyboard_table_bytes(table);
    if (bytes.size() != 2u * tq::tools::kKeyboardEntries) std::abort();
    if (!ok) return 0;

    std::string again;
    for (int code = 0; code < tq::tools::kKeyboardEntries; ++code) {
        const KeyboardEntry &entry = table[static_cast<std::size_t>(code)];
        if (entry.line == 0) continue;
        again += std::to_string(code) + " " + std::to_string(entry.character) + " " +
                 std::to_string(entry.scan) + "\n";
    }
    auto reread = read(again, ok, complaints);
    if (!ok || tq::tools::keyboard_table_bytes(reread) != bytes) std::abort();
    return 0;
}
