// Reading the keyboard table source.
#include "keyboard_source.h"

#include <array>
#include <optional>
#include <string_view>

// The tool's target sees src/ only; the public header sits next to it.
#include "../include/keys.h"

namespace tq::tools {
namespace {

// A key code written after a modifier prefix must be below this. A plain key code is bounded by
// kKeyboardEntries instead.
constexpr int kRangeSize = 350;  // plain keys and each modifier range

struct KeyName {
    std::string_view name;
    int code;
};

// #name stringizes the macro name, so the source uses the same names as keys.h, each paired with
// its value.
#define TQ_KEY(name) (KeyName{#name, name})
// Plain key codes with names; modified keys are written with a prefix (ALT+KEY_F10).
constexpr std::array kKeyNames = {
    TQ_KEY(KEY_BACKSPACE), TQ_KEY(KEY_TAB),      TQ_KEY(KEY_ENTER),
    TQ_KEY(KEY_ESC),       TQ_KEY(KEY_F1),       TQ_KEY(KEY_F2),
    TQ_KEY(KEY_F3),        TQ_KEY(KEY_F4),       TQ_KEY(KEY_F5),
    TQ_KEY(KEY_F6),        TQ_KEY(KEY_F7),       TQ_KEY(KEY_F8),
    TQ_KEY(KEY_F9),        TQ_KEY(KEY_F10),      TQ_KEY(KEY_F11),
    TQ_KEY(KEY_F12),       TQ_KEY(KEY_INSERT),   TQ_KEY(KEY_HOME),
    TQ_KEY(KEY_PGUP),      TQ_KEY(KEY_DELETE),   TQ_KEY(KEY_END),
    TQ_KEY(KEY_PGDN),      TQ_KEY(KEY_UP),       TQ_KEY(KEY_LEFT),
    TQ_KEY(KEY_DOWN),      TQ_KEY(KEY_RIGHT),    TQ_KEY(KEY_PRINTSCRN),
    TQ_KEY(KEY_SHIFT_TAB), TQ_KEY(KEY_ALT_TAB),  TQ_KEY(KEY_ALT_SHIFT_TAB),
    TQ_KEY(KEY_ALT_SPACE), TQ_KEY(KEY_CTRL_ESC), TQ_KEY(KEY_ALT_ALONE),
};
#undef TQ_KEY

struct Modifier {
    std::string_view prefix;
    int base;
};
// Prefixes are tried in this order and only one is taken. In "CTRL+SHIFT+X" the rest, "SHIFT+X",
// is read as a name and rejected.
constexpr std::array kModifiers = {
    Modifier{"ALT+", KEY_ALT_BASE},
    Modifier{"CTRL+", KEY_CTRL_BASE},
    Modifier{"SHIFT+", KEY_SHIFT_BASE},
};

// Reads one source line from left to right; `error` holds the first complaint.
class LineParser {
  public:
    // The parser keeps only a view of the text, so the string must outlive it. pos_ moves forward
    // as each field is read.
    explicit LineParser(std::string_view text) : text_(text) {}

    std::string error;

    // A '#' after blanks ends the line, so a comment may fill a line or follow the fields.
    bool at_end() {
        skip_blanks();
        return pos_ == text_.size() || text_[pos_] == '#';
    }

    // After a prefix, the code is added to the modifier's base: "ALT+'a'" reads 97 and returns
    // KEY_ALT_BASE + 97.
    std::optional<int> key_code() {
        skip_blanks();
        int base = 0;
        for (const Modifier &m : kModifiers) {
            if (text_.substr(pos_).starts_with(m.prefix)) {
                base = m.base;
                pos_ += m.prefix.size();
                break;
            }
        }
        std::optional<int> code = quoted_character();
        // A malformed quote sets error, so the number-or-name reading is skipped and the first
        // message stays.
        if (!code && error.empty()) code = number_or_name("key code", true);
        if (!code) return fail("missing key");
        int limit = base == 0 ? kKeyboardEntries : kRangeSize;
        if (*code >= limit) {
            return fail("key code " + std::to_string(*code) + " out of range 0-" +
                        std::to_string(limit - 1));
        }
        return base + *code;
    }

    std::optional<int> byte_value(const char *what, bool allow_quoted) {
        skip_blanks();
        // The scan code is read with allow_quoted false, so "'x'" there reaches number_or_name and
        // is reported as not a number.
        std::optional<int> value = allow_quoted ? quoted_character() : std::nullopt;
        if (!value && error.empty()) value = number_or_name(what, false);
        if (!value) return fail(std::string("missing ") + what);
        // No lower bound is needed: number_or_name accepts only digits, and quoted characters are
        // read unsigned.
        if (*value > 255) {
            return fail(std::string(what) + " " + std::to_string(*value) + " out of range 0-255");
        }
        return value;
    }

