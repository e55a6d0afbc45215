#!/usr/bin/env python3
"""Times programs from the outside on a virtual X display (Xvfb).

For each program, RUNS times: start it, read the whole screen over and over (XGetImage through
libX11, no help from the program) until a picture is on it -- at least MIN_COLOURS different
colours, where the bare display is one -- and note that time; then let it settle and read its
resident memory from /proc. Prints one line per program with the median of the runs.

Usage: first_picture.py DISPLAY RUNS NAME=COMMAND... (COMMAND split on spaces)
"""
import ctypes
import os
import signal
import statistics
import subprocess
import sys
import time

MIN_COLOURS = 8
SETTLE_SECONDS = 3.0
TIMEOUT_SECONDS = 20.0
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    def __init__(self, display):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage = None  # a macro in Xlib; XFree the data and the structure instead
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit("cannot open display " + display)
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.w = self.x.XDisplayWidth(self.dpy, 0)
        self.h = self.x.XDisplayHeight(self.dpy, 0)

    def colours(self):
        """Distinct colours on a grid of every 5th pixel of every 5th row."""
        img = self.x.XGetImage(self.dpy, self.root, 0, 0, self.w, self.h, ALL_PLANES, Z_PIXMAP)
        if not img:
            return 0
        i = img.contents
        raw = ctypes.string_at(i.data, i.bytes_per_line * i.height)
        seen = set()
        for y in range(0, i.height, 5):
            row = memoryview(raw)[y * i.bytes_per_line:(y + 1) * i.bytes_per_line].cast("I")
            seen.update(row[::5])
        self.x.XFree(ctypes.cast(i.data, ctypes.c_void_p))
        self.x.XFree(ctypes.cast(img, ctypes.c_void_p))
        return len(seen)


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def one_run(screen, command, env):
    if screen.colours() >= MIN_COLOURS:
        sys.exit("the display is not bare before the run")
    start = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    shown = None
    while time.monotonic() - start < TIMEOUT_SECONDS:
        if screen.colours() >= MIN_COLOURS:
            shown = time.monotonic() - start
            break
        time.sleep(0.002)
    time.sleep(SETTLE_SECONDS)
    memory = rss_mb(proc.pid) if proc.poll() is None else float("nan")
    os.killpg(proc.pid, signal.SIGTERM)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    # Wait for the screen to be bare again before the next run.
    for _ in range(500):
        if screen.colours() < MIN_COLOURS:
            break
        time.sleep(0.01)
    return shown, memory


def main():
    display, runs = sys.argv[1], int(sys.argv[2])
    screen = Screen(display)
    env = dict(os.environ, DISPLAY=display)
    for spec in sys.argv[3:]:
        name, command = spec.split("=", 1)
        shown, memory = [], []
        for _ in range(runs):
            s, m = one_run(screen, command.split(), env)
            if s is not None:
                shown.append(s * 1000)
            memory.append(m)
        if not shown:
            print(f"{name:14s} no picture within {TIMEOUT_SECONDS:.0f} s")
            continue
        print(f"{name:14s} first picture {statistics.median(shown):7.0f} ms "
              f"(runs: {' '.join(f'{v:.0f}' for v in shown)})   "
              f"resident {statistics.median(memory):6.1f} MB")


if __name__ == "__main__":
    main()
