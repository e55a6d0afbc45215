#!/usr/bin/env python3
"""What a player of the browser build meets, measured in headless Chromium on this machine.

    bench/web/measure-page.py [--runs N] [--still-seconds S] [--no-lighthouse] PAGE_FOLDER

The page is served by tests/web/page_server.py (compressed, with the cache headers a real
server should send), each run in a fresh browser profile.
- phone: a 390 x 844 phone at a density of 3 with the CPU slowed 4 times (DevTools throttling):
  the bytes the server sent (to the page and to its service worker) from the first load until
  its service worker had kept the files and a few seconds more (goal: at most 1.2 MB), the first
  frame (navigation start to the first picture shown; goal: under 1.5 s), and the first frame of
  a second load from the cache, a few seconds later (goal: under 0.5 s; same throttling).
- Lighthouse (npm lighthouse, pinned below, installed once into the web cache folder) in its
  mobile configuration: performance (goal >= 95), accessibility (>= 90), best practices (100).
- files as served: each file of the page as the server sends it (its .br sibling, else gzip -9),
  and all of them together (the big icons are fetched only when the app is installed).
- first frame, unthrottled: from the navigation's start to the browser showing the game's first
  picture (the page notes performance.now() in the animation frame after the game first drew),
  each run in a fresh profile (nothing cached), served from 127.0.0.1.
- still page: the CPU time of every Chromium process while the menu stands still (after the
  start-up work), as a share of one core, as a player's browser has it before the first tap
  (sound waits for a tap). Goal: under 1 %. The same with the menu music playing is shown too.
"""
import argparse
import gzip
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
import browser  # noqa: E402
import page_server  # noqa: E402

LIGHTHOUSE = "12.8.2"  # runs on Debian's node 20
SETTLE_SECONDS = 6


def transfer_bytes(folder):
    """Each file of the page, compressed as its server sends it (the .br beside it, else gzip)."""
    sizes = {}
    for name in sorted(os.listdir(folder)):
        if name.endswith((".br", ".gz")):
            continue
        path = os.path.join(folder, name)
        if os.path.isfile(path + ".br"):
            sizes[name] = os.path.getsize(path + ".br")
        else:
            with open(path, "rb") as f:
                sizes[name] = len(gzip.compress(f.read(), compresslevel=9))
    return sizes


