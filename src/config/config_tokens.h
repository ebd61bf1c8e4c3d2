// Splitting a logical line of a config file into tokens: unquoted words between separators
// and quoted values with escapes.
#pragma once

#include <string>

namespace tq::config {

struct Token {
    enum class Kind {
        None,          // the line has no further token
        Unquoted,      // a word up to the next separator
        Quoted,        // a value between double quotes, escapes resolved
        Unterminated,  // a quote (or an escape) left open at the end of the line
    };
    Kind kind = Kind::None;
    std::string text;
};

class Tokenizer {
  public:
    // `line` must outlive the tokenizer.
    explicit Tokenizer(const std::string &line) : position_(line.c_str()) {}

    Token next();

  private:
    Token read_quoted();
    Token read_unquoted();

    const char *position_;
};

}  // namespace tq::config
