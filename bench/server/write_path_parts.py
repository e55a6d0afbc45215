#!/usr/bin/env python3
"""Where the store's write path spends its time: pgbench, on one cluster with 5,000 players'
bests in the Easy board, runs the service's write statement whole, without the place count, the
game's insert alone, and a one-row insert, in turns (8 clients, prepared statements).

    bench/server/write_path_parts.py [--build DIR] [--seconds 4]
"""
import argparse, os, re, subprocess, sys
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "server"))
from scores_client import throwaway_scores as t  # noqa: E402

parser = argparse.ArgumentParser()
parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
parser.add_argument("--seconds", default="4")
parser.add_argument("--db-cores", default="6,7")
parser.add_argument("--load-cores", default="4,5")
args = parser.parse_args()
s = t.Stack("colorballs-scores-bench-")
pg = s.primary({"max_connections": "300"}, prefix=["taskset", "-c", args.db_cores])
# The service makes the schema.
svc = s.service(os.path.join(args.build, "server", "colorballs-scores"), pg)
pg.psql("INSERT INTO players (id, secret_hash, nickname) SELECT gen_random_uuid(), sha256(i::text::bytea), 'p' || i FROM generate_series(1, 5000) i")
pg.psql("INSERT INTO bests SELECT 0, 0, 'epoch', id, (random() * 100000)::int, 'seed', now() - random() * interval '30 days' FROM players")
pg.psql("CREATE TABLE pl AS SELECT row_number() over () AS n, id FROM players")
pg.psql("VACUUM ANALYZE")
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
for name, sql in [("one-row insert", plain), ("write statement", full),
                  ("without places", noplace), ("game row alone", insonly)] * 2:
    f = os.path.join(s.root, name.replace(" ", "_") + ".sql")
    with open(f, "w") as out_file:
        out_file.write(sql)
    os.chmod(f, 0o644)
    out = subprocess.run(["taskset", "-c", args.load_cores, f"{t.PG_BIN}/pgbench", "-n", "-M",
                          "prepared", "-h", pg.sockets, "-U", "scores", "-c", "8", "-j", "2",
                          "-T", args.seconds, "-f", f, "scores"],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    m = re.search(r"tps = ([\d.]+)", out)
    print(f"{name:<16} {float(m.group(1)):>9.0f} commits/s" if m else out[-500:])
s.close()
