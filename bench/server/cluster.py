#!/usr/bin/env python3
"""The score service as a cluster on loopback: a PostgreSQL primary and a streaming standby,
three service instances reading boards from the standby, haproxy in front. Under load (wrk
reading boards through haproxy, players submitting verified games beside it) one instance is
killed with SIGKILL and later the standby is stopped; the run reports throughput and errors
second by second and checks afterwards that every acknowledged game is stored exactly once.

    bench/server/cluster.py [--build DIR] [--seconds 12] [--kill-at 4] [--standby-down-at 7]

Needs a release build and `scripts/deps bench` (wrk, haproxy).
"""

import argparse
import collections
import concurrent.futures
import json
import os
import re
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
from scores_client import OPEN_LIMITS, Client, throwaway_scores  # noqa: E402


def haproxy_config(stack, port, backends):
    servers = "\n".join(f"    server s{i} 127.0.0.1:{p} check" for i, p in enumerate(backends))
    path = os.path.join(stack.root, "haproxy.cfg")
    with open(path, "w") as f:
        f.write(f"""global
    maxconn 4096
defaults
    mode http
    timeout connect 1s
    timeout client 10s
    timeout server 10s
    retries 3
    option redispatch 1
    retry-on conn-failure empty-response response-timeout
frontend scores
    bind 127.0.0.1:{port}
    option forwardfor
    default_backend services
backend services
    balance roundrobin
    option http-buffer-request
    option httpchk GET /v1/health
    http-check expect status 200
    default-server inter 300ms fall 2 rise 2
{servers}
""")
    return path


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--seconds", type=int, default=12)
    parser.add_argument("--kill-at", type=float, default=4)
    parser.add_argument("--standby-down-at", type=float, default=7)
    parser.add_argument("--players", type=int, default=8)
    args = parser.parse_args()
    service_bin = os.path.join(args.build, "server", "colorballs-scores")
    maker = os.path.join(args.build, "tests", "server", "cb_server_record_maker")
    with throwaway_scores.Stack("colorballs-scores-cluster-") as stack:
        primary = stack.primary()
        standby = stack.standby_of(primary)
        services = [stack.service(service_bin, primary, OPEN_LIMITS + ["--trust-proxy"],
                                  standby=standby) for _ in range(3)]
        port = throwaway_scores.free_port()
        proxy = subprocess.Popen(["haproxy", "-db", "-f",
                                  haproxy_config(stack, port, [s.port for s in services])],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        stack.others.append(proxy)
        url = f"http://127.0.0.1:{port}"
        api = Client(url)
        for _ in range(100):
            try:
                if api.call("GET", "/v1/health").status == 200:
                    break
            except OSError:
                pass
            time.sleep(0.05)

        # Players with games issued now and played (short games, so that they fit real time).
        games = []
        for i in range(args.players):
            auth, _ = api.register(f"c{i}")
            issued = [api.start_game(auth) for _ in range(40)]
            out = subprocess.run([maker, "--seed", ",".join(str(g["seed"]) for g in issued),
                                  "--seconds", "2", "--tap-every", "10"], check=True,
                                 stdout=subprocess.PIPE, text=True).stdout
            for g, line in zip(issued, out.splitlines()):
                games.append((auth, g, json.loads(line)))

        timeline = collections.defaultdict(lambda: {"ok": 0, "failed": 0})
        acknowledged = {}
        first_try_failures = []
        lock = threading.Lock()
        start = time.time()

        def submit(item):
            auth, g, r = item
            time.sleep(max(0.0, (games.index(item) / len(games)) * (args.seconds - 1)
                           - (time.time() - start)))
            try:
                reply = Client(url, timeout=5).call(
                    "POST", "/v1/submissions",
                    {"game_id": g["game_id"], "score": r["score"], "record": r["record"]},
                    auth=auth)
                good = reply.status == 200
            except OSError:
                good, reply = False, None
            second = int(time.time() - start)
            with lock:
                timeline[second]["ok" if good else "failed"] += 1
                if good:
                    acknowledged[g["game_id"]] = reply.text
                else:
                    first_try_failures.append(item)

        events = []

        def standby_transactions():
            return int(standby.psql("SELECT xact_commit FROM pg_stat_database "
                                    "WHERE datname = 'scores'"))

        standby_before = standby_transactions()

        def faults():
            time.sleep(args.kill_at)
            services[1].kill()
            events.append((round(time.time() - start, 1), "instance 2 killed (SIGKILL)"))
            time.sleep(max(0.0, args.standby_down_at - args.kill_at))
            events.append((round(time.time() - start, 1),
                           f"the standby had answered {standby_transactions() - standby_before}"
                           " transactions since the load began"))
            standby.stop("immediate")
            events.append((round(time.time() - start, 1), "standby stopped (immediate)"))

        reader = subprocess.Popen(["wrk", "-t2", "-c16", f"-d{args.seconds}s", "--latency",
                                   "--timeout", "3s", f"{url}/v1/boards/Easy"],
                                  stdout=subprocess.PIPE, text=True)
        killer = threading.Thread(target=faults)
        killer.start()
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            list(pool.map(submit, games))
        killer.join()
        wrk_out = reader.communicate()[0]

        # Whatever failed is sent again, as the game's queue does.
        resent_ok = 0
        for auth, g, r in first_try_failures:
            for _ in range(20):
                try:
                    reply = api.call("POST", "/v1/submissions",
                                     {"game_id": g["game_id"], "score": r["score"],
                                      "record": r["record"]}, auth=auth)
                    if reply.status == 200:
                        resent_ok += 1
                        break
                except OSError:
                    pass
                time.sleep(0.2)
        # Acknowledged ones sent again get their first answer.
        same = sum(1 for auth, g, r in games if g["game_id"] in acknowledged and api.call(
            "POST", "/v1/submissions", {"game_id": g["game_id"], "score": r["score"],
                                        "record": r["record"]}, auth=auth).text
            == acknowledged[g["game_id"]])
        stored = primary.psql("SELECT count(*), count(DISTINCT game_id) FROM submissions "
                              "WHERE accepted")
        board = api.call("GET", "/v1/boards/Easy")

    rate = re.search(r"Requests/sec:\s+([\d.]+)", wrk_out)
    total = re.search(r"(\d+) requests in", wrk_out)
    non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", wrk_out)
    sock = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)",
                     wrk_out)
    p99 = re.search(r"99%\s+(\S+)", wrk_out)
    print(f"board reads through haproxy: {rate.group(1) if rate else '?'} requests/s, "
          f"{total.group(1) if total else '?'} in all, non-2xx "
          f"{non2xx.group(1) if non2xx else 0}, socket errors "
          f"{sum(int(x) for x in sock.groups()) if sock else 0}, p99 "
          f"{p99.group(1) if p99 else '?'}")
    for at, what in events:
        print(f"  at {at:>4} s: {what}")
    print("submissions per second (ok / failed at the first try):")
    for second in sorted(timeline):
        print(f"  {second:>3} s: {timeline[second]['ok']:>4} / {timeline[second]['failed']}")
    print(f"games {len(games)}; acknowledged at the first try {len(acknowledged)}; "
          f"failed then {len(first_try_failures)}, accepted when sent again {resent_ok}")
    print(f"acknowledged games sent again that got their first answer: {same} of "
          f"{len(acknowledged)}")
    print(f"stored accepted games (rows, distinct ids): {stored}; board after the run: "
          f"{board.status}, {len(board.json['entries']) if board.json else 0} rows")
    ok = (stored == f"{len(games)}|{len(games)}" and same == len(acknowledged))
    print("every game stored exactly once" if ok else "MISMATCH: see above")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
