#!/usr/bin/env python3
"""Where the page's main thread spends its start, as a slowed phone meets it.

    bench/web/trace-start.py [--seconds S] [--rate R] [--lighthouse] [--cached] [--tap]
                             [--out TRACE.json] PAGE_FOLDER

Loads the page once in headless Chromium as a 390 x 844 phone at a density of 3 with the CPU
slowed R times (4 by default; with --lighthouse as Lighthouse's mobile run observes it, a
412 x 823 screen at a density of 1.75 at full speed, whose tasks it then counts 4 times as
long), records a DevTools trace with the JavaScript/WebAssembly sampling
profiler for S seconds after the navigation, and prints
- every task of the page's main thread over 50 ms (what Lighthouse's Total Blocking Time counts),
  with its start and length,
- the functions the samples fell in during those long tasks (self time), and over the whole run.
With --cached, the page is loaded once untraced first and the second load (from the browser's
and the service worker's caches, as measure-page.py's cached load) is the one traced.
With --tap, the page is tapped once in the middle after the first frame (sound starts then), so
the work a first tap brings shows too. WebAssembly functions have names only in a build linked
with --profiling-funcs.
"""
import argparse
import collections
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "web"))
import browser  # noqa: E402
import page_server  # noqa: E402

CATEGORIES = ",".join([
    "devtools.timeline", "disabled-by-default-devtools.timeline", "v8.execute",
    "disabled-by-default-v8.cpu_profiler", "toplevel", "blink.user_timing"])


def record(folder, seconds, rate, tap, screen=(390, 844, 3), cached=False):
    server, reports = page_server.start(folder)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    try:
        with browser.Browser("about:blank", protocol=True, autoplay=False) as chromium:
            page = chromium.page
            page.send("Emulation.setDeviceMetricsOverride", {
                "width": screen[0], "height": screen[1], "deviceScaleFactor": screen[2],
                "mobile": True})
            page.send("Emulation.setTouchEmulationEnabled", {"enabled": True})
            if rate != 1:
                page.send("Emulation.setCPUThrottlingRate", {"rate": rate})
            page.send("Page.enable")
            if cached:
                page.send("Page.navigate", {"url": f"{base}/?report=100000000&step=warm"})
                deadline = time.monotonic() + 60
                while time.monotonic() < deadline and "warm/timing" not in reports.snapshot():
                    time.sleep(0.05)
                page.wait_for("navigator.serviceWorker.ready.then(r => r.active &&"
                              " r.active.state === 'activated')", 60)
                time.sleep(6)  # the art made after the first frame, as a player comes back later
            page.send("Tracing.start", {"traceConfig": {
                "includedCategories": CATEGORIES.split(","), "recordMode": "recordContinuously"},
                "transferMode": "ReportEvents"})
            started = time.monotonic()
            page.send("Page.navigate", {"url": f"{base}/?report=100000000&step=trace"})
            deadline = started + 60
            while time.monotonic() < deadline and "trace/timing" not in reports.snapshot():
                time.sleep(0.05)
            timing = reports.snapshot().get("trace/timing")
            first = json.loads(timing[0])["firstFrame"] / 1000 if timing else None
            if tap and first is not None:
                time.sleep(1.0)
                page.touch(195, 600)
            time.sleep(max(0.0, seconds - (time.monotonic() - started)))
            page.send("Tracing.end")
            chromium.protocol.wait_event("Tracing.tracingComplete", timeout=120,
                                         session=page.session)
            events = []
            for message in list(chromium.protocol.events):
                if message.get("method") == "Tracing.dataCollected":
                    events.extend(message["params"]["value"])
            return first, events
    finally:
        server.shutdown()
        server.server_close()


def main_thread(events):
    """(pid, tid) of the renderer's main thread that ran the page (the one with most v8 work)."""
    names = {}
    for e in events:
        if e.get("ph") == "M" and e.get("name") == "thread_name":
            names[(e["pid"], e["tid"])] = e["args"]["name"]
    counts = collections.Counter((e["pid"], e["tid"]) for e in events
                                 if e.get("name") in ("FunctionCall", "EvaluateScript",
                                                      "v8.callFunction"))
    candidates = [k for k in counts if names.get(k) == "CrRendererMain"] or list(counts)
    return max(candidates, key=lambda k: counts[k])


