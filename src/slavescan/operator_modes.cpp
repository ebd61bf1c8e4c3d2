// Listing, locking and unlocking. Texts go to standard output, formatted here once each.
#include "slavescan/operator_modes.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/directory/zvcal.h"
#include "slavescan/directory_scan.h"
#include "slavescan/node_file_lines.h"
#include "tqmaster.h"

namespace tq::slavescan {
namespace {

using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kRetryPause{1000};
// A line of the node file is read in pieces of at most this many characters.
constexpr int kReadPiece = 80;

[[gnu::format(printf, 1, 2)]] void say(const char *format, ...) {
    va_list list;
    va_start(list, format);
    std::vprintf(format, list);
    va_end(list);
    std::fflush(stdout);
}

void print_text(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::vector<FoundSlave> scan(const ScanOptions &options) {
    return scan_directory(options.pattern, directory::ZVWordSwap(options.type), print_text);
}

void say_only_found(std::size_t found, const ScanOptions &options) {
    say("\tOnly %d Slave(s) found (with Name \"%s\" and Type %d).\n", static_cast<int>(found),
        options.pattern.c_str(), options.type);
}

// Longer than the platform allows: refused as a file that cannot be opened, never cut.
std::FILE *open_node_file(const std::string &path, const char *mode) {
    if (path.size() >= PATH_MAX) return nullptr;
    return std::fopen(path.c_str(), mode);
}

// Replaces the node file with `text`, written beside it first so that a failure leaves the
// old file whole; the file keeps its permissions.
bool rewrite_node_file(const std::string &path, const std::string &text) {
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0) return false;
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    ::fchmod(fd, old.st_mode & 07777);
    std::FILE *out = ::fdopen(fd, "w");
    if (!out) {
        ::close(fd);
        std::remove(temporary.c_str());
        return false;
    }
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    written = std::fclose(out) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

int list_slaves(const ScanOptions &options) {
    std::vector<FoundSlave> found = scan(options);
    if (!found.empty()) {
        say("Slave Name                                      Network/Node Address    Type\n");
        say("________________________________________         _____________________   ____\n\n");
        for (const FoundSlave &slave : found)
            say("%-48s[%21s] [%4d]\n", slave.name.c_str(), slave.identifier.c_str(),
                directory::ZVWordSwap(slave.type));
    }
    say("\n\t%d Slave(s) found (with Name \"%s\" and Type %d).\n", static_cast<int>(found.size()),
        options.pattern.c_str(), options.type);
    return 0;
}

int lock_slaves(const ScanOptions &options, const std::string &node_path) {
    const std::size_t wanted = static_cast<std::size_t>(options.lock_count);
    const Clock::time_point deadline =
        Clock::now() + std::chrono::seconds(options.wait_seconds.value_or(0));
    std::vector<FoundSlave> found = scan(options);
    while (found.size() < wanted && !options.force) {
        if (!options.wait_seconds || Clock::now() >= deadline) {
            say("\tCannot lock %d Slave(s)\n", options.lock_count);
            say_only_found(found.size(), options);
            return 1;
        }
        say(".");
        std::this_thread::sleep_for(kRetryPause);
        found = scan(options);
    }

    std::FILE *file = open_node_file(node_path, "a");
    if (!file) {
        say("\n\tCannot lock %d Slave(s)\n", options.lock_count);
        say("\tCannot open file \"%s\" in append mode\n", node_path.c_str());
        return 1;
    }
    if (std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == 0)
        std::fputs(template_line().c_str(), file);

    say("\nLocking Slaves...\n");
    int written = 0;
    for (std::size_t i = 0; i < found.size() && i < wanted; ++i) {
        const FoundSlave &slave = found[i];
        say("\tTurn OFF SAP for %s\n", slave.identifier.c_str());
        // A slave another master holds refuses: it is neither written nor counted.
        if (tqTurnOffSAP(slave.identifier.c_str()) != 0) continue;
        std::fputs(data_line(slave.identifier, slave.name).c_str(), file);
        std::fflush(file);
        ++written;
    }
    bool closed = std::fclose(file) == 0;
    if (options.force && found.size() < wanted) say_only_found(found.size(), options);
    say("Locked %d Slave(s)\n", written);
    return closed ? 0 : 1;
}

int unlock_slaves(const std::string &node_path) {
    std::FILE *file = open_node_file(node_path, "r");
    if (!file) {
        say("\n\tCannot unlock Slave(s)\n");
        say("\tCannot open file \"%s\" in read mode\n", node_path.c_str());
        return 1;
    }
    int first = std::fgetc(file);
    if (first == EOF) {
        std::fclose(file);
        say("\nCannot unlock Slave(s)\n");
        say("Cannot open file \"%s\" in read mode\n", node_path.c_str());
        return 1;
    }
    std::ungetc(first, file);

    say("\nUnlocking Slaves...\n");
    // A slave that cannot be reached is reported and the rest are unlocked all the same.
    const short error_mode = tqGetErrorMode();
    tqSetErrorMode(2);
    int unlocked = 0;
    std::vector<std::string> not_unlocked;
    std::string kept;  // the file without the rows of the slaves unlocked
    std::string line;
    bool drop_line = false;  // the line being read is the row of a slave now unlocked
    char piece[kReadPiece + 1];
    bool at_line_start = true;
    while (std::fgets(piece, sizeof piece, file)) {
        // Only a piece that begins a line can begin a row: the rest of a long line is a name.
        if (at_line_start) {
            drop_line = false;
            if (std::optional<std::string> identifier = unlock_identifier(piece)) {
                say("\tTurn ON SAP for %s\n", identifier->c_str());
                if (tqTurnOnSAP(identifier->c_str()) == 0) {
                    ++unlocked;
                    drop_line = true;
                } else {
                    not_unlocked.push_back(*identifier);
                }
            }
        }
        line += piece;
        at_line_start = std::strchr(piece, '\n') != nullptr;
        if (at_line_start) {
            if (!drop_line) kept += line;
            line.clear();
        }
    }
    if (!drop_line) kept += line;  // a last line without its line end
    tqSetErrorMode(error_mode);
    bool read_error = std::ferror(file) != 0;
    std::fclose(file);
    if (read_error) {
        say("\n\tError when unlocking Slave(s)\n");
        say("\tError reaching EOF in file \"%s\"\n", node_path.c_str());
        return 1;
    }
    if (not_unlocked.empty()) {
        std::remove(node_path.c_str());
        say("Unlocked %d Slave(s)\n", unlocked);
        return 0;
    }
    say("Unlocked %d Slave(s)\n", unlocked);
    say("\tCannot unlock %d Slave(s):\n", static_cast<int>(not_unlocked.size()));
    for (const std::string &id : not_unlocked) say("\t\t%s\n", id.c_str());
    if (!rewrite_node_file(node_path, kept)) {
        say("\tCannot write file \"%s\": it still names every slave\n", node_path.c_str());
        return 1;
    }
    say("\tThe file \"%s\" keeps their rows\n", node_path.c_str());
    return 1;
}

}  // namespace tq::slavescan
