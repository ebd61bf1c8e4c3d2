// Reading the catalogue source and building the binary image.
#include "catalogue_source.h"

#include "tqmaster/core/catalogue_format.h"

namespace tq::tools {
namespace {

// Gives 0-15 for a hex digit in either case. Any other character gives -1, which decode_text
// treats as a missing digit.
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
    // The loop ends at the first unescaped quote. An escaped quote is consumed by the switch, so
    // it never ends the loop.
    for (; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\0') throw SourceError{line_number, "a text cannot hold NUL"};
        if (line[i] != '\\') {
            text += line[i];
            continue;
        }
        // A backslash as the last character leaves i at line.size(), and this is then reported as
        // an unterminated text.
        if (++i >= line.size()) break;
        switch (line[i]) {
            case 'n': text += '\n'; break;
            case 'r': text += '\r'; break;
            case 't': text += '\t'; break;
            case '\\': text += '\\'; break;
            case '"': text += '"'; break;
            case 'x': {
                // Both digits are required: in "\x4" followed by the closing quote, the quote is
                // not a hex digit. A position past the end of the line counts as -1.
                int high = i + 1 < line.size() ? hex_digit(line[i + 1]) : -1;
                int low = i + 2 < line.size() ? hex_digit(line[i + 2]) : -1;
                if (high < 0 || low < 0) throw SourceError{line_number, "\\x needs two hex digits"};
                // "\x00" is refused just like a raw NUL, because build_catalogue_image ends each
                // text with a NUL and the text would be cut short there.
                if (high == 0 && low == 0) throw SourceError{line_number, "a text cannot hold NUL"};
                text += static_cast<char>(high * 16 + low);
                // This skips the two digits, and the loop's ++i then moves past the second one.
                i += 2;
                break;
            }
            default: throw SourceError{line_number, std::string("unknown escape \\") + line[i]};
        }
    }
    if (i >= line.size()) throw SourceError{line_number, "unterminated text"};
    // Only spaces, tabs and CR may follow the closing quote, so a comment after the text is an
    // error.
    if (line.find_first_not_of(" \t\r", i + 1) != std::string::npos)
        throw SourceError{line_number, "text after the closing quote"};
    return text;
}

// Writes value little-endian into four bytes that must already exist at at. For example, 0x104
// becomes the bytes 04 01 00 00. build_catalogue_image appends the table before writing into it.
void put32(std::string &out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// zelvar gets a zero-filled header of kZelvarTableOffset bytes with the signature at its start.
// The other forms get the signature, fixed text lines, a 0x1A byte and then AfterMark - 1 NUL
// bytes, so the table begins AfterMark bytes past the 0x1A byte.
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

}  // namespace

std::map<std::uint32_t, std::string> read_catalogue_source(std::istream &in) {
    std::map<std::uint32_t, std::string> messages;
    std::string line;
    int line_number = 0;
    while (std::getline(in, line)) {
        ++line_number;
        std::size_t start = line.find_first_not_of(" \t\r");
        // Blank lines and lines whose first non-blank character is '#' are skipped, but
        // line_number still counts them, so errors name the real source line.
        if (start == std::string::npos || line[start] == '#') continue;
        std::size_t end = start;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
        if (end == start) throw SourceError{line_number, "expected a message number"};
        // Read digit by digit, stopping past the limit: a long run of digits is an error of
        // the line, not an overflow.
        std::uint32_t number = 0;
        // The loop stops once number passes the limit, so it adds at most one digit past it. With
        // the limit 32767, "99999999999" stops at 99999 and is reported instead of wrapping
        // around.
        for (std::size_t i = start; i < end && number <= kMaxMessageNumber; ++i)
            number = number * 10 + static_cast<std::uint32_t>(line[i] - '0');
        if (number > kMaxMessageNumber)
            throw SourceError{line_number, "message number above " +
                                               std::to_string(kMaxMessageNumber)};
        // Only spaces and tabs may come between the number and the quote, so "12x" fails here.
        std::size_t quote = line.find_first_not_of(" \t", end);
        if (quote == std::string::npos || line[quote] != '"')
            throw SourceError{line_number, "expected a quoted text after the number"};
        // Duplicates are refused even when the texts match. The check comes before decoding, so a
        // duplicate that also has a bad text is reported as the duplicate.
        if (messages.count(number))
            throw SourceError{line_number, "message " + std::to_string(number) + " given twice"};
        messages[number] = decode_text(line, quote, line_number);
    }
    return messages;
}

std::string build_catalogue_image(const std::map<std::uint32_t, std::string> &messages,
                                  const std::string &form) {
    std::string image = header_for(form);
    std::size_t table = image.size();
    // count is the highest number plus one, which makes the table dense: the messages {3, 7} give
    // 8 slots. An empty map still gets one slot, and it points at the empty text.
    std::uint32_t count = messages.empty() ? 1 : messages.rbegin()->first + 1;
    image.append(4ull * count, '\0');
    // One shared empty text for every number the source leaves out.
    std::uint32_t empty_offset = static_cast<std::uint32_t>(image.size() - table);
    image += '\0';
    for (std::uint32_t n = 0; n < count; ++n) put32(image, table + 4ull * n, empty_offset);
    for (const auto &[number, text] : messages) {
        // Texts follow one another in ascending number order, because std::map iterates sorted.
        // For {3:"ab"}, count is 4 and the empty text is at 16. Slot 3 gets 17, and "ab" with its
        // NUL fills 17-19.
        put32(image, table + 4ull * number, static_cast<std::uint32_t>(image.size() - table));
        image += text;
        image += '\0';
    }
    return image;
}

}  // namespace tq::tools
