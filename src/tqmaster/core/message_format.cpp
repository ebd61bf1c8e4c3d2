// A small printf-format reader: splits a text into literal runs and conversions, checks
// each conversion against an argument kind and formats one conversion at a time, so no
// unchecked text ever reaches printf.
#include "tqmaster/core/message_format.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace tq::catalogue {
namespace {

// What a conversion consumes: int, long or a text pointer.
enum class Want { Int, Long, Text };

// The largest width or precision accepted, so no message can ask for a huge field.
constexpr unsigned long kMaxFieldWidth = 4096;

// A text splits into pieces, each a literal followed by at most one conversion. The last piece has
// an empty conversion and holds the trailing literal.
struct Piece {
    std::string literal;     // text before the conversion (with %% already collapsed)
    std::string conversion;  // the whole conversion, e.g. "%-10s"; empty for the tail
    Want want = Want::Int;
};

// Parses one conversion starting at text[i] == '%'; returns its end and what it wants.
std::optional<std::pair<std::size_t, Want>> parse_conversion(std::string_view text,
                                                             std::size_t i) {
    // Flags may repeat and come in any order, as in "%-0+5d".
    std::size_t j = i + 1;
    while (j < text.size() && std::strchr("-+ #0", text[j])) ++j;
    // Widths and precisions are bounded: a catalogue asking for a field of millions of
    // characters would make every message cost that much memory.
    auto bounded_number = [&]() {
        // The limit is checked after each digit, so "%99999d" fails at 9999 and the value can
        // never overflow.
        unsigned long value = 0;
        while (j < text.size() && text[j] >= '0' && text[j] <= '9') {
            value = value * 10 + static_cast<unsigned long>(text[j] - '0');
            if (value > kMaxFieldWidth) return false;
            ++j;
        }
        return true;
    };
    // A '*' width is not a digit and reaches the final character check, where it is rejected;
    // arguments can therefore never supply widths.
    if (!bounded_number()) return std::nullopt;
    if (j < text.size() && text[j] == '.') {
        ++j;
        if (!bounded_number()) return std::nullopt;
    }
    int longs = 0, shorts = 0;
    while (j < text.size() && (text[j] == 'l' || text[j] == 'h')) {
        (text[j] == 'l' ? longs : shorts)++;
        ++j;
    }
    // The length modifier may be at most one 'l' or up to two 'h', never mixed: "%ld" and "%hhu"
    // pass, while "%lld", "%lh" and a text ending mid-conversion fail.
    if (j >= text.size() || longs > 1 || shorts > 2 || (longs && shorts)) return std::nullopt;
    char c = text[j];
    if (c == 's' && !longs && !shorts) return std::pair{j + 1, Want::Text};
    if (c == 'c' && !longs && !shorts) return std::pair{j + 1, Want::Int};
    // 'h' and 'hh' still consume an int. Floating, %p and %n conversions fall through to the
    // rejection below.
    if (std::strchr("diouxX", c)) return std::pair{j + 1, longs ? Want::Long : Want::Int};
    return std::nullopt;
}

std::optional<std::vector<Piece>> split(std::string_view text) {
    // For example, "a%db%%" splits into {"a", "%d", Int} and {"b%", ""}.
    std::vector<Piece> pieces(1);
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '%') {
            pieces.back().literal += text[i++];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '%') {
            pieces.back().literal += '%';
            i += 2;
            continue;
        }
        auto parsed = parse_conversion(text, i);
        // One bad conversion rejects the whole text.
        if (!parsed) return std::nullopt;
        pieces.back().conversion = std::string(text.substr(i, parsed->first - i));
        pieces.back().want = parsed->second;
        pieces.emplace_back();
        i = parsed->first;
    }
    return pieces;
}

Want want_of_kind(char kind) {
    // Only 's' and 'l' are told apart; any other kind character, such as 'd', means int.
    return kind == 's' ? Want::Text : kind == 'l' ? Want::Long : Want::Int;
}

Want want_of_arg(const MessageArg &arg) {
    switch (arg.kind) {
        case MessageArg::Kind::Text: return Want::Text;
        case MessageArg::Kind::Long: return Want::Long;
        default: return Want::Int;
    }
}

// Integers convert freely between int and long conversions; texts only to %s.
bool compatible(Want conversion, Want argument) {
    // Because of this rule, a long argument may meet a %d; format_one then passes the value as the
    // conversion's type, so the value is converted to int.
    return (conversion == Want::Text) == (argument == Want::Text);
}

template <typename Value>
std::string snprintf_string(const std::string &conversion, Value value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The first call only measures. A zero or negative result (empty output or an error) gives an
    // empty string, and the buffer gets one extra byte for the terminator, which is popped
    // afterwards.
    int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), conversion.c_str(), value);
#pragma GCC diagnostic pop
    out.pop_back();
    return out;
}

// The value's type follows the conversion, not the argument, so printf always receives the type
// the conversion names; MessageArg never holds a null text.
std::string format_one(const std::string &conversion, Want want, const MessageArg &arg) {
    switch (want) {
        case Want::Text: return snprintf_string(conversion, arg.text);
        case Want::Long: return snprintf_string(conversion, arg.number);
        case Want::Int: return snprintf_string(conversion, static_cast<int>(arg.number));
    }
    return {};
}

}  // namespace

bool text_fits_signature(std::string_view text, const char *signature) {
    // A null signature counts as "no arguments", so any conversion in the text then fails.
    if (!signature) signature = "";
    if (std::strcmp(signature, "-") == 0) return true;
    auto pieces = split(text);
    if (!pieces) return false;
    std::size_t kinds = std::strlen(signature);
    std::size_t used = 0;
    for (const auto &piece : *pieces) {
        if (piece.conversion.empty()) continue;
        // "%s at %d" fits "sd" or "sl", but not "s", which runs out of kinds, and not "ds", which
        // is a kind mismatch.
        if (used >= kinds || !compatible(piece.want, want_of_kind(signature[used]))) return false;
        ++used;
    }
    return true;
}

// For message 6 with the argument "us.kbd" this gives "message 6: us.kbd"; with no arguments it
// gives "message 6:".
std::string format_neutral(int number, MessageArgs args) {
    std::string out = "message " + std::to_string(number) + ":";
    const char *separator = " ";
    for (const auto &arg : args) {
        out += separator;
        out += arg.kind == MessageArg::Kind::Text ? std::string(arg.text) : std::to_string(arg.number);
        separator = ", ";
    }
    return out;
}

std::string format_message(int number, std::string_view text, MessageArgs args) {
    auto pieces = split(text);
    if (!pieces) return format_neutral(number, args);
    std::string out;
    std::size_t used = 0;
    // Arguments are consumed in order, and arguments left over are ignored.
    for (const auto &piece : *pieces) {
        out += piece.literal;
        if (piece.conversion.empty()) continue;
        // A missing or unfitting argument discards the output built so far and returns the neutral
        // form instead.
        if (used >= args.size() || !compatible(piece.want, want_of_arg(args[used])))
            return format_neutral(number, args);
        out += format_one(piece.conversion, piece.want, args[used++]);
    }
    return out;
}

}  // namespace tq::catalogue
