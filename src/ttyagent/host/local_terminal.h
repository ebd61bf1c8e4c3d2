// The local terminal the user started the agent from: its modes and window size at start,
// raw mode while the agent runs, and the restore at the end. With no terminal on standard
// input (a headless start) every mode step is skipped and the size is 80 x 25.
#pragma once

#include <sys/ioctl.h>
#include <termios.h>

#include <optional>

namespace tq::ttyagent {

class LocalTerminal {
  public:
    // Saves the modes and the size of the terminal on `fd`, when it is one.
    static LocalTerminal capture(int fd);

    bool is_terminal() const { return modes_.has_value(); }
    // The modes at start, for the shell's side of the pseudo-terminal; null when headless.
    const termios *saved_modes() const { return modes_ ? &*modes_ : nullptr; }
    // The size now (it changes while the agent runs); 80 x 25 when headless.
    winsize size() const;

    // Raw mode: no CR/NL translation, case mapping or flow control, no output processing,
    // no signals, canonical input or echo; reads return after one byte.
    void make_raw() const;
    // Back to the saved modes once pending output has drained.
    void restore() const;

  private:
    int fd_ = 0;
    std::optional<termios> modes_;
};

// Restores the local terminal when the owning process leaves the scope.
class RawModeGuard {
  public:
    explicit RawModeGuard(const LocalTerminal &terminal) : terminal_(terminal) {
        terminal_.make_raw();
    }
    ~RawModeGuard() { terminal_.restore(); }
    RawModeGuard(const RawModeGuard &) = delete;
    RawModeGuard &operator=(const RawModeGuard &) = delete;

  private:
    const LocalTerminal &terminal_;
};

inline constexpr unsigned short kHeadlessColumns = 80;
inline constexpr unsigned short kHeadlessRows = 25;

}  // namespace tq::ttyagent
