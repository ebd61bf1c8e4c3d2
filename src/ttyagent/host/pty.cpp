// Opening both sides of the pseudo-terminal, and whole writes to a terminal.
#include "ttyagent/host/pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

namespace tq::ttyagent {

UniqueFd open_pty_master() {
    return UniqueFd(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
}

UniqueFd open_pty_slave(int master, const termios *modes, const winsize &size, std::string &label) {
    // The labels are the device names the error texts have always shown.
    label = "/dev/ptmx";
    if (::grantpt(master) != 0) return UniqueFd();
    label = "/dev/pts/?";
    if (::unlockpt(master) != 0) return UniqueFd();
    char name[128];
    if (::ptsname_r(master, name, sizeof name) != 0) return UniqueFd();
    label = name;
    UniqueFd slave(::open(name, O_RDWR));
    if (!slave) return slave;
    // A session leader without a terminal gets the first one it opens; say so explicitly.
    ::ioctl(slave.get(), TIOCSCTTY, 0);
    if (modes != nullptr) ::tcsetattr(slave.get(), TCSANOW, modes);
    set_window_size(slave.get(), size);
    return slave;
}

void set_window_size(int fd, const winsize &size) {
    ::ioctl(fd, TIOCSWINSZ, &size);
}

bool write_all(int fd, std::span<const char> bytes, bool (*give_up)()) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes = bytes.subspan(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR && (give_up == nullptr || !give_up())) continue;
        return false;
    }
    return true;
}

}  // namespace tq::ttyagent
