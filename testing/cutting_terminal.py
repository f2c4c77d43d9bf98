#!/usr/bin/python3
"""A terminal emulator that cuts its rows on a resize instead of wrapping
them again (as xterm does), for the tests: pyte's screen, a program on a
pseudo-terminal behind it, and the cursor position answered when asked.

Usage: cutting_terminal.py WIDTH HEIGHT PROGRAM [ARGS...], with the
program's environment already set. Commands, one a line on standard input:
  type HEX      the bytes typed (hexadecimal)
  resize W      the window becomes W columns wide (the program gets SIGWINCH)
  raw           answers "raw 1" when the program's terminal is not canonical
  show          answers the rows (trailing blanks cut, blank rows at the
                bottom left out, in hexadecimal), then the cursor "x y"
  silent        stops answering the cursor position
Each answer is one line.
"""
import fcntl
import os
import pty
import select
import signal
import struct
import sys
import termios

import pyte


class Screen(pyte.Screen):
    def __init__(self, columns, lines, master):
        super().__init__(columns, lines)
        self.master = master
        self.answers = True

    def write_process_input(self, data):
        if self.answers:
            os.write(self.master, data.encode())


def set_size(fd, width, height):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", height, width, 0, 0))


def main():
    width, height = int(sys.argv[1]), int(sys.argv[2])
    pid, master = pty.fork()
    if pid == 0:
        set_size(0, width, height)
        os.execv(sys.argv[3], sys.argv[3:])
    screen = Screen(width, height, master)
    stream = pyte.ByteStream(screen)
    commands = sys.stdin.buffer
    pending = b""
    while True:
        ready, _, _ = select.select([master, commands], [], [])
        if master in ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                data = b""
            if not data:
                break
            stream.feed(data)
        if commands in ready:
            chunk = os.read(commands.fileno(), 65536)
            if not chunk:
                break
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                answer(screen, master, pid, line.decode().split())
    os.kill(pid, signal.SIGKILL)


def answer(screen, master, pid, words):
    out = sys.stdout
    if not words:
        return
    if words[0] == "type":
        os.write(master, bytes.fromhex(words[1]))
    elif words[0] == "resize":
        width = int(words[1])
        screen.resize(screen.lines, width)
        set_size(master, width, screen.lines)
        os.killpg(os.getpgid(pid), signal.SIGWINCH)
    elif words[0] == "silent":
        screen.answers = False
    elif words[0] == "raw":
        canonical = termios.tcgetattr(master)[3] & termios.ICANON
        out.write("raw %d\n" % (0 if canonical else 1))
    elif words[0] == "show":
        rows = [row.rstrip() for row in screen.display]
        while rows and not rows[-1]:
            rows.pop()
        out.write("\n".join(rows).encode().hex() + "\n")
        out.write("%d %d\n" % (screen.cursor.x, screen.cursor.y))
    out.flush()


if __name__ == "__main__":
    main()