  private:
    // Returns nullopt so that callers can write return fail(...). Only the first message is kept.
    std::optional<int> fail(std::string text) {
        if (error.empty()) error = std::move(text);
        return std::nullopt;
    }

    void skip_blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    // 'x' with exactly one character between the quotes, no escapes.
    std::optional<int> quoted_character() {
        // A missing quote is not an error: the function returns nullopt with error still empty,
        // and the caller tries a number or a name instead.
        if (pos_ >= text_.size() || text_[pos_] != '\'') return std::nullopt;
        // "''", "'ab'" and a quote too near the end of the line all fail, because the character
        // two places on must be the closing quote.
        if (pos_ + 2 >= text_.size() || text_[pos_ + 2] != '\'') {
            return fail("a quoted character needs exactly one character between the quotes");
        }
        // The byte is read as unsigned, so characters above 127 give 128-255 rather than negative
        // values.
        int value = static_cast<unsigned char>(text_[pos_ + 1]);
        pos_ += 3;
        return end_of_field(value);
    }

    std::optional<int> number_or_name(const char *what, bool names_allowed) {
        size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t' &&
               text_[pos_] != '#') {
            ++pos_;
        }
        std::string_view word = text_.substr(start, pos_ - start);
        // An empty word returns nullopt without an error, which leaves the caller to report the
        // field as missing.
        if (word.empty()) return std::nullopt;
        if (word.find_first_not_of("0123456789") == std::string_view::npos) {
            // More than five digits are refused before stoi, so stoi cannot overflow. Up to 99999
            // passes on to the caller's range check.
            if (word.size() > 5) {
                return fail(std::string(what) + " " + std::string(word) + " out of range");
            }
            return std::stoi(std::string(word));
        }
        if (names_allowed) {
            for (const KeyName &k : kKeyNames) {
                if (k.name == word) return k.code;
            }
            return fail("unknown key name \"" + std::string(word) + "\"");
        }
        return fail("\"" + std::string(word) + "\" is not a number");
    }

    std::optional<int> end_of_field(int value) {
        // A quoted character must be followed by a blank, a '#' or the end of the line, so "'a'b"
        // fails.
        if (pos_ < text_.size() && text_[pos_] != ' ' && text_[pos_] != '\t' &&
            text_[pos_] != '#') {
            return fail("unexpected text after a quoted character");
        }
        return value;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

}  // namespace

// Each line reads the key code, the character and the scan code in that order. Each step runs only
// if the one before it gave a value, so the first failure's message is the one reported. Bad lines
// are passed to complain and reading goes on, so one pass reports all of them. table is indexed by
// code directly, so it must hold every index key_code can return.
bool read_keyboard_source(std::istream &in, std::vector<KeyboardEntry> &table,
                          const std::function<void(int line, const std::string &text)> &complain) {
    bool ok = true;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        // The CR is stripped so that files with CR LF line ends parse the same.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        LineParser p(text);
        if (p.at_end()) continue;
        std::optional<int> code = p.key_code();
        std::optional<int> character = code ? p.byte_value("character", true) : std::nullopt;
        std::optional<int> scan = character ? p.byte_value("scan code", false) : std::nullopt;
        if (scan && !p.at_end()) p.error = "unexpected text after the scan code";
        if (!p.error.empty()) {
            complain(line, p.error);
            ok = false;
            continue;
        }
        KeyboardEntry &entry = table[static_cast<std::size_t>(*code)];
        // A line of 0 marks an unused slot, which is why lines are numbered from 1. A repeated
        // code keeps the first entry and names the line that gave it.
        if (entry.line != 0) {
            complain(line, "key code " + std::to_string(*code) + " already given on line " +
                               std::to_string(entry.line));
            ok = false;
            continue;
        }
        entry = KeyboardEntry{static_cast<unsigned char>(*character),
                              static_cast<unsigned char>(*scan), line};
    }
    return ok;
}

// Two bytes per key, the character then the scan code, for the first kKeyboardEntries keys.
// Entries beyond that are left out, and a shorter table leaves the rest as zero bytes.
std::string keyboard_table_bytes(const std::vector<KeyboardEntry> &table) {
    std::string bytes(2 * kKeyboardEntries, '\0');
    for (std::size_t k = 0; k < table.size() && k < kKeyboardEntries; ++k) {
        bytes[2 * k] = static_cast<char>(table[k].character);
        bytes[2 * k + 1] = static_cast<char>(table[k].scan);
    }
    return bytes;
}

}  // namespace tq::tools
