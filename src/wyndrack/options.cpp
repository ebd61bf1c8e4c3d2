#include "wyndrack/options.h"

#include <cctype>
#include <cstring>

namespace wr {
namespace {

bool is_option(const char* word, char letter) {
    return word[0] == '/' && std::tolower(static_cast<unsigned char>(word[1])) == letter;
}

// The value after the option's two characters, past spaces and equal signs; when nothing
// is left there, the next word (consumed).
std::string option_value(const std::vector<const char*>& words, std::size_t& i) {
    const char* value = words[i] + 2;
    while (*value == ' ' || *value == '=') ++value;
    if (*value == '\0' && i + 1 < words.size()) return words[++i];
    return value;
}

// Says which option a longer argument was taken as (and, for one with a value, what value).
void note_long_argument(StartOptions& options, const char* word, const char* meaning,
                        const std::string* value = nullptr) {
    if (std::strlen(word) <= 2) return;
    std::string line = "wyndrack: argument \"" + std::string(word) + "\" taken as option /" +
                       static_cast<char>(std::tolower(static_cast<unsigned char>(word[1]))) + " (" + meaning + ")";
    if (value) line += " with the value \"" + *value + "\"";
    options.notes.push_back(std::move(line));
}

}  // namespace

StartOptions read_start_options(const std::vector<const char*>& words) {
    StartOptions options;
    bool error_named = false, log_named = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const char* word = words[i];
        if (!word || std::strlen(word) < 2) continue;
        if (is_option(word, 'c')) {
            options.config_file = option_value(words, i);
            note_long_argument(options, word, "config tables", &options.config_file);
        } else if (is_option(word, 'd')) {
            options.delete_old_files = true;
            note_long_argument(options, word, "delete the old log and error files");
        } else if (is_option(word, 'e') || is_option(word, 'l')) {
            const bool error = is_option(word, 'e');
            bool& named = error ? error_named : log_named;
            if (named) {
                options.duplicate_error = error ? 1035 : 1037;
                options.duplicate_message = error ? "You may only specify one error log"
                                                  : "You may only specify one log file";
                return options;
            }
            named = true;
            std::string& file = error ? options.error_file : options.log_file;
            file = option_value(words, i);
            note_long_argument(options, word, error ? "error file" : "log file", &file);
        } else if (is_option(word, 'q')) {
            options.quit_at_end = true;
            note_long_argument(options, word, "exit at the end");
        } else if (is_option(word, 'v')) {
            options.keep_visible = true;
            note_long_argument(options, word, "keep the test window visible");
        }
    }
    return options;
}

}  // namespace wr
