#!/usr/bin/env python3
"""What a player of the browser build meets, measured in headless Chromium on this machine.

    bench/web/measure-page.py [--runs N] [--still-seconds S] PAGE_FOLDER

- first frame: from the navigation's start to the browser showing the game's first picture
  (the page notes performance.now() in the animation frame after the game first drew), each
  run in a fresh profile (nothing cached), served from 127.0.0.1. Goal: 1.5 s.
- transfer: the files the page loads, compressed with gzip -9 as a web server would send them.
  Goal: under 4 MB.
- still page: the CPU time of every Chromium process while the menu stands still (after the
  start-up work), as a share of one core, as a player's browser has it before the first tap
  (sound waits for a tap). Goal: under 1 %. The same with the menu music playing is shown too.
"""
import argparse
import gzip
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
import browser  # noqa: E402
import page_server  # noqa: E402

PAGE_FILES = ["index.html", "page.js", "icon.svg", "colorballs.js", "colorballs.wasm",
              "colorballs.data"]


def transfer_bytes(folder):
    sizes = {}
    for name in PAGE_FILES:
        with open(os.path.join(folder, name), "rb") as f:
            sizes[name] = len(gzip.compress(f.read(), compresslevel=9))
    return sizes


def process_tree(root):
    """The pids of `root` and everything it started."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except OSError:
            continue
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        found.append(pid)
        todo.extend(children.get(pid, []))
    return found


def cpu_seconds(pids):
    ticks = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])  # utime, stime
        except OSError:
            continue
    return ticks / os.sysconf("SC_CLK_TCK")


def one_run(base, still_seconds, autoplay=False):
    server, reports = page_server.start(base)
    url = f"http://127.0.0.1:{server.server_address[1]}/?report=100000000&step=bench"
    first_frame, still = None, None
    with browser.Browser(url, autoplay=autoplay) as chromium:
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and "bench/timing" not in reports.snapshot():
            time.sleep(0.05)
        timing = reports.snapshot().get("bench/timing")
        if timing:
            first_frame = json.loads(timing[0])["firstFrame"] / 1000
        if still_seconds > 0 and first_frame is not None:
            time.sleep(5)  # the menu's fade and the art made in slices after the first frame
            pids = process_tree(chromium.process.pid)
            before, started = cpu_seconds(pids), time.monotonic()
            time.sleep(still_seconds)
            pids = process_tree(chromium.process.pid)
            still = (cpu_seconds(pids) - before) / (time.monotonic() - started)
    server.shutdown()
    server.server_close()
    return first_frame, still


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--still-seconds", type=float, default=10)
    parser.add_argument("folder")
    args = parser.parse_args()
    if browser.find_chromium() is None:
        sys.exit("measure-page.py: no chromium on PATH (or in $CHROMIUM)")

    sizes = transfer_bytes(args.folder)
    total = sum(sizes.values())
    print("transfer (gzip -9): " + ", ".join(f"{n} {s / 1e6:.2f} MB" for n, s in sizes.items()))
    print(f"transfer total: {total / 1e6:.2f} MB (goal < 4 MB): {'ok' if total < 4e6 else 'OVER'}")

    frames, stills = [], []
    for run in range(args.runs):
        first_frame, still = one_run(args.folder, args.still_seconds if run == 0 else 0)
        if first_frame is None:
            sys.exit(f"run {run + 1}: the page never showed its first frame")
        frames.append(first_frame)
        if still is not None:
            stills.append(still)
    print(f"first frame: min {min(frames):.3f} s, median {statistics.median(frames):.3f} s, "
          f"max {max(frames):.3f} s over {len(frames)} runs (goal 1.5 s): "
          f"{'ok' if statistics.median(frames) <= 1.5 else 'OVER'}")
    for still, how in zip(stills, ["sound not started (no tap yet)"]):
        print(f"still menu, {how}: {100 * still:.2f} % of one core over "
              f"{args.still_seconds:.0f} s, every Chromium process together (goal < 1 %): "
              f"{'ok' if still < 0.01 else 'OVER'}")
    _, playing = one_run(args.folder, args.still_seconds, autoplay=True)
    print(f"still menu, menu music playing: {100 * playing:.2f} % of one core (for comparison)")


if __name__ == "__main__":
    main()
