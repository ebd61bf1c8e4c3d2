// The keyboard file loader fed the name a slave sends and the bytes of a file, then the key
// look-ups over whatever table is loaded. A name that is not a bare file name never loads; a
// file of the fuzzer's bytes under a bare name loads exactly its first 2800 bytes or, when
// shorter, leaves the table as it was; no key code reads outside the table.
// Input: a byte of keyboard mode and shift state, the name up to a NUL, the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tqmaster/core/key_record.h"
#include "tqmaster/core/keyboard_file.h"

namespace {

namespace keys = tq::keys;
namespace fs = std::filesystem;

// The only place the loader may look in: PATH names this folder alone. It lies in the
// working folder, beside the fuzzer's own files (the test script removes them all).
const fs::path &folder() {
    static const fs::path path = [] {
        fs::path made = fs::absolute("keyboard-fuzz-files");
        fs::create_directories(made);
        setenv("PATH", made.c_str(), 1);
        return made;
    }();
    return path;
}

struct RemoveFile {
    fs::path path;
    ~RemoveFile() {
        std::error_code ignored;
        if (!path.empty()) fs::remove(path, ignored);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1) return 0;
    const int mode = data[0] & 3;
    const std::uint16_t shift_state = static_cast<std::uint16_t>((data[0] >> 2) * 0x41);
    std::string_view rest(reinterpret_cast<const char *>(data + 1), size - 1);
    std::string name(rest.substr(0, std::min<std::size_t>(rest.find('\0'), 255)));
    std::string_view bytes = rest.substr(std::min(rest.size(), name.size() + 1));

    const bool bare = keys::is_bare_file_name(name);
    // A bare name that fits a file name gets the file; others must not reach the disk.
    const bool written = bare && name.size() < 200 && name != "." && !fs::exists(name);
    RemoveFile file{written ? folder() / name : fs::path()};
    folder();
    if (written) std::ofstream(file.path, std::ios::binary) << bytes;

    std::vector<std::uint8_t> table(keys::kKeyboardTableSize, 0x5A);
    const std::vector<std::uint8_t> before = table;
    keys::KeyboardLoad result = keys::load_keyboard_file(name, table);
    if (!bare && result != keys::KeyboardLoad::kNotFound) std::abort();
    if (written) {
        if (bytes.size() >= keys::kKeyboardTableSize) {
            if (result != keys::KeyboardLoad::kLoaded ||
                std::string_view(reinterpret_cast<const char *>(table.data()), table.size()) !=
                    bytes.substr(0, keys::kKeyboardTableSize))
                std::abort();
        } else if (result != keys::KeyboardLoad::kTooShort) {
            std::abort();
        }
    }
    if (result != keys::KeyboardLoad::kLoaded && table != before) std::abort();
    if (table.size() != keys::kKeyboardTableSize) std::abort();

    std::string shifted(bytes.substr(0, 100));
    keys::Keyboard keyboard{table, mode, shift_state, shifted};
    for (unsigned code = 0; code < 1500; ++code) {
        keys::KeyRecord record = keys::key_record(code, keyboard);
        bool empty = keys::entry_is_empty(code, keyboard);
        if (code >= keys::kTableEntries && !empty) std::abort();
        if (mode != 1 && empty && code >= 256 && record.character != 0) std::abort();
    }
    return 0;
}