def phone_run(folder):
    """(bytes over the network, first frame, first frame from the cache) on the slowed phone."""
    server, reports = page_server.start(folder)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    try:
        with browser.Browser("about:blank", protocol=True, autoplay=False) as chromium:
            page = chromium.page
            page.send("Emulation.setDeviceMetricsOverride", {
                "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
            page.send("Emulation.setCPUThrottlingRate", {"rate": 4})
            page.send("Page.enable")
            timings = []
            for step in ("first", "cached"):
                # The page at its plain address, as the installed app opens it; the second
                # time after a blank page, as a player comes back to it.
                page.send("Page.navigate", {"url": "about:blank"})
                time.sleep(1)
                page.send("Page.navigate", {"url": base + "/"})
                shown = page.wait_for(
                    "performance.getEntriesByName('colorballs-first-frame').map(m => m.startTime)"
                    "[0]", 60, interval=0.1)
                if not shown:
                    sys.exit(f"measure-page.py: the {step} load never showed its first frame")
                timings.append(shown / 1000)
                if step == "first":
                    page.wait_for("navigator.serviceWorker.ready.then(r => r.active &&"
                                  " r.active.state === 'activated')", 60)
                    # A player comes back later, not in the instant after the first load: the
                    # page finishes the art it makes after its first frame first.
                    time.sleep(SETTLE_SECONDS)
                    # Counted by the server: what the page and its service worker fetched.
                    files = {(path.rsplit("/", 1)[-1] or "index.html"): size
                             for path, size in reports.sent().items()}
                    received = sum(files.values())
            return received, timings[0], timings[1], files
    finally:
        server.shutdown()
        server.server_close()


def lighthouse(folder):
    """Lighthouse's mobile scores (0..100) by category, or None without npm."""
    home = os.path.join(os.environ.get("COLORBALLS_WEB_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "colorballs-web"),
        f"lighthouse-{LIGHTHOUSE}")
    tool = os.path.join(home, "node_modules", ".bin", "lighthouse")
    if not os.path.exists(tool):
        os.makedirs(home, exist_ok=True)
        if subprocess.run(["npm", "install", "--prefix", home, "--no-audit", "--no-fund",
                           f"lighthouse@{LIGHTHOUSE}"], stdout=subprocess.DEVNULL).returncode:
            return None
    server, _ = page_server.start(folder)
    profile = tempfile.mkdtemp(prefix="cb-lighthouse-")
    try:
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", f"--user-data-dir={profile}"]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        out = os.path.join(profile, "report.json")
        subprocess.run([tool, f"http://127.0.0.1:{server.server_address[1]}/",
                        "--only-categories=performance,accessibility,best-practices",
                        "--output=json", f"--output-path={out}", "--quiet",
                        "--chrome-flags=" + " ".join(flags)],
                       env={**os.environ, "CHROME_PATH": browser.find_chromium()}, check=True)
        with open(out) as f:
            report = json.load(f)
        scores = {name: round(100 * c["score"]) for name, c in report["categories"].items()}
        failing = [a["id"] for a in report["audits"].values()
                   if a.get("score") is not None and a["score"] < 1 and
                   a.get("scoreDisplayMode") in ("binary", "numeric")]
        metrics = {name: report["audits"][name].get("displayValue", "?") for name in (
            "first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
            "speed-index", "interactive", "cumulative-layout-shift") if name in report["audits"]}
        return scores, failing, metrics
    finally:
        server.shutdown()
        server.server_close()
        shutil.rmtree(profile, ignore_errors=True)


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
    parser.add_argument("--no-lighthouse", action="store_true")
    parser.add_argument("folder")
    args = parser.parse_args()
    if browser.find_chromium() is None:
        sys.exit("measure-page.py: no chromium on PATH (or in $CHROMIUM)")

    sizes = transfer_bytes(args.folder)
    total = sum(sizes.values())
    print("files as served: " + ", ".join(f"{n} {s / 1e3:.0f} kB" for n, s in sizes.items()))
    print(f"all files together: {total / 1e6:.2f} MB")

    phone = [phone_run(args.folder) for _ in range(args.runs)]
    received = statistics.median(p[0] for p in phone)
    first = statistics.median(p[1] for p in phone)
    cached = statistics.median(p[2] for p in phone)
    print(f"phone, 4x slower CPU, medians of {len(phone)} runs:")
    print(f"  bytes over the network on the first load: {received / 1e6:.3f} MB "
          f"(goal <= 1.2 MB): {'ok' if received <= 1.2e6 else 'OVER'}")
    print("    of them: " + ", ".join(f"{n} {b / 1e3:.0f} kB" for n, b in phone[0][3].items()))
    print(f"  first frame: {first:.3f} s (runs {', '.join(f'{p[1]:.3f}' for p in phone)}; "
          f"goal < 1.5 s): {'ok' if first < 1.5 else 'OVER'}")
    print(f"  second load from the cache, first frame: {cached:.3f} s (runs "
          f"{', '.join(f'{p[2]:.3f}' for p in phone)}; goal < 0.5 s): "
          f"{'ok' if cached < 0.5 else 'OVER'}")
    if not args.no_lighthouse:
        found = lighthouse(args.folder)
        if found is None:
            print("Lighthouse: could not be installed with npm")
        else:
            scores, failing, metrics = found
            goals = {"performance": 95, "accessibility": 90, "best-practices": 100}
            for name, goal in goals.items():
                print(f"Lighthouse {name}: {scores.get(name)} (goal >= {goal}): "
                      f"{'ok' if scores.get(name, 0) >= goal else 'UNDER'}")
            print("Lighthouse audits not passed: " + (", ".join(failing) or "none"))
            print("Lighthouse metrics: " + ", ".join(f"{n} {v}" for n, v in metrics.items()))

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
    if args.still_seconds <= 0:
        return
    _, playing = one_run(args.folder, args.still_seconds, autoplay=True)
    print(f"still menu, menu music playing: {100 * playing:.2f} % of one core (for comparison)")


if __name__ == "__main__":
    main()
