#!/usr/bin/env python3
"""Issuing ranked games (POST /v1/games) with two builds of the score service, in turns.

    bench/server/issue_games_bench.py BASE_BINARY NEW_BINARY [--players 200] [--seconds 5]
                                      [--rounds 3] [--load-cores 10,11]

Both services run at once over one throwaway cluster (default durability), each with limits
that never refuse; wrk (2 threads, 8 connections, pinned to --load-cores) posts games for
--players registered players in turn, on BASE then NEW, --rounds times. It prints each turn's
rate, p50 and p99. Made to see what counting the games limit in PostgreSQL costs the issue of a
game against a build that counts it in memory.
"""

import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
from scores_client import OPEN_LIMITS, Client, throwaway_scores  # noqa: E402

LUA = r"""
local auths = {}
local n = 0
function init(args)
  for a in string.gmatch(os.getenv("SCORES_AUTHS"), "[^,]+") do table.insert(auths, a) end
end
function request()
  n = n + 1
  return wrk.format("POST", "/v1/games", {["Content-Type"] = "application/json",
                    ["Authorization"] = auths[(n % #auths) + 1]}, '{"mode":"Easy"}')
end
"""


def field(pattern, text):
    found = re.search(pattern, text)
    return found.group(1) if found else "0"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("base")
    parser.add_argument("new")
    parser.add_argument("--players", type=int, default=200)
    parser.add_argument("--seconds", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--load-cores", default="10,11")
    args = parser.parse_args()
    stack = throwaway_scores.Stack()
    try:
        pg = stack.primary()
        lua = os.path.join(stack.root, "issue.lua")
        with open(lua, "w") as f:
            f.write(LUA)
        services = {"base": stack.service(args.base, pg, OPEN_LIMITS),
                    "new": stack.service(args.new, pg, OPEN_LIMITS)}
        auths = {name: ",".join(Client(svc.url).register()[0] for _ in range(args.players))
                 for name, svc in services.items()}
        for turn in range(args.rounds):
            for name, svc in services.items():
                out = subprocess.run(
                    ["taskset", "-c", args.load_cores, "wrk", "-t2", "-c8",
                     f"-d{args.seconds}s", "--latency", "-s", lua, svc.url],
                    env=dict(os.environ, SCORES_AUTHS=auths[name]), capture_output=True,
                    text=True, check=True).stdout
                rate = field(r"Requests/sec:\s+([\d.]+)", out)
                p50 = field(r"50%\s+(\S+)", out)
                p99 = field(r"99%\s+(\S+)", out)
                refused = field(r"Non-2xx or 3xx responses: (\d+)", out)
                print(f"round {turn + 1} {name}: {rate}/s, p50 {p50}, p99 {p99}, "
                      f"refused {refused}", flush=True)
    finally:
        stack.close()


if __name__ == "__main__":
    main()
