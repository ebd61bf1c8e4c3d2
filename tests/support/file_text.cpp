/*
 * Whole-file reads and writes in binary mode, so bytes pass through unchanged. Reading an
 * unopenable file gives an empty string, while writing throws.
 */
#include "support/file_text.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tqtest {

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace tqtest
