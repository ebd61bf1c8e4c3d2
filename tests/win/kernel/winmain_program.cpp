// A Win32 program for the kernel tests. Its WinMain writes what it was given into the file
// named by the first word of its command line, and returns 7. W32_TEST_CONNECT=fail makes
// the desktop connection fail.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" __attribute__((visibility("default"))) int w32_connect_desktop(void) {
    const char *mode = std::getenv("W32_TEST_CONNECT");
    return mode && std::strcmp(mode, "fail") == 0 ? 1 : 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR cmd_line, int cmd_show) {
    const std::string line(cmd_line);
    const std::string out = line.substr(0, line.find(' '));
    if (out.empty()) return 2;
    const std::string partial = out + ".partial";
    FILE *file = std::fopen(partial.c_str(), "w");
    if (file == nullptr) return 3;
    const char *desktop = std::getenv("W32_DESKTOP");
    std::fprintf(file, "cmdline=%s\nshowcmd=%d\ndesktop=%s\nprevious=%s\ninstance=%s\n", cmd_line,
                 cmd_show, desktop ? desktop : "(unset)", previous ? "set" : "null",
                 instance != nullptr && instance == GetModuleHandle(nullptr) ? "exe" : "other");
    std::fclose(file);
    // Renamed into place whole, so that a test waiting for the file never reads half of it.
    std::rename(partial.c_str(), out.c_str());
    return 7;
}
