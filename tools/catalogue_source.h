// The readable catalogue source and the binary image tqmsgc writes from it, apart from the
// tool's files and options so that tests and the fuzzer use the same code.
//
// Source: one message a line, `<number> "<text>"`, the text with C escapes (\n \r \t \\ \"
// \xHH); `#` starts a comment line.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>

namespace tq::tools {

struct SourceError {
    int line;
    std::string what;
};

inline constexpr std::uint32_t kMaxMessageNumber = 0x7FFF;

// The messages by number; throws SourceError at the first bad line.
std::map<std::uint32_t, std::string> read_catalogue_source(std::istream &in);

// A header in the given form ("master", "bastor" or "zelvar"), an offset table indexed by
// message number, then the NUL-terminated texts. Numbers the source leaves out point at an
// empty text.
std::string build_catalogue_image(const std::map<std::uint32_t, std::string> &messages,
                                  const std::string &form);

}  // namespace tq::tools
