// Saving, raw mode and restoring of the local terminal.
#include "ttyagent/host/local_terminal.h"

#include <unistd.h>

namespace tq::ttyagent {

LocalTerminal LocalTerminal::capture(int fd) {
    LocalTerminal terminal;
    terminal.fd_ = fd;
    termios modes{};
    // Only a descriptor that is a terminal and whose modes could be read sets modes_; otherwise
    // the terminal counts as headless, and make_raw and restore do nothing.
    if (::isatty(fd) && ::tcgetattr(fd, &modes) == 0) terminal.modes_ = modes;
    return terminal;
}

winsize LocalTerminal::size() const {
    winsize size{};
    // A terminal reporting 0 columns or 0 rows gets the headless 80 x 25 as well, so the pty never
    // takes a zero size.
    if (modes_ && ::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
        return size;
    size = {};
    size.ws_col = kHeadlessColumns;
    size.ws_row = kHeadlessRows;
    return size;
}

void LocalTerminal::make_raw() const {
    if (!modes_) return;
    termios raw = *modes_;
    raw.c_iflag &= ~(INLCR | IGNCR | ICRNL | IUCLC | IXON);
    raw.c_oflag &= ~OPOST;
    raw.c_lflag &= ~(ISIG | ICANON | ECHO);
    // VMIN 1 with VTIME 0: each read blocks until one byte arrives, with no timer.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(fd_, TCSADRAIN, &raw);
}

void LocalTerminal::restore() const {
    if (modes_) ::tcsetattr(fd_, TCSADRAIN, &*modes_);
}

}  // namespace tq::ttyagent
