// The text of a single-line edit control with its selection (an anchor and a caret), its
// length limit and the word positions that Ctrl+arrows and double clicks use. No window
// calls: the edit's procedure turns messages into these operations.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace w32::controls {

class EditText {
  public:
    static constexpr std::size_t kDefaultLimit = 32767;
    static constexpr std::size_t kLargestLimit = 0x7FFFFFFE;

    explicit EditText(std::string text = {}) : text_(std::move(text)) {}

    const std::string& text() const { return text_; }
    std::size_t size() const { return text_.size(); }
    std::size_t anchor() const { return anchor_; }
    std::size_t caret() const { return caret_; }
    std::size_t selection_start() const { return anchor_ < caret_ ? anchor_ : caret_; }
    std::size_t selection_end() const { return anchor_ < caret_ ? caret_ : anchor_; }
    bool has_selection() const { return anchor_ != caret_; }
    std::string_view selected() const;

    std::size_t limit() const { return limit_; }
    // 0 lifts the limit as far as it goes.
    void set_limit(std::size_t limit) { limit_ = limit ? limit : kLargestLimit; }

    // Replaces the whole text, whatever the limit, and puts the caret at the start.
    void assign(std::string text);
    // A selection as EM_SETSEL gives it: a negative start only drops the selection, a
    // negative end stands for the end of the text; the caret goes to `end`.
    void select(long start, long end);
    void move_caret(std::size_t to, bool extend);

    // How many characters the limit still lets replace the selection.
    std::size_t room() const;

    struct Replaced {
        bool changed = false;
        bool cut = false;  // the limit left part of the insertion out
    };
    // Replaces the selection with as much of `insert` as the limit leaves room for; the
    // caret ends after the insertion.
    Replaced replace_selection(std::string_view insert);
    bool erase_selection();
    // Backspace and Delete: the selection when there is one, else one character.
    bool erase_backward();
    bool erase_forward();

    // Where Ctrl+Left and Ctrl+Right go from `from`.
    std::size_t word_left(std::size_t from) const;
    std::size_t word_right(std::size_t from) const;
    // [start, end) of the word, or of the run of blanks, at `pos`.
    std::pair<std::size_t, std::size_t> word_at(std::size_t pos) const;

  private:
    bool blank(std::size_t i) const;
    std::string text_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    std::size_t limit_ = kDefaultLimit;
};

}  // namespace w32::controls
