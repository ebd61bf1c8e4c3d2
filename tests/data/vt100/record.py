#!/usr/bin/env python3
"""Records the terminal output fixtures the VT100 emulator tests and benchmark replay.

Runs real programs on an 80 x 25 pseudo-terminal with TERM=vt100 and saves every byte they
write. The fixtures are committed; run this only to record them again:

    tests/data/vt100/record.py tests/data/vt100
"""
import fcntl
import os
import pty
import select
import struct
import sys
import tempfile
import termios
import time

ROWS, COLUMNS = 25, 80


def sample_text():
    lines = []
    for n in range(1, 161):
        words = " ".join(f"w{n}x{k}" for k in range(n % 7 + 1))
        line = f"{n:03d} line {words}"
        if n % 23 == 0:
            line += " needle"
        if n % 11 == 0:
            line += " long " + "-=" * 45 + " end"
        lines.append(line)
    return "\n".join(lines) + "\n"


class Session:
    def __init__(self, argv, cwd, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
            os.chdir(cwd)
            os.execve(argv[0], argv, env)
        self.output = bytearray()

    def settle(self, quiet=0.4, limit=5.0):
        """Collects output until none has come for `quiet` seconds."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            ready, _, _ = select.select([self.fd], [], [], quiet)
            if not ready:
                return
            try:
                data = os.read(self.fd, 4096)
            except OSError:
                return
            if not data:
                return
            self.output += data

    def send(self, keys):
        for key in keys:
            os.write(self.fd, key.encode() if isinstance(key, str) else key)
            self.settle()

    def finish(self):
        self.settle()
        os.waitpid(self.pid, 0)
        return bytes(self.output)


def environment(home):
    return {"TERM": "vt100", "LC_ALL": "C", "PS1": "$ ", "HOME": home, "PATH": "/usr/bin:/bin",
            "LESSHISTFILE": "-", "SHELL": "/bin/sh"}


def full_screen(work):
    """A shell running tput's line drawing, less and vi: cursor addressing, scroll regions,
    erases, line drawing, long lines wrapping at the last column."""
    with open(os.path.join(work, "sample.txt"), "w") as f:
        f.write(sample_text())
    s = Session(["/bin/sh", "-i"], work, environment(work))
    s.settle()
    s.send(["tput enacs; tput smacs; printf 'lqqqqqqwqqqqqqk\\nx      x      x\\n"
            "tqqqqqqnqqqqqqu\\nmqqqqqqvqqqqqqj\\n'; tput rmacs; echo boxed\n"])
    s.send(["less sample.txt\n", " ", " ", "b", "/needle\n", "n", "j", "j", "j", "k", "k",
            "G", "g", "q"])
    s.send(["vi -u NONE -i NONE -N sample.txt\n", "10G", "dd", "3dd", "O",
            "an inserted line\x1b", "\x05", "\x05", "\x05", "\x19", "\x19", "50%",
            "/needle\n", "o", "typed " * 17 + "\x1b", "u", "G", "gg", ":q!\n"])
    s.send(["exit\n"])
    return s.finish()


def listing(work, size):
    """Coloured ls output: long lines, SGR sequences, the whole screen scrolling."""
    s = Session(["/bin/sh", "-c",
                 f"ls -laR --color=always /usr/include | head -c {size}"], work,
                environment(work))
    return s.finish()


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(target, "full_screen.bytes"), "wb") as f:
            f.write(full_screen(work))
        with open(os.path.join(target, "ls_colour.bytes"), "wb") as f:
            f.write(listing(work, 100000))


if __name__ == "__main__":
    main()
