#!/usr/bin/env python3
"""The score service against in-run anchors, over loopback, in one run.

    bench/server/scores_bench.py [--build DIR] [--cores 2,3] [--load-cores 4,5]
                                 [--db-cores 6,7] [--seconds 5] [--rounds 3]
                                 [--only reads,submissions,writes]

"The same cores": the service, nginx and the verifier alone each run pinned (taskset) to the
CPU set --cores, one at a time; nginx gets one worker per core, the verifier alone one thread
per core, and the service as many replay threads (--verify-threads) as the verifier gets; its
request threads (cpp-httplib's pool, one per connection) mostly wait and share those cores.
wrk runs on --load-cores and PostgreSQL (its postmaster and every backend) on --db-cores, so
neither takes CPU time from the cores measured; the service's own side of the database work
(libpq, the writer) runs on its cores and counts. Each comparison is measured in turns
(anchor, service, anchor, service, ...) with the same settings, and every figure is printed
beside the CPU time each process used per request (its utime + stime over the turn).

1. Board reads: wrk on GET /v1/boards/Easy (a board of 100 rows, served from the service's
   cache) against nginx serving the same body as a static file on the same cores.
   Targets: at least 50% of nginx's rate, p99 under 10 ms.
2. Verified submissions of 3-minute Easy games (5,400 frames): wrk posting records on
   --submit-connections (256) connections, each under a game id of its own issued 200 s
   before, against the verifier alone (records::verify in a
   loop on as many threads as the service replays on). Targets: at least 70%, p99 under 100 ms.
   A third turn posts the same requests to nginx answering a fixed small body: the HTTP work
   alone, at its cheapest, on the same cores. The replay's CPU time per game plus nginx's per
   request is what any service doing both needs at the least; the ceiling printed is that sum
   turned into a rate on the cores given, as a share of the verifier alone.
   With mixed (on by default), each round then reads a board of 100 rows the games do not
   change, on 32 connections, while submissions pour in on 256 (both wrk processes on the
   load cores): what a player looking at the board meets while the service is busy.
3. The store's write path (the service's statement that stores an accepted game and raises the
   player's bests, one commit each) against pgbench's one-row inserts, same cluster, same
   number of clients. Target: at least 50%.

Needs a release build (cmake --preset release && cmake --build --preset release) and
`scripts/deps bench` (wrk, nginx, haproxy). PostgreSQL runs with its default durability
(fsync and synchronous_commit on), since an answer means a commit.
"""

import argparse
import json
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
from scores_client import OPEN_LIMITS, Client, throwaway_scores  # noqa: E402


def pinned(cores, cmd):
    return ["taskset", "-c", cores] + cmd


def wrk(url, cores, seconds, connections, threads, script=None, env=None):
    cmd = pinned(cores, ["wrk", f"-t{threads}", f"-c{connections}", f"-d{seconds}s",
                         "--latency", "--timeout", "5s"])
    if script:
        cmd += ["-s", script]
    out = subprocess.run(cmd + [url], check=True, stdout=subprocess.PIPE, text=True,
                         env=env).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)", out)
    scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}[p99.group(2)]
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    sock = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", out)
    bad = int(errors.group(1)) if errors else 0
    if sock:
        bad += sum(int(x) for x in sock.groups())
    return {"rate": rate, "p99_ms": float(p99.group(1)) * scale, "errors": bad,
            "seconds": seconds}


def median(rows, key):
    return statistics.median(r[key] for r in rows)


TICK = os.sysconf("SC_CLK_TCK")


def tree_cpu(root_pid):
    """CPU seconds (user + system) used so far by a process and all its descendants, those
    that have ended and were waited for included."""
    parents, times = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        pid = int(entry)
        parents[pid] = int(fields[1])
        times[pid] = sum(int(x) for x in fields[11:15]) / TICK
    total = 0.0
    for pid, t in times.items():
        p = pid
        while p and p != root_pid:
            p = parents.get(p, 0)
        if p == root_pid:
            total += t
    return total


