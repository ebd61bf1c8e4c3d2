// Tokens of a config line, walked character by character so that a second byte of a
// double-byte character is never taken for a quote, escape or separator.
#include "config/config_tokens.h"

#include <array>
#include <cstring>

#include "config/config_chars.h"
#include "text/dbcs.h"
#include "text/text_state.h"

namespace tq::config {
namespace {

void append_char(std::string &text, const char *p) {
    text.append(p, text::char_size(p));
}

// The control character an escape letter stands for, or null for a plain character.
const char *escaped_control(const char *p) {
    const auto &chars = text::text_state().chars;
    const std::array<std::pair<const char *, const char *>, 6> escapes{{
        {chars.escape_line_feed.data(), chars.line_feed.data()},
        {chars.escape_carriage_return.data(), chars.carriage_return.data()},
        {chars.escape_tab.data(), chars.tab.data()},
        {chars.escape_backspace.data(), chars.backspace.data()},
        {chars.escape_form_feed.data(), chars.form_feed.data()},
        {chars.escape_vertical_tab.data(), chars.vertical_tab.data()},
    }};
    for (const auto &[letter, control] : escapes) {
        if (is_char(p, letter)) return control;
    }
    return nullptr;
}

}  // namespace

Token Tokenizer::next() {
    while (*position_ && text::is_separator(position_)) position_ = text::next_char(position_);
    if (!*position_) return {};
    if (is_char(position_, text::text_state().chars.double_quote.data())) return read_quoted();
    return read_unquoted();
}

Token Tokenizer::read_quoted() {
    const auto &chars = text::text_state().chars;
    Token token{Token::Kind::Unterminated, {}};
    const char *p = text::next_char(position_);
    while (*p) {
        if (is_char(p, chars.double_quote.data())) {
            token.kind = Token::Kind::Quoted;
            p = text::next_char(p);
            break;
        }
        if (is_char(p, chars.backslash.data())) {
            p = text::next_char(p);
            if (!*p) break;  // an escape at the end leaves the quote open
            if (const char *control = escaped_control(p))
                token.text += control;
            else
                append_char(token.text, p);
        } else {
            append_char(token.text, p);
        }
        p = text::next_char(p);
    }
    position_ = p;
    return token;
}

Token Tokenizer::read_unquoted() {
    Token token{Token::Kind::Unquoted, {}};
    const char *p = position_;
    while (*p && !text::is_separator(p)) {
        append_char(token.text, p);
        p = text::next_char(p);
    }
    position_ = p;
    return token;
}

}  // namespace tq::config
