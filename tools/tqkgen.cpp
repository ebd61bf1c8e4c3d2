// tqkgen: builds the keyboard table file (1400 entries of character and scan code, 2800
// bytes) from its readable source, data/standard_kbd.txt.
//
//   tqkgen <source.txt> <output.TQK>
//
// Source line: <key> <character> <scan code> [# comment]; the format is described at the top
// of data/standard_kbd.txt. Every error is reported as "file:line: text"; on any error the
// exit status is 1 and the output file is neither created nor changed.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "keyboard_source.h"

namespace {

// A file written under a temporary name beside its destination, removed unless committed,
// so that a failed run never leaves a partial table behind.
class PendingFile {
  public:
    explicit PendingFile(const std::filesystem::path &target)
        : target_(target),
          temporary_(target.string() + ".tmp" + std::to_string(static_cast<long>(getpid()))) {}
    ~PendingFile() {
        if (!committed_) {
            std::error_code ignored;
            std::filesystem::remove(temporary_, ignored);
        }
    }
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;

    bool write(const std::string &bytes) {
        std::ofstream out(temporary_, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        return static_cast<bool>(out);
    }
    bool commit() {
        std::error_code failed;
        std::filesystem::rename(temporary_, target_, failed);
        committed_ = !failed;
        return committed_;
    }

  private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) {
        std::cerr << "usage: tqkgen <source.txt> <output.TQK>\n";
        return 1;
    }
    const std::string source = argv[1];
    const std::filesystem::path output = argv[2];

    std::ifstream in(source);
    if (!in) {
        std::cerr << source << ": cannot open the keyboard table source\n";
        return 1;
    }
    std::vector<tq::tools::KeyboardEntry> table(tq::tools::kKeyboardEntries);
    auto complain = [&source](int line, const std::string &text) {
        std::cerr << source << ":" << line << ": " << text << "\n";
    };
    if (!tq::tools::read_keyboard_source(in, table, complain)) return 1;

    PendingFile file(output);
    if (!file.write(tq::tools::keyboard_table_bytes(table)) || !file.commit()) {
        std::cerr << output.string() << ": cannot write the keyboard table\n";
        return 1;
    }
    return 0;
}
