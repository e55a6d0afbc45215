#!/usr/bin/env python3
"""The browser build makes the same game records as the desktop build, and the desktop verifies
them: input scripts of tests/records/scripts (a Hard game with both items and a pause, a Time
game that runs out, an Easy game continued after an advertisement and continued from the menu)
are played by the desktop build offscreen and by the page in headless Chromium (its script and
seed in the address); the page reports the record of its game, which must be the desktop's
record byte for byte and verify with the desktop build. The page plays in
real time, so each script takes as long as its game.

    page_records.py PAGE_FOLDER COLORBALLS_BINARY
"""
import base64
import glob
import os
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "web"))
import browser  # noqa: E402
import page_server  # noqa: E402

TIMEOUT = float(os.environ.get("COLORBALLS_WEB_TEST_TIMEOUT", "120"))


def last_frame(script):
    frames = [int(line.split()[0]) for line in script.splitlines()
              if line.strip() and not line.startswith("#")]
    return max(frames)


SCRIPTS = ["hard_items.script", "time_runs_out.script", "easy_continued.script"]


def desktop_record(binary, script_path, work):
    frames = last_frame(open(script_path).read()) + 2000
    out = os.path.join(work, "desktop")
    subprocess.run([binary, "--data-dir", os.path.join(work, "data"), "--frames", str(frames),
                    "--seed", "7", "--input", script_path, "--record-to", out],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen"))
    found = glob.glob(os.path.join(out, "*.cbrec"))
    if len(found) != 1:
        sys.exit(f"page_records: the desktop left {len(found)} records for {script_path}")
    return open(found[0], "rb").read()


def game_frames(binary, record_path):
    """The frames the record's game ran for, as the desktop's --verify tells."""
    out = subprocess.run([binary, "--verify", record_path], capture_output=True, text=True)
    words = out.stdout.split()
    return int(words[words.index("frames,") - 1])


def page_record(page, script_path, report_frame):
    script = open(script_path).read()
    lines = [line for line in script.splitlines() if line.strip() and not line.startswith("#")]
    query = {"step": "records", "report": str(report_frame), "seed": "7",
             "input": "\n".join(lines)}
    address = "/?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote)
    server, reports = page_server.start(page)
    base = f"http://127.0.0.1:{server.server_address[1]}"
    started = time.monotonic()
    try:
        with browser.Browser(base + address):
            while time.monotonic() - started < TIMEOUT:
                if "records/dump" in reports.snapshot():
                    break
                time.sleep(0.2)
    finally:
        server.shutdown()
        server.server_close()
    got = reports.snapshot()
    if "records/record" not in got:
        sys.exit(f"page_records: the page reported no record for {script_path} "
                 f"(reports: {sorted(got)})")
    return base64.b64decode(got["records/record"][0])


def main():
    page, binary = sys.argv[1], sys.argv[2]
    for name in SCRIPTS:
        script_path = os.path.join(HERE, "scripts", name)
        with tempfile.TemporaryDirectory() as work:
            desktop = desktop_record(binary, script_path, work)
            reference = os.path.join(work, "desktop.cbrec")
            open(reference, "wb").write(desktop)
            # The game starts with the first mode tap; the report comes a little after its end
            # (or after the script's last line: frames on the menu between a leave and its
            # continue are no game frames).
            start = min(int(line.split()[0]) for line in open(script_path)
                        if "Modes/Content" in line)
            report = max(start + game_frames(binary, reference),
                         last_frame(open(script_path).read())) + 60
            page_made = page_record(page, script_path, report)
            if page_made != desktop:
                sys.exit(f"page_records: {name}: the page's record ({len(page_made)} bytes) is "
                         f"not the desktop's ({len(desktop)} bytes)")
            path = os.path.join(work, "page.cbrec")
            open(path, "wb").write(page_made)
            verified = subprocess.run([binary, "--verify", path])
            if verified.returncode != 0:
                sys.exit(f"page_records: {name}: the desktop does not verify the page's record")
        print(f"page_records: {name}: the page made the desktop's record, and it verifies")


if __name__ == "__main__":
    main()
