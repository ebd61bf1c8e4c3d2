// tqmsgc: writes a binary message catalogue from its readable source.
//
// Source: one message a line, `<number> "<text>"`, the text with C escapes (\n \r \t \\ \"
// \xHH); `#` starts a comment line. Output: a header in one of the three catalogue forms,
// an offset table indexed by message number, then the NUL-terminated texts. Numbers the
// source does not list point at an empty text.
#include <getopt.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tqmaster/core/catalogue_format.h"

namespace {

struct SourceError {
    int line;
    std::string what;
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes the quoted text that starts at line[pos] == '"'.
std::string decode_text(const std::string &line, std::size_t pos, int line_number) {
    std::string text;
    std::size_t i = pos + 1;
    for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        if (++i >= line.size()) break;
        switch (line[i]) {
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case '\\': text += '\\'; break;
            case '"': text += '"'; break;
            case 'x': {
                int high = i + 1 < line.size() ? hex_digit(line[i + 1]) : -1;
                int low = i + 2 < line.size() ? hex_digit(line[i + 2]) : -1;
                if (high < 0 || low < 0) throw SourceError{line_number, "\\x needs two hex digits"};
                if (high == 0 && low == 0) throw SourceError{line_number, "a text cannot hold NUL"};
                text += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default: throw SourceError{line_number, std::string("unknown escape \\") + line[i]};
        }
    }
    if (i >= line.size()) throw SourceError{line_number, "unterminated text"};
    if (line.find_first_not_of(" \t\r", i + 1) != std::string::npos)
        throw SourceError{line_number, "text after the closing quote"};
    return text;
}

std::map<std::uint32_t, std::string> read_source(std::istream &in) {
    std::map<std::uint32_t, std::string> messages;
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        std::size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        std::size_t end = start;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
        if (end == start) throw SourceError{line_number, "expected a message number"};
        unsigned long number = std::stoul(line.substr(start, end - start));
        if (number > 0x7FFF) throw SourceError{line_number, "message number above 32767"};
        std::size_t quote = line.find_first_not_of(" \t", end);
        if (quote == std::string::npos || line[quote] != '"')
            throw SourceError{line_number, "expected a quoted text after the number"};
        if (messages.count(number))
            throw SourceError{line_number, "message " + std::to_string(number) + " given twice"};
        messages[static_cast<std::uint32_t>(number)] = decode_text(line, quote, line_number);
    }
    return messages;
}

void put32(std::string &out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string header_for(const std::string &form) {
    using namespace tq::catalogue;
    if (form == "zelvar") {
        std::string header(kZelvarTableOffset, '\0');
        header.replace(0, kZelvarSignature.size(), kZelvarSignature);
        return header;
    }
    std::string header = std::string(form == "bastor" ? kBastorSignature : kMasterSignature) +
                         " message catalogue\r\nTarquill\r\n\x1A";
    header.append((form == "bastor" ? kBastorTableAfterMark : kMasterTableAfterMark) - 1, '\0');
    return header;
}

std::string build_image(const std::map<std::uint32_t, std::string> &messages,
                        const std::string &form) {
    std::string image = header_for(form);
    std::size_t table = image.size();
    std::uint32_t count = messages.empty() ? 1 : messages.rbegin()->first + 1;
    image.append(4ull * count, '\0');
    // One shared empty text for every number the source leaves out.
    std::uint32_t empty_offset = static_cast<std::uint32_t>(image.size() - table);
    image += '\0';
    for (std::uint32_t n = 0; n < count; ++n) put32(image, table + 4ull * n, empty_offset);
    for (const auto &[number, text] : messages) {
        put32(image, table + 4ull * number, static_cast<std::uint32_t>(image.size() - table));
        image += text;
        image += '\0';
    }
    return image;
}

int usage(const char *program) {
    std::cerr << "usage: " << program << " [--form master|bastor|zelvar] SOURCE OUTPUT\n";
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    std::string form = "master";
    static const option options[] = {{"form", required_argument, nullptr, 'f'},
                                     {"help", no_argument, nullptr, 'h'},
                                     {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "f:h", options, nullptr)) != -1;) {
        if (c == 'f') form = optarg;
        else return usage(argv[0]);
    }
    if (form != "master" && form != "bastor" && form != "zelvar") return usage(argv[0]);
    if (argc - optind != 2) return usage(argv[0]);
    std::string source_path = argv[optind], output_path = argv[optind + 1];

    std::ifstream in(source_path);
    if (!in) {
        std::cerr << source_path << ": cannot open\n";
        return 1;
    }
    std::map<std::uint32_t, std::string> messages;
    try {
        messages = read_source(in);
    } catch (const SourceError &error) {
        std::cerr << source_path << ":" << error.line << ": " << error.what << "\n";
        return 1;
    }
    std::string image = build_image(messages, form);
    // Written beside the output and renamed, so a failed run never leaves half a catalogue.
    std::string temporary = output_path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(image.data(), static_cast<std::streamsize>(image.size()));
        if (!out) {
            std::cerr << temporary << ": cannot write\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output_path.c_str()) != 0) {
        std::cerr << output_path << ": cannot write\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