def profile_samples(events, pid, tid):
    """[(timestamp us, function name)] from the sampling profiler's chunks of that thread."""
    profiles = {e.get("id") for e in events
                if e.get("name") == "Profile" and e.get("pid") == pid and e.get("tid") == tid}
    nodes = {}
    samples = []
    for e in events:
        if e.get("name") != "ProfileChunk" or e.get("pid") != pid or e.get("id") not in profiles:
            continue
        data = e["args"]["data"]
        profile = data.get("cpuProfile", {})
        for node in profile.get("nodes", []):
            frame = node["callFrame"]
            nodes[node["id"]] = frame.get("functionName") or f"({frame.get('url', '')[-30:]})"
        ids = profile.get("samples", [])
        deltas = data.get("timeDeltas", [])
        stamp = samples[-1][0] if samples else None
        for node, delta in zip(ids, deltas):
            if stamp is None:
                stamp = e["ts"]
            stamp += delta
            samples.append((stamp, node, delta))
    # Each sample stands for the time since the one before it.
    return [(t, nodes.get(n, "?"), d / 1e3) for t, n, d in samples]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=8)
    parser.add_argument("--rate", type=float, default=4)
    parser.add_argument("--tap", action="store_true")
    parser.add_argument("--lighthouse", action="store_true")
    parser.add_argument("--cached", action="store_true")
    parser.add_argument("--out")
    parser.add_argument("--top", type=int, default=25)
    parser.add_argument("folder")
    args = parser.parse_args()
    scale = 1
    if args.lighthouse:
        first, events = record(args.folder, args.seconds, 1, args.tap, (412, 823, 1.75),
                               args.cached)
        scale = 4  # Lighthouse's simulated 4x slower CPU
    else:
        first, events = record(args.folder, args.seconds, args.rate, args.tap,
                               cached=args.cached)
    if args.out:
        with open(args.out, "w") as f:
            json.dump({"traceEvents": events}, f)
    pid, tid = main_thread(events)
    tasks = sorted((e for e in events if e.get("pid") == pid and e.get("tid") == tid and
                    e.get("ph") == "X" and e.get("name") in ("RunTask",
                                                             "ThreadControllerImpl::RunTask")),
                   key=lambda e: e["ts"])
    navigation = min((e["ts"] for e in events if e.get("pid") == pid and
                      e.get("name") in ("navigationStart", "NavigationStart")),
                     default=tasks[0]["ts"] if tasks else 0)
    print(f"first frame reported by the page: {first} s")
    # Only the outermost of nested task events.
    outer, end = [], 0
    for t in tasks:
        if t["ts"] >= end:
            outer.append(t)
            end = t["ts"] + t.get("dur", 0)
    long_tasks = [t for t in outer if scale * t.get("dur", 0) > 50_000]
    blocking = sum(scale * t["dur"] / 1000 - 50 for t in long_tasks)
    counted = " (counted 4 times as long)" if scale != 1 else ""
    print(f"main-thread tasks over 50 ms{counted}: {len(long_tasks)}, their time over 50 ms "
          f"together {blocking:.0f} ms")
    for t in long_tasks:
        print(f"  at {(t['ts'] - navigation) / 1e3:8.0f} ms: {t['dur'] / 1e3:7.1f} ms")
    samples = profile_samples(events, pid, tid)
    if not samples:
        print("no profiler samples")
        return
    spans = [(t["ts"], t["ts"] + t["dur"]) for t in long_tasks]
    inside = collections.Counter()
    overall = collections.Counter()
    for stamp, name, ms in samples:
        overall[name] += ms
        if any(a <= stamp < b for a, b in spans):
            inside[name] += ms
    print("each long task's leading functions (self time):")
    for a, b in spans:
        counter = collections.Counter()
        for stamp, name, ms in samples:
            if a <= stamp < b:
                counter[name] += ms
        print(f"  at {(a - navigation) / 1e3:8.0f} ms: " + ", ".join(
            f"{name[:60]} {ms:.0f}" for name, ms in counter.most_common(4)))
    for title, counter in (("in the long tasks", inside), ("over the whole run", overall)):
        print(f"self time {title}:")
        for name, ms in counter.most_common(args.top):
            print(f"  {ms:8.1f} ms  {name}")


if __name__ == "__main__":
    main()
