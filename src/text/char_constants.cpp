// The character constants: built-in values and their replacement from the catalogue, so a
// translated catalogue can swap in full-width or other characters.
#include "text/char_constants.h"

#include <algorithm>
#include <cstring>

#include "text/dbcs.h"
#include "text/text_state.h"

namespace tq::text {
namespace {

template <std::size_t N>
void assign_text(std::array<char, N> &destination, const char *text) {
    if (text && *text) copy_bounded(destination.data(), text, N);
}

// A constant's text is exactly one character. The lead-byte table is still empty at
// start-up, so a two-byte text (a full-width colon) is taken whole rather than cut.
void assign_one(CharConstant &destination, const char *text) {
    if (!text || !*text) return;
    std::size_t n = std::min<std::size_t>(std::strlen(text), 2);
    std::memcpy(destination.data(), text, n);
    destination[n] = '\0';
}

}  // namespace

void reset_char_constants() { text_state().chars = CharConstants{}; }

void load_char_constants(const std::function<const char *(int)> &message_text) {
    CharConstants &c = text_state().chars;
    struct OneChar {
        int message;
        CharConstant CharConstants::*member;
    };
    static constexpr OneChar kOneChar[] = {
        {182, &CharConstants::double_quote},
        {92, &CharConstants::space},
        {93, &CharConstants::equals},
        {122, &CharConstants::colon},
        {188, &CharConstants::tab},
        {85, &CharConstants::backslash},
        {84, &CharConstants::slash},
        {235, &CharConstants::one_char_wildcard},
        {236, &CharConstants::many_char_wildcard},
        {183, &CharConstants::backspace},
        {351, &CharConstants::form_feed},
        {352, &CharConstants::vertical_tab},
        {185, &CharConstants::escape_line_feed},
        {349, &CharConstants::escape_carriage_return},
        {350, &CharConstants::escape_tab},
        {184, &CharConstants::escape_backspace},
        {353, &CharConstants::escape_vertical_tab},
        {354, &CharConstants::escape_form_feed},
        {438, &CharConstants::arrow_down},
        {200, &CharConstants::comment},
    };
    for (const auto &entry : kOneChar) assign_one(c.*entry.member, message_text(entry.message));
    assign_text(c.prompt_marker, message_text(113));
    assign_text(c.separators, message_text(186));
    assign_text(c.shifted_chars, message_text(121));
}

}  // namespace tq::text
