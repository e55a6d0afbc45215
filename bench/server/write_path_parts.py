#!/usr/bin/env python3
"""Where the store's write path spends its time, and what the score writer makes of it.

    bench/server/write_path_parts.py [--build DIR] [--seconds 4] [--rounds 2]

One cluster with 5,000 players' bests in the Easy board; 8 clients throughout. In turns, each
round: pgbench's one-row insert (the anchor); the service's writer as it runs
(cb_bench_scores_store: group commit, places from the rank cache) with one committer and with
two; and, for the record of where the old path's time went, pgbench running the old one-game
statement whole (the game, three bests, the place counted in the rows, the notice), the same
without the place count, and the game's row alone. Prints commits (games) per second.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
from scores_client import throwaway_scores as t  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
parser.add_argument("--seconds", default="4")
parser.add_argument("--rounds", type=int, default=2)
parser.add_argument("--db-cores", default="6,7")
parser.add_argument("--load-cores", default="4,5")
parser.add_argument("--no-old", action="store_true", help="leave out the old statement's parts")
args = parser.parse_args()
store_bin = os.path.join(args.build, "bench", "server", "cb_bench_scores_store")
s = t.Stack("colorballs-scores-bench-")
pg = s.primary({"max_connections": "300", "shared_buffers": "256MB"},
               prefix=["taskset", "-c", args.db_cores])
# The service makes the schema.
svc = s.service(os.path.join(args.build, "server", "colorballs-scores"), pg)
pg.psql("INSERT INTO players (id, secret_hash, nickname) SELECT gen_random_uuid(), sha256(i::text::bytea), 'p' || i FROM generate_series(1, 5000) i")
pg.psql("INSERT INTO bests SELECT 0, 0, 'epoch', id, (random() * 100000)::int, 'seed', now() - random() * interval '30 days' FROM players")
pg.psql("CREATE TABLE pl AS SELECT row_number() over () AS n, id FROM players")
pg.psql("VACUUM ANALYZE")
players = pg.psql("SELECT string_agg(id::text, ' ') FROM (SELECT id FROM players LIMIT 1000) p").split()
full = """\\set n random(1, 5000)
\\set sc random(0, 100000)
WITH p AS (SELECT id FROM pl WHERE n = :n), spans (span, span_start) AS (VALUES (0::smallint, 'epoch'::timestamptz), (1::smallint, date_trunc('week', now())), (2::smallint, date_trunc('day', now()))),
 places AS (SELECT 1 + count(*) FILTER (WHERE b.span = 0) AS p_all, 1 + count(*) FILTER (WHERE b.span = 1) AS p_week, 1 + count(*) FILTER (WHERE b.span = 2) AS p_today FROM bests b JOIN spans s ON b.span = s.span AND b.span_start = s.span_start WHERE b.mode = 0 AND b.score >= :sc AND b.player_id <> (SELECT id FROM p)),
 ins AS (INSERT INTO submissions (game_id, player_id, mode, record_digest, accepted, score, place_all, place_week, place_today, issued_at, submitted_at) SELECT gen_random_uuid()::text, (SELECT id FROM p), 0, sha256('x'), true, :sc, p_all, p_week, p_today, now(), now() FROM places RETURNING place_all),
 up AS (INSERT INTO bests SELECT 0, s.span, s.span_start, (SELECT id FROM p), :sc, 'g', now() FROM spans s, ins ON CONFLICT (mode, span, span_start, player_id) DO UPDATE SET score = EXCLUDED.score, game_id = EXCLUDED.game_id, achieved_at = EXCLUDED.achieved_at WHERE EXCLUDED.score > bests.score RETURNING 1)
SELECT place_all, CASE WHEN EXISTS (SELECT 1 FROM up) THEN pg_notify('x', '0') END FROM ins;
"""
noplace = full.replace("WHERE b.mode = 0 AND b.score >= :sc", "WHERE b.mode = 0 AND b.score >= :sc AND false")
insonly = """\\set n random(1, 5000)
\\set sc random(0, 100000)
INSERT INTO submissions (game_id, player_id, mode, record_digest, accepted, score, issued_at, submitted_at) SELECT gen_random_uuid()::text, id, 0, sha256('x'), true, :sc, now(), now() FROM pl WHERE n = :n;
"""
plain = "INSERT INTO bench_insert (player, score) VALUES (gen_random_uuid(), 1);\n"
pg.psql("CREATE TABLE bench_insert (id bigserial PRIMARY KEY, player uuid, score integer, at timestamptz DEFAULT now())")


def pgbench(name, sql):
    f = os.path.join(s.root, name.replace(" ", "_") + ".sql")
    with open(f, "w") as out_file:
        out_file.write(sql)
    os.chmod(f, 0o644)
    out = subprocess.run(["taskset", "-c", args.load_cores, f"{t.PG_BIN}/pgbench", "-n", "-M",
                          "prepared", "-h", pg.sockets, "-U", "scores", "-c", "8", "-j", "2",
                          "-T", args.seconds, "-f", f, "scores"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    m = re.search(r"tps = ([\d.]+)", out)
    return (float(m.group(1)), "") if m else (0.0, out[-300:])


def writer(committers):
    out = subprocess.run(["taskset", "-c", args.load_cores, store_bin, pg.conninfo_socket(), "8",
                          args.seconds] + players,
                         env=dict(os.environ, SCORES_WRITER_COMMITTERS=str(committers)),
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return (float(out.stdout.split()[0]) if out.returncode == 0 else 0.0,
            out.stderr.strip().splitlines()[-1] if out.stderr.strip() else "")


runs = [("one-row insert", lambda: pgbench("one-row insert", plain)),
        ("writer, 1 committer", lambda: writer(1)),
        ("writer, 2 committers", lambda: writer(2))]
if not args.no_old:
    runs += [("old statement", lambda: pgbench("old statement", full)),
             ("old, no places", lambda: pgbench("old no places", noplace)),
             ("old, game row", lambda: pgbench("game row alone", insonly))]
for _ in range(args.rounds):
    for name, run in runs:
        rate, note = run()
        print(f"{name:<21} {rate:>9.0f} commits/s  {note}", flush=True)
s.close()
