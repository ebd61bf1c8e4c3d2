// One key from the controlling terminal, in non-canonical mode without echo; the terminal's
// settings are restored afterwards.
#include "tqmaster/core/console_key.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tq {

void wait_for_console_key() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    termios saved{};
    if (tcgetattr(fd, &saved) == 0) {
        termios raw = saved;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &raw);
        char key;
        ssize_t ignored = read(fd, &key, 1);
        (void)ignored;
        tcsetattr(fd, TCSANOW, &saved);
    }
    close(fd);
}

}  // namespace tq