def switches(pid):
    """Context switches of a process's threads so far: (voluntary, involuntary)."""
    voluntary = involuntary = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/status") as f:
                for text in f:
                    if text.startswith("voluntary_ctxt_switches"):
                        voluntary += int(text.split()[1])
                    elif text.startswith("nonvoluntary_ctxt_switches"):
                        involuntary += int(text.split()[1])
        except OSError:
            pass  # a thread that ended meanwhile
    return voluntary, involuntary


def postmaster_pid(pg):
    with open(os.path.join(pg.data, "postmaster.pid")) as f:
        return int(f.readline())


def measured(run, processes, requests_of=lambda row: row["rate"] * row["seconds"]):
    """Runs `run()` (a dict with rate and seconds) and adds, for each named process tree, its
    CPU microseconds per request over the run."""
    before = {name: tree_cpu(pid) for name, pid in processes.items()}
    switched = switches(processes["service"]) if "service" in processes else None
    row = run()
    requests = max(1.0, requests_of(row))
    for name, pid in processes.items():
        row[f"cpu_{name}_us"] = (tree_cpu(pid) - before[name]) * 1e6 / requests
    if switched:
        now = switches(processes["service"])
        row["switches"] = ((now[0] - switched[0]) / requests, (now[1] - switched[1]) / requests)
    return row


