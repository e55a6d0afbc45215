#!/usr/bin/env python3
"""The score service against in-run anchors, over loopback, in one run.

    bench/server/scores_bench.py [--build DIR] [--cores 2,3] [--load-cores 4,5]
                                 [--db-cores 6,7] [--seconds 5] [--rounds 3]

Three comparisons, each measured in turns (anchor, service, anchor, service, ...) with the same
settings, the server under test pinned to --cores, the load generator to --load-cores and
PostgreSQL to --db-cores:

1. Board reads: wrk on GET /v1/boards/Easy (a board of 100 rows, served from the service's
   cache) against nginx serving the same body as a static file on the same cores.
   Targets: at least 50% of nginx's rate, p99 under 10 ms.
2. Verified submissions of 3-minute Easy games (5,400 frames): wrk posting records, each under
   a game id of its own issued 200 s before, against the verifier alone (records::verify in a
   loop on as many threads as the service has cores). Targets: at least 70%, p99 under 100 ms.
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
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
from scores_client import OPEN_LIMITS, Client, throwaway_scores  # noqa: E402


def pinned(cores, cmd):
    return ["taskset", "-c", cores] + cmd


def wrk(url, cores, seconds, connections, threads, script=None):
    cmd = pinned(cores, ["wrk", f"-t{threads}", f"-c{connections}", f"-d{seconds}s",
                         "--latency", "--timeout", "5s"])
    if script:
        cmd += ["-s", script]
    out = subprocess.run(cmd + [url], check=True, stdout=subprocess.PIPE, text=True).stdout
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", out).group(1))
    p99 = re.search(r"99%\s+([\d.]+)(us|ms|s)", out)
    scale = {"us": 0.001, "ms": 1.0, "s": 1000.0}[p99.group(2)]
    errors = re.search(r"Non-2xx or 3xx responses: (\d+)", out)
    sock = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", out)
    bad = int(errors.group(1)) if errors else 0
    if sock:
        bad += sum(int(x) for x in sock.groups())
    return {"rate": rate, "p99_ms": float(p99.group(1)) * scale, "errors": bad}


def median(rows, key):
    return statistics.median(r[key] for r in rows)


def start_nginx(stack, cores, root_dir, port):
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
    args = parser.parse_args()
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
        # service on the cores nginx and the verifier get.
        pg = stack.primary({"max_connections": "300", "shared_buffers": "256MB"},
                           prefix=["taskset", "-c", args.db_cores])
        svc = stack.service(service_bin, pg, OPEN_LIMITS + [
            "--threads", str(max(64, args.connections * 2)), "--pool", "16"],
            prefix=["taskset", "-c", args.cores])
        api = Client(svc.url)

        # A full board: 5,000 players with an all-time best in Easy.
        pg.psql("INSERT INTO players (id, secret_hash, nickname) SELECT gen_random_uuid(), "
                "sha256(i::text::bytea), '볼' || i FROM generate_series(1, 5000) i")
        pg.psql("INSERT INTO bests SELECT 0, 0, 'epoch', id, (random() * 100000)::int, 'seed',"
                " now() - random() * interval '30 days' FROM players")
        board = api.call("GET", "/v1/boards/Easy")
        assert board.status == 200 and len(board.json["entries"]) == 100, board
        static = os.path.join(stack.root, "static")
        os.makedirs(static)
        with open(os.path.join(static, "board.json"), "w") as f:
            f.write(board.text)
        os.chmod(stack.root, 0o755)
        nginx_port = throwaway_scores.free_port()
        start_nginx(stack, args.cores, static, nginx_port)

        rounds = {"nginx": [], "service": []}
        for _ in range(args.rounds):
            rounds["nginx"].append(wrk(f"http://127.0.0.1:{nginx_port}/board.json",
                                       args.load_cores, args.seconds, args.connections, 2))
            rounds["service"].append(wrk(f"{svc.url}/v1/boards/Easy", args.load_cores,
                                         args.seconds, args.connections, 2))
        results["reads"] = rounds

        # Submissions: 64 players, ids issued 200 s before, one 3-minute Easy record.
        made = json.loads(subprocess.run([maker, "--seed", "777", "--mode", "0", "--seconds",
                                          "180", "--tap-every", "45"], check=True,
                                         stdout=subprocess.PIPE, text=True).stdout)
        record_file = os.path.join(stack.root, "record.b64")
        with open(record_file, "w") as f:
            f.write(made["record"])
        auths = {}
        for _ in range(64):
            auth, body = api.register()
            auths[body["player_id"]] = auth
        per_round = 60000
        games_file = os.path.join(stack.root, "games.txt")
        sub_rounds = {"verifier": [], "service": []}
        lua = os.path.join(stack.root, "submit.lua")
        with open(lua, "w") as f:
            f.write(SUBMIT_LUA)
        for _ in range(args.rounds):
            minted = subprocess.run([mint_bin, stack.key_file(), "777", "0", "200",
                                     str(per_round)] + list(auths), check=True,
                                    stdout=subprocess.PIPE, text=True).stdout
            with open(games_file, "w") as f:
                for line in minted.splitlines():
                    game_id, player = line.split()
                    f.write(f"{game_id}\t{auths[player]}\n")
            anchor = float(subprocess.run(pinned(args.cores, [verify_bin, record_file,
                                                              str(cores), str(args.seconds)]),
                                          check=True, stdout=subprocess.PIPE,
                                          text=True).stdout)
            sub_rounds["verifier"].append({"rate": anchor, "p99_ms": 0.0, "errors": 0})
            env = dict(os.environ, SCORES_GAMES=games_file, SCORES_THREADS="2",
                       SCORES_RECORD=made["record"], SCORES_SCORE=str(made["score"]))
            old = os.environ.copy()
            os.environ.update(env)
            try:
                sub_rounds["service"].append(wrk(svc.url, args.load_cores, args.seconds,
                                                 args.connections, 2, lua))
            finally:
                os.environ.clear()
                os.environ.update(old)
        results["submissions"] = sub_rounds
        accepted = pg.psql("SELECT count(*) FROM submissions WHERE accepted")
        rejected = pg.psql("SELECT count(*) FROM submissions WHERE NOT accepted")
        results["stored"] = {"accepted": int(accepted), "rejected": int(rejected)}

        # The write path against pgbench's one-row inserts, 8 clients each.
        pg.psql("CREATE TABLE bench_insert (id bigserial PRIMARY KEY, player uuid, "
                "score integer, at timestamptz DEFAULT now())")
        script = os.path.join(stack.root, "insert.sql")
        with open(script, "w") as f:
            f.write("INSERT INTO bench_insert (player, score) VALUES (gen_random_uuid(), 1);\n")
        os.chmod(script, 0o644)
        players = pg.psql("SELECT string_agg(id::text, ' ') FROM (SELECT id FROM players "
                          "LIMIT 1000) p").split()
        write_rounds = {"pgbench": [], "store": []}
        for _ in range(args.rounds):
            out = subprocess.run(pinned(args.load_cores, [
                f"{throwaway_scores.PG_BIN}/pgbench", "-n", "-h", pg.sockets, "-U", "scores",
                "-c", "8", "-j", "2", "-T", str(args.seconds), "-f", script, "scores"]),
                check=True, stdout=subprocess.PIPE, text=True).stdout
            tps = float(re.search(r"tps = ([\d.]+)", out).group(1))
            write_rounds["pgbench"].append({"rate": tps, "p99_ms": 0.0, "errors": 0})
            rate = float(subprocess.run(pinned(args.load_cores, [
                store_bin, pg.conninfo_socket(), "8", str(args.seconds)] + players),
                check=True, stdout=subprocess.PIPE, text=True).stdout)
            write_rounds["store"].append({"rate": rate, "p99_ms": 0.0, "errors": 0})
        results["writes"] = write_rounds

    def line(name, rows):
        rates = ", ".join(f"{r['rate']:.0f}" for r in rows)
        return (f"  {name:<9} median {median(rows, 'rate'):>9.0f}/s  (rounds: {rates})"
                + (f"  p99 {median(rows, 'p99_ms'):.2f} ms" if rows[0]["p99_ms"] else "")
                + (f"  errors {sum(r['errors'] for r in rows)}" if rows[0]["p99_ms"] else ""))

    print(f"cores: service/nginx/verifier {args.cores}, load {args.load_cores}, "
          f"PostgreSQL {args.db_cores}; {args.rounds} rounds of {args.seconds} s, "
          f"{args.connections} connections")
    made_text = (f"verified submissions (3-minute Easy game, {made['frames']} frames, "
                 f"score {made['score']})")
    for title, key, (anchor, ours), target, p99_target in [
            ("board reads (GET /v1/boards/Easy, 100 rows)", "reads", ("nginx", "service"),
             0.5, 10),
            (made_text, "submissions", ("verifier", "service"), 0.7, 100),
            ("store write path (8 clients)", "writes", ("pgbench", "store"), 0.5, None)]:
        rows = results[key]
        print(title)
        print(line(anchor, rows[anchor]))
        print(line(ours, rows[ours]))
        ratio = median(rows[ours], "rate") / median(rows[anchor], "rate")
        tail = (f", {ours} p99 {median(rows[ours], 'p99_ms'):.2f} ms (target {p99_target} ms)"
                if p99_target else "")
        print(f"  ratio {ratio:.0%} (target {target:.0%}){tail}")
    print(f"stored by the submission runs: {results['stored']['accepted']} accepted, "
          f"{results['stored']['rejected']} rejected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
