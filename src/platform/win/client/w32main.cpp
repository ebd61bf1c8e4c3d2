// main() for Win32 programs: connects to the desktop, then calls the program's WinMain with
// the command line that WinExec passed (W32_CMDLINE) or, for a program started from a
// shell, its arguments joined by blanks.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

// Provided by the client library; it explains a failure itself. A weak reference, so that a
// program also links against a library without it, which then has nothing to connect.
extern "C" __attribute__((weak, visibility("default"))) int w32_connect_desktop(void);

namespace {

std::string command_line(int argc, char **argv) {
    if (const char *passed = std::getenv("W32_CMDLINE")) return passed;
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += ' ';
        joined += argv[i];
    }
    return joined;
}

int show_command() {
    const char *passed = std::getenv("W32_SHOWCMD");
    if (passed == nullptr || *passed == '\0') return SW_SHOWNORMAL;
    char *end = nullptr;
    const long value = std::strtol(passed, &end, 10);
    if (*end != '\0' || value < 0 || value > SW_MAX) return SW_SHOWNORMAL;
    return int(value);
}

}  // namespace

int main(int argc, char **argv) {
    // The connection reports its own failure (say, no W32_DESKTOP) on standard error.
    if (w32_connect_desktop != nullptr && w32_connect_desktop() != 0) return 1;
    std::string text = command_line(argc, argv);
    // WinMain may write into its command line, as programs do when they split it.
    std::vector<char> writable(text.begin(), text.end());
    writable.push_back('\0');
    return WinMain(GetModuleHandle(nullptr), nullptr, writable.data(), show_command());
}
