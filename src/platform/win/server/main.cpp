// w32desk: one desktop server. Prints nothing on success; with --ready-fd N it writes one
// byte to descriptor N once clients can connect.
#include "platform/win/server/desktop.h"

#include "platform/win/common/bitmap_font.h"
#include "platform/win/proto/desktop_path.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>
#include <unistd.h>

namespace {

// Help output goes to stdout and ends with status 0; an unknown option sends it to stderr and ends
// with status 2.
void usage(FILE* out) {
    std::fprintf(out,
                 "usage: w32desk [--socket PATH] [--screen WxH] [--dblclk MS] [--log FILE] "
                 "[--fonts DIR] [--ready-fd N]\n"
                 "  --socket PATH  where clients connect (their W32_DESKTOP); without it the\n"
                 "                 desktop W32_DESKTOP names (a path, or a name: %s/NAME.sock),\n"
                 "                 else the one named default\n"
                 "  --screen WxH   screen size in pixels (default 640x480)\n"
                 "  --dblclk MS    double-click time (default 500)\n"
                 "  --log FILE     append the desktop's notes to FILE\n"
                 "  --fonts DIR    where the bitmap fonts are (default %s)\n"
                 "  --ready-fd N   write one byte to descriptor N when ready\n",
                 w32::wire::user_desktop_directory().c_str(), w32::kDefaultFontDirectory);
}

}  // namespace

// Exit status is 2 for bad options or an unusable socket path, 1 when the fonts fail to load or
// listening fails, otherwise whatever `run` returns.
int main(int argc, char** argv) {
    w32::server::Options options;
    int ready_fd = -1;
    // The empty short-option string passed to `getopt_long` means only these long forms are
    // accepted. Each one maps to the character the switch below dispatches on.
    static const option long_options[] = {
        {"socket", required_argument, nullptr, 's'}, {"screen", required_argument, nullptr, 'g'},
        {"dblclk", required_argument, nullptr, 'd'}, {"log", required_argument, nullptr, 'l'},
        {"ready-fd", required_argument, nullptr, 'r'}, {"fonts", required_argument, nullptr, 'f'}, {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0}};
    int opt;
    while ((opt = getopt_long(argc, argv, "", long_options, nullptr)) != -1) {
        switch (opt) {
        case 's': options.socket_path = optarg; break;
        case 'g':
            // Both numbers must parse and each must lie in 64..8192. For example, "800x600"
            // passes, "800" fails the count check, and "32x32" fails the lower bound.
            if (std::sscanf(optarg, "%dx%d", &options.screen_width, &options.screen_height) != 2 ||
                options.screen_width < 64 || options.screen_height < 64 ||
                options.screen_width > 8192 || options.screen_height > 8192) {
                std::fprintf(stderr, "w32desk: --screen wants WxH between 64x64 and 8192x8192\n");
                return 2;
            }
            break;
        case 'd': {
            char* end;
            // The end pointer check rejects trailing text. For example, "500ms" stops at 'm' and
            // is refused. An empty argument parses as 0, and the `ms < 1` check refuses it.
            long ms = std::strtol(optarg, &end, 10);
            if (*end || ms < 1 || ms > 5000) {
                std::fprintf(stderr, "w32desk: --dblclk wants 1 to 5000 milliseconds\n");
                return 2;
            }
            options.double_click_ms = static_cast<uint32_t>(ms);
            break;
        }
        case 'l': options.log_path = optarg; break;
        // A negative descriptor leaves `ready_fd` below zero, so no readiness byte is written.
        case 'r': ready_fd = std::atoi(optarg); break;
        case 'f': options.font_directory = optarg; break;
        case 'h': usage(stdout); return 0;
        default: usage(stderr); return 2;
        }
    }
    // The path is resolved only when `--socket` was not given. The user directory is prepared only
    // when the resolved path lies in it. An error from either step ends with status 2.
    if (options.socket_path.empty()) {
        // Without --socket: the desktop W32_DESKTOP names, else the user's "default" one.
        w32::wire::DesktopPath where = w32::wire::desktop_socket_path(std::getenv("W32_DESKTOP"));
        std::string error = where.error;
        if (error.empty() && where.in_user_directory) w32::wire::prepare_user_desktop_directory(error);
        if (!error.empty()) {
            std::fprintf(stderr, "w32desk: %s\n", error.c_str());
            return 2;
        }
        options.socket_path = where.path;
    }
    // Every window's text is drawn with these fonts: without them the desktop does not start.
    if (options.font_directory.empty()) options.font_directory = w32::kDefaultFontDirectory;
    // The variant holds an error message when loading fails. Only success is checked here; the
    // loaded set goes out of scope at the end of the `if`.
    if (auto fonts = w32::load_font_set(options.font_directory); std::holds_alternative<std::string>(fonts)) {
        std::fprintf(stderr, "w32desk: %s (the desktop draws text with the bitmap fonts of xfonts-75dpi; "
                     "--fonts names their folder)\n", std::get<std::string>(fonts).c_str());
        return 1;
    }
    // With SIGPIPE ignored, writing to a client that has closed its socket fails with EPIPE
    // instead of terminating the server.
    std::signal(SIGPIPE, SIG_IGN);
    w32::server::Desktop desktop(options);
    // Listening happens before the readiness byte, so a client told the desktop is ready can
    // connect at once.
    if (!desktop.listen()) return 1;
    // SIGTERM and SIGINT end the desktop the same way as a shutdown request.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    desktop.watch_signals(stop);
    // The byte is written only after listening and signal watching are set up. Closing the
    // descriptor afterwards lets a reader see the byte followed by end of file. A failed write is
    // ignored.
    if (ready_fd >= 0) {
        char byte = 1;
        (void)!::write(ready_fd, &byte, 1);
        ::close(ready_fd);
    }
    return desktop.run();
}
