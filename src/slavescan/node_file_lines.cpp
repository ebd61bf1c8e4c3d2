// Node file lines. The config reader takes a backslash in a quoted value as an escape (\n,
// \r, \t, \b, \f, \v for their controls, any other character for itself): names from the
// network are written through the same rules, so a quote, a backslash or a line break in an
// advertised name cannot break its row.
#include "slavescan/node_file_lines.h"

#include <cstdio>

namespace tq::slavescan {
namespace {

constexpr std::string_view kTable = "SAP_TEMPLATE";
constexpr std::size_t kIdentifierWidth = 21;

std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\v': out += "\\v"; break;
            default: out += c; break;
        }
    }
    return out;
}

// Positions [from, from + width) of the name, cut at its end, padded with blanks to
// `pad` characters (the "%-N.Ns" of the classic line).
std::string part(std::string_view name, std::size_t from, std::size_t width, std::size_t pad) {
    std::string text(from < name.size() ? name.substr(from, width) : std::string_view());
    if (text.size() < pad) text.resize(pad, ' ');
    return text;
}

std::string quoted(std::string_view text) { return "\"" + escaped(text) + "\""; }

bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

}  // namespace

std::string node_file_path(const std::optional<std::string> &given, const char *work) {
    // An empty TQWORK names no directory, as for the test programs: the file stays in the
    // current one rather than landing at the file system's root.
    if (work && *work == '\0') work = nullptr;
    if (given) {
        if (!work || given->find_first_of("\\/:") != std::string::npos) return *given;
        std::string path = work;
        if (!is_separator(path.back())) path += '/';
        return path + *given;
    }
    if (!work) return "NODE.CFG";
    std::string path = work;
    if (path.back() != '\\' && path.back() != '/') path += '/';
    return path + "NODE.CFG";
}

std::string template_line() {
    return "TEMPLATE " + std::string(kTable) +
           " NODE: SHORTNAME: OSNAME: SHELL: DRIVER: FIELD: FULLNAME:\n";
}

std::string data_line(std::string_view identifier, std::string_view sap_name) {
    std::string line(kTable);
    line += " " + quoted(part(identifier, 0, kIdentifierWidth, kIdentifierWidth));
    // Positions 18-25 and 26-37 of the name, joined with "/", are the address it carries.
    std::string carried = part(sap_name, 17, 8, 0) + "/" + part(sap_name, 25, 12, 0);
    if (carried == identifier) {
        line += " " + quoted(part(sap_name, 0, 3, 3));
        line += " " + quoted(part(sap_name, 3, 6, 6));
        line += " " + quoted(part(sap_name, 9, 4, 4));
        line += " " + quoted(part(sap_name, 13, 4, 4));
        line += " " + quoted(part(sap_name, 37, 10, 0));
    } else {
        line += " \"\" \"\" \"\" \"\" \"\"";
    }
    line += " " + quoted(sap_name) + "\n";
    return line;
}

std::optional<std::string> unlock_identifier(std::string_view piece) {
    if (piece.size() < kTable.size()) return std::nullopt;
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        char c = piece[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != kTable[i]) return std::nullopt;
    }
    std::size_t quote = piece.find('"');
    if (quote == std::string_view::npos) return std::nullopt;
    std::string_view rest = piece.substr(quote + 1, kIdentifierWidth);
    if (std::size_t end = rest.find_first_of("\r\n"); end != std::string_view::npos)
        rest = rest.substr(0, end);
    return std::string(rest);
}

}  // namespace tq::slavescan
