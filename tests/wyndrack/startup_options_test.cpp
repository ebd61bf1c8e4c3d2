// The test's command line: splitting it into words and reading the library's options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wyndrack/arguments.h"
#include "wyndrack/options.h"

namespace {

// The words are returned from index 1 onward, so argv[0] is never among them, and an empty or null
// line gives no words. length receives split_command_line's result, which the length test shows to
// be the count of characters kept.
std::vector<std::string> words_of(const char* command_line, int* length = nullptr) {
    wr::Arguments args;
    int n = wr::split_command_line(args, command_line);
    if (length) *length = n;
    std::vector<std::string> words;
    for (int i = 1; i < args.argc; ++i) words.emplace_back(args.argv[static_cast<std::size_t>(i)]);
    return words;
}

// Only spaces separate words. Quotes stay in the word as characters and group nothing, and a tab
// stays inside its word. Runs of spaces, and spaces at either end, give no empty words.
TEST(CommandLine, SplitsAtSpacesOnly) {
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"  /e  err.txt   /V ", {"/e", "err.txt", "/V"}},
        {"\"quoted words\" stay\tapart", {"\"quoted", "words\"", "stay\tapart"}},
    };
    for (const auto& c : cases) EXPECT_EQ(words_of(c.line), c.words) << '"' << c.line << '"';
    EXPECT_EQ(words_of(nullptr), std::vector<std::string>{});
}

// Of 25 words only the first 19 are kept. For "a " followed by 400 x's, 255 characters are kept:
// "a" and its space take 2, which leaves 253 x's in the second word.
TEST(CommandLine, KeepsNineteenWordsAndTwoHundredFiftyFiveCharacters) {
    std::string line;
    for (int i = 1; i <= 25; ++i) line += "w" + std::to_string(i) + " ";
    auto words = words_of(line.c_str());
    ASSERT_EQ(words.size(), 19u);
    EXPECT_EQ(words.front(), "w1");
    EXPECT_EQ(words.back(), "w19");

    int length = 0;
    const std::string long_word(400, 'x');
    words = words_of(("a " + long_word).c_str(), &length);
    EXPECT_EQ(length, 255);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[1], std::string(253, 'x'));
}

// This is the same split as words_of, but the words are pointers into args' argv, and args lasts
// only until this function returns.
wr::StartOptions options_of(const char* line) {
    wr::Arguments args;
    wr::split_command_line(args, line);
    std::vector<const char*> words;
    for (int i = 1; i < args.argc; ++i) words.push_back(args.argv[static_cast<std::size_t>(i)]);
    return wr::read_start_options(words);
}

// Only a word's first two characters choose the option, in either case ("/Quiet", "/delete"). /c,
// /e and /l take the rest of the word, after an optional '=', as their value. When that rest is
// empty they take the next word, whatever it is, so "/e /l x" gives the error file "/l". A
// value-taking option that is the last word sets nothing, and unknown letters or a bare "/" are
// ignored.
TEST(StartOptions, ReadsEachOptionOverItsTwoCharacters) {
    const struct {
        const char* line;
        std::string config, error, log;
        bool remove, quit, visible;
    } cases[] = {
        {"/e err.txt /l=log.txt /V", "", "err.txt", "log.txt", false, false, true},
        {"/delete /Quiet /visible", "", "", "", true, true, true},
        {"/c= tables.cfg /Lrun.log", "tables.cfg", "", "run.log", false, false, false},
        {"/C", "", "", "", false, false, false},  // a value-taking option at the end
        {"/e /l x", "", "/l", "", false, false, false},  // the next word is the value, whatever it is
        {"plain words /x /", "", "", "", false, false, false},
    };
    for (const auto& c : cases) {
        const wr::StartOptions o = options_of(c.line);
        EXPECT_EQ(o.config_file, c.config) << c.line;
        EXPECT_EQ(o.error_file, c.error) << c.line;
        EXPECT_EQ(o.log_file, c.log) << c.line;
        EXPECT_EQ(o.delete_old_files, c.remove) << c.line;
        EXPECT_EQ(o.quit_at_end, c.quit) << c.line;
        EXPECT_EQ(o.keep_visible, c.visible) << c.line;
        EXPECT_EQ(o.duplicate_error, 0) << c.line;
    }
}

// A second /e or /l sets duplicate_error and its message and stops the reading, so nothing after
// it applies. In the second case the later "/e err.txt" never sets error_file. In "/e /e /e x" the
// first /e takes the second as its value, and the third /e is the duplicate.
TEST(StartOptions, ASecondErrorOrLogFileStopsWithItsError) {
    const struct {
        const char* line;
        short error;
        const char* message;
        std::string error_file, log_file;
    } cases[] = {
        {"/e first.txt /e second.txt /l log.txt", 1035, "You may only specify one error log",
         "first.txt", ""},
        {"/l a.log /v /L=b.log /e err.txt", 1037, "You may only specify one log file", "", "a.log"},
        {"/e /e /e x", 1035, "You may only specify one error log", "/e", ""},
    };
    for (const auto& c : cases) {
        const wr::StartOptions o = options_of(c.line);
        EXPECT_EQ(o.duplicate_error, c.error) << c.line;
        EXPECT_STREQ(o.duplicate_message, c.message) << c.line;
        EXPECT_EQ(o.error_file, c.error_file) << c.line;
        EXPECT_EQ(o.log_file, c.log_file) << c.line;
    }
}

// The rule stays (two characters decide), but an argument longer than its option is named
// with the option it was taken as, so a path read as /d does not delete files unnoticed.
TEST(StartOptions, SaysWhichLongerArgumentWasTakenAsWhichOption) {
    // A word exactly as long as its option ("/d", "/c cfg") gives no note. Words that do not start
    // with "/" give none, and neither does an unknown letter such as "/x/y". When a note's value
    // comes from the same word it is named, so "/config" is read as /c with the value "onfig".
    const struct {
        const char* line;
        std::vector<std::string> notes;
    } cases[] = {
        {"/l run.log /e err.txt /d /q /v /c cfg", {}},
        {"/data/x", {"wyndrack: argument \"/data/x\" taken as option /d (delete the old log and error files)"}},
        {"/Lrun.log /var/tmp",
         {"wyndrack: argument \"/Lrun.log\" taken as option /l (log file) with the value \"run.log\"",
          "wyndrack: argument \"/var/tmp\" taken as option /v (keep the test window visible)"}},
        {"/e= err.txt /quiet /config x.cfg",
         {"wyndrack: argument \"/e=\" taken as option /e (error file) with the value \"err.txt\"",
          "wyndrack: argument \"/quiet\" taken as option /q (exit at the end)",
          "wyndrack: argument \"/config\" taken as option /c (config tables) with the value \"onfig\""}},
        {"./data/x /x/y plain", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(options_of(c.line).notes, c.notes) << c.line;
}

}  // namespace
