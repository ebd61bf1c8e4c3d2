// The readable keyboard table source and the 2800-byte table tqkgen writes from it, apart
// from the tool's files so that tests and the fuzzer use the same code.
//
// Source line: <key> <character> <scan code> [# comment]; the format is described at the top
// of data/standard_kbd.txt.
#pragma once

#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace tq::tools {

inline constexpr int kKeyboardEntries = 1400;

struct KeyboardEntry {
    unsigned char character = 0;
    unsigned char scan = 0;
    int line = 0;  // 0: not given
};

// Reads every line into `table` (kKeyboardEntries entries); each bad line goes to `complain`
// with its number. False if there was any.
bool read_keyboard_source(std::istream &in, std::vector<KeyboardEntry> &table,
                          const std::function<void(int line, const std::string &text)> &complain);

// The table file: character and scan code of entry k at bytes 2k and 2k + 1.
std::string keyboard_table_bytes(const std::vector<KeyboardEntry> &table);

}  // namespace tq::tools