def start_nginx(stack, cores, root_dir, port, submission_answer):
    conf = os.path.join(stack.root, "nginx.conf")
    workers = len(cores.split(","))
    with open(conf, "w") as f:
        f.write(f"""
worker_processes {workers};
daemon off;
pid {stack.root}/nginx.pid;
error_log {stack.root}/nginx-error.log;
events {{ worker_connections 4096; }}
http {{
    access_log off;
    keepalive_requests 1000000;
    client_body_temp_path {stack.root}/nginx-body;
    proxy_temp_path {stack.root}/nginx-proxy;
    fastcgi_temp_path {stack.root}/nginx-fastcgi;
    uwsgi_temp_path {stack.root}/nginx-uwsgi;
    scgi_temp_path {stack.root}/nginx-scgi;
    server {{
        listen 127.0.0.1:{port};
        root {root_dir};
        location / {{ default_type application/json; }}
        # The HTTP work of a submission alone: the body is read and dropped, the answer fixed.
        location = /v1/submissions {{
            default_type application/json;
            return 200 '{submission_answer}';
        }}
    }}
}}
""")
    p = subprocess.Popen(pinned(cores, ["nginx", "-c", conf, "-e", f"{stack.root}/nginx.log"]),
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stack.others.append(p)
    for _ in range(100):
        try:
            Client(f"http://127.0.0.1:{port}").call("GET", "/board.json")
            return p
        except OSError:
            time.sleep(0.05)
    raise RuntimeError("nginx did not start")


SUBMIT_LUA = r"""
-- Each wrk thread posts its own slice of the game ids, each once.
local counter = 0
local threads = {}
function setup(thread)
  thread:set("id", counter)
  counter = counter + 1
  table.insert(threads, thread)
end
function init(args)
  local f = io.open(os.getenv("SCORES_GAMES"))
  local all = {}
  for line in f:lines() do table.insert(all, line) end
  f:close()
  local n = tonumber(os.getenv("SCORES_THREADS"))
  games = {}
  for i = id + 1, #all, n do table.insert(games, all[i]) end
  record = os.getenv("SCORES_RECORD")
  score = os.getenv("SCORES_SCORE")
  next_game = 1
end
function request()
  local line = games[next_game]
  next_game = next_game + 1
  if line == nil then line = games[1] end
  local game_id, auth = line:match("^(%S+)\t(.+)$")
  local body = '{"game_id":"' .. game_id .. '","score":' .. score .. ',"record":"' .. record .. '"}'
  return wrk.format("POST", "/v1/submissions",
                    {["Content-Type"] = "application/json", ["Authorization"] = auth}, body)
end
"""


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--cores", default="2,3")
    parser.add_argument("--load-cores", default="4,5")
    parser.add_argument("--db-cores", default="6,7")
    parser.add_argument("--seconds", type=int, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--connections", type=int, default=32)
    parser.add_argument("--submit-connections", type=int, default=256,
                        help="connections posting submissions (games in flight at once: the "
                             "writer commits those that arrive together in one transaction)")
    parser.add_argument("--only", default="reads,submissions,mixed,writes",
                        help="the comparisons to run, comma-separated (mixed: board reads "
                             "during submissions, with the submissions' turns)")
    args = parser.parse_args()
    only = set(args.only.split(","))
    service_bin = os.path.join(args.build, "server", "colorballs-scores")
    maker = os.path.join(args.build, "tests", "server", "cb_server_record_maker")
    verify_bin = os.path.join(args.build, "bench", "server", "cb_bench_scores_verify")
    mint_bin = os.path.join(args.build, "bench", "server", "cb_bench_scores_mint")
    store_bin = os.path.join(args.build, "bench", "server", "cb_bench_scores_store")
    for path in [service_bin, maker, verify_bin, mint_bin, store_bin]:
        if not os.path.exists(path):
            sys.exit(f"missing {path}: build the release configuration first")
    for tool in ["wrk", "nginx", "taskset"]:
        if not shutil.which(tool) and not os.path.exists(f"/usr/sbin/{tool}"):
            sys.exit(f"missing {tool}: run scripts/deps bench")
    cores = len(args.cores.split(","))
    results = {}
    with throwaway_scores.Stack("colorballs-scores-bench-") as stack:
        # PostgreSQL on cores of its own (its postmaster and backends inherit the mask), the
        # service on the cores nginx and the verifier get, replaying on one thread per core.
        pg = stack.primary({"max_connections": "300", "shared_buffers": "256MB"},
                           prefix=["taskset", "-c", args.db_cores])
        svc = stack.service(service_bin, pg, OPEN_LIMITS + [
            "--threads", str(max(64, args.connections, args.submit_connections) * 2), "--pool",
            "16",
            "--verify-threads", str(cores)], prefix=["taskset", "-c", args.cores])
        api = Client(svc.url)
        trees = {"service": svc.process.pid, "postgres": postmaster_pid(pg)}

        # Full boards: 5,000 players with an all-time best in Easy (the games submitted are
        # Easy ones) and in Hard (read while they are submitted).
        pg.psql("INSERT INTO players (id, secret_hash, nickname) SELECT gen_random_uuid(), "
                "sha256(i::text::bytea), '볼' || i FROM generate_series(1, 5000) i")
        for mode in (0, 2):
            pg.psql(f"INSERT INTO bests SELECT {mode}, 0, 'epoch', id, (random() * 100000)::int,"
                    " 'seed', now() - random() * interval '30 days' FROM players")
        board = api.call("GET", "/v1/boards/Easy")
        assert board.status == 200 and len(board.json["entries"]) == 100, board
        static = os.path.join(stack.root, "static")
        os.makedirs(static)
        with open(os.path.join(static, "board.json"), "w") as f:
            f.write(board.text)
        os.chmod(stack.root, 0o755)

        # Submissions: 64 players, ids issued 200 s before, one 3-minute Easy record.
        made = json.loads(subprocess.run([maker, "--seed", "777", "--mode", "0", "--seconds",
                                          "180", "--tap-every", "45"], check=True,
                                         stdout=subprocess.PIPE, text=True).stdout)
        auths = {}
        for _ in range(64):
            auth, body = api.register()
            auths[body["player_id"]] = auth

        def mint(count):
            return subprocess.run([mint_bin, stack.key_file(), "777", "0", "200", str(count)]
                                  + list(auths), check=True, stdout=subprocess.PIPE,
                                  text=True).stdout.splitlines()

        # nginx's fixed answer to a submission: the service's accepted answer, byte for byte
        # as long (another game id of the same length).
        sample = mint(1)[0].split()
        answer = api.call("POST", "/v1/submissions", {"game_id": sample[0],
                                                      "score": made["score"],
                                                      "record": made["record"]},
                          auth=auths[sample[1]])
        assert answer.status == 200, answer
        nginx_port = throwaway_scores.free_port()
        nginx = start_nginx(stack, args.cores, static, nginx_port, answer.text)
        trees["nginx"] = nginx.pid

        if "reads" in only:
            rounds = {"nginx": [], "service": []}
            for _ in range(args.rounds):
                rounds["nginx"].append(measured(lambda: wrk(
                    f"http://127.0.0.1:{nginx_port}/board.json", args.load_cores,
                    args.seconds, args.connections, 2), {"nginx": trees["nginx"]}))
                rounds["service"].append(measured(lambda: wrk(
                    f"{svc.url}/v1/boards/Easy", args.load_cores, args.seconds,
                    args.connections, 2), {"service": trees["service"]}))
            results["reads"] = rounds

        if "submissions" in only:
            record_file = os.path.join(stack.root, "record.b64")
            with open(record_file, "w") as f:
                f.write(made["record"])
            per_round = 30000 * args.seconds
            games_file = os.path.join(stack.root, "games.txt")
            sub_rounds = {"verifier": [], "http": [], "service": []}
            mixed_rounds = {"reads": [], "submissions": []}
            lua = os.path.join(stack.root, "submit.lua")
            with open(lua, "w") as f:
                f.write(SUBMIT_LUA)
            env = dict(os.environ, SCORES_GAMES=games_file, SCORES_THREADS="2",
                       SCORES_RECORD=made["record"], SCORES_SCORE=str(made["score"]))

            def post(url, processes, seconds=args.seconds):
                return measured(lambda: wrk(url, args.load_cores, seconds,
                                            args.submit_connections, 2, lua, env), processes)

            def fresh_games():
                with open(games_file, "w") as f:
                    for line in mint(per_round):
                        game_id, player = line.split()
                        f.write(f"{game_id}\t{auths[player]}\n")

            for _ in range(args.rounds):
                fresh_games()
                used = resource.getrusage(resource.RUSAGE_CHILDREN)
                anchor = float(subprocess.run(
                    pinned(args.cores, [verify_bin, record_file, str(cores), str(args.seconds)]),
                    check=True, stdout=subprocess.PIPE, text=True).stdout)
                after = resource.getrusage(resource.RUSAGE_CHILDREN)
                cpu = (after.ru_utime + after.ru_stime) - (used.ru_utime + used.ru_stime)
                sub_rounds["verifier"].append({
                    "rate": anchor, "p99_ms": 0.0, "errors": 0, "seconds": args.seconds,
                    "cpu_verifier_us": cpu * 1e6 / max(1.0, anchor * args.seconds)})
                sub_rounds["http"].append(post(f"http://127.0.0.1:{nginx_port}",
                                               {"nginx": trees["nginx"]}))
                sub_rounds["service"].append(post(svc.url, {"service": trees["service"],
                                                            "postgres": trees["postgres"]}))
                if "mixed" in only:
                    # Board reads (of a board the games do not change) while games pour in:
                    # both wrk processes share the load cores.
                    fresh_games()
                    flood = {}
                    poster = threading.Thread(target=lambda: flood.update(
                        post(svc.url, {}, args.seconds + 2)))
                    poster.start()
                    time.sleep(1)
                    mixed_rounds["reads"].append(wrk(f"{svc.url}/v1/boards/Hard", args.load_cores,
                                                     args.seconds, args.connections, 2))
                    poster.join()
                    mixed_rounds["submissions"].append(flood)
            results["submissions"] = sub_rounds
            if "mixed" in only:
                results["mixed"] = mixed_rounds
            accepted = pg.psql("SELECT count(*) FROM submissions WHERE accepted")
            rejected = pg.psql("SELECT count(*) FROM submissions WHERE NOT accepted")
            results["stored"] = {"accepted": int(accepted) - 1, "rejected": int(rejected)}

        if "writes" in only:
            # The write path against pgbench's one-row inserts, 8 clients each.
            pg.psql("CREATE TABLE bench_insert (id bigserial PRIMARY KEY, player uuid, "
                    "score integer, at timestamptz DEFAULT now())")
            script = os.path.join(stack.root, "insert.sql")
            with open(script, "w") as f:
                f.write("INSERT INTO bench_insert (player, score) VALUES "
                        "(gen_random_uuid(), 1);\n")
            os.chmod(script, 0o644)
            players = pg.psql("SELECT string_agg(id::text, ' ') FROM (SELECT id FROM players "
                              "LIMIT 1000) p").split()
            write_rounds = {"pgbench": [], "store": []}
            for _ in range(args.rounds):
                out = subprocess.run(pinned(args.load_cores, [
                    f"{throwaway_scores.PG_BIN}/pgbench", "-n", "-h", pg.sockets, "-U",
                    "scores", "-c", "8", "-j", "2", "-T", str(args.seconds), "-f", script,
                    "scores"]), check=True, stdout=subprocess.PIPE, text=True).stdout
                tps = float(re.search(r"tps = ([\d.]+)", out).group(1))
                write_rounds["pgbench"].append({"rate": tps, "p99_ms": 0.0, "errors": 0})
                rate = float(subprocess.run(pinned(args.load_cores, [
                    store_bin, pg.conninfo_socket(), "8", str(args.seconds)] + players),
                    check=True, stdout=subprocess.PIPE, text=True).stdout)
                write_rounds["store"].append({"rate": rate, "p99_ms": 0.0, "errors": 0})
            results["writes"] = write_rounds

    def cpu_text(rows):
        keys = sorted({k for r in rows for k in r if k.startswith("cpu_")})
        return "".join(f"  {k[4:-3]} {median(rows, k):.1f} µs CPU/request" for k in keys)

    def switch_text(rows):
        if "switches" not in rows[0]:
            return ""
        return (f"  {statistics.median(r['switches'][0] for r in rows):.1f} + "
                f"{statistics.median(r['switches'][1] for r in rows):.1f} "
                "thread switches/request (voluntary + preempted)")

    def line(name, rows):
        rates = ", ".join(f"{r['rate']:.0f}" for r in rows)
        timed = rows[0]["p99_ms"] > 0
        return (f"  {name:<9} median {median(rows, 'rate'):>9.0f}/s  (rounds: {rates})"
                + (f"  p99 {median(rows, 'p99_ms'):.2f} ms" if timed else "")
                + (f"  errors {sum(r['errors'] for r in rows)}" if timed else "")
                + cpu_text(rows) + switch_text(rows))

    print(f"cores: service/nginx/verifier {args.cores}, load {args.load_cores}, "
          f"PostgreSQL {args.db_cores}; {args.rounds} rounds of {args.seconds} s, "
          f"{args.connections} connections reading, {args.submit_connections} submitting")
    made_text = (f"verified submissions (3-minute Easy game, {made['frames']} frames, "
                 f"score {made['score']}, {len(made['record'])} base64 characters)")
    for title, key, (anchor, ours), target, p99_target in [
            ("board reads (GET /v1/boards/Easy, 100 rows)", "reads", ("nginx", "service"),
             0.5, 10),
            (made_text, "submissions", ("verifier", "service"), 0.7, 100),
            ("store write path (8 clients)", "writes", ("pgbench", "store"), 0.5, None)]:
        if key not in results:
            continue
        rows = results[key]
        print(title)
        print(line(anchor, rows[anchor]))
        if key == "submissions":
            print(line("http", rows["http"]) + "  (nginx answering the same posts)")
        print(line(ours, rows[ours]))
        ratio = median(rows[ours], "rate") / median(rows[anchor], "rate")
        tail = (f", {ours} p99 {median(rows[ours], 'p99_ms'):.2f} ms (target {p99_target} ms)"
                if p99_target else "")
        print(f"  ratio {ratio:.0%} (target {target:.0%}){tail}")
        if key == "submissions":
            floor_us = (median(rows["verifier"], "cpu_verifier_us")
                        + median(rows["http"], "cpu_nginx_us"))
            ceiling = cores * 1e6 / floor_us
            print(f"  ceiling: replay + nginx's HTTP work = {floor_us:.1f} µs CPU a game, "
                  f"{ceiling:.0f}/s on {cores} cores = "
                  f"{ceiling / median(rows['verifier'], 'rate'):.0%} of the verifier alone")
    if "mixed" in results:
        rows = results["mixed"]
        print("board reads (GET /v1/boards/Hard) while submissions pour in")
        print(line("reads", rows["reads"]))
        print(line("submits", rows["submissions"]))
    if "stored" in results:
        print(f"stored by the submission runs: {results['stored']['accepted']} accepted, "
              f"{results['stored']['rejected']} rejected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
