#!/usr/bin/env python3
"""The score service's API against the real service and a real PostgreSQL.

The test starts a throwaway cluster (scripts/lib/throwaway_scores.py) and the service binary
named by SCORES_BINARY (or the first argument), and stops both when it ends.
"""

import base64
import concurrent.futures
import glob
import hashlib
import json
import os
import socket
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scores_client import OPEN_LIMITS, ROOT, Client, throwaway_scores  # noqa: E402

BINARY = os.environ.get("SCORES_BINARY", "")
RECORD_MAKER = os.environ.get("SCORES_RECORD_MAKER", "")
MODES = {"Easy": 0, "Normal": 1, "Hard": 2, "Time": 3}


# The tests that submit played games need the record maker, which comes with the verifier.
needs_records = unittest.skipUnless(RECORD_MAKER, "no record verifier in this build")


def make_records(seeds, mode="Easy", seconds=3, tap_every=10, lie=0, later=""):
    """Records of games played from `seeds` by the record maker, one dict per seed. `later`
    lists the continues and resumes played after the first part (`continue,resume=99`: the
    second from a picked seed instead of the one that follows)."""
    out = subprocess.run([RECORD_MAKER, "--seed", ",".join(str(s) for s in seeds), "--mode",
                          str(MODES[mode]), "--seconds", str(seconds), "--tap-every",
                          str(tap_every), "--lie", str(lie)] + (["--later", later] if later else []),
                         check=True, stdout=subprocess.PIPE, text=True).stdout
    return [json.loads(line) for line in out.splitlines()]


def make_record(seed, **kw):
    return make_records([seed], **kw)[0]
# fsync off keeps the tests quick; synchronous_commit stays on, since an answer means a commit.
FAST_PG = {"fsync": "off"}


class Stacked(unittest.TestCase):
    """One cluster and one service for the class."""

    service_args = OPEN_LIMITS

    @classmethod
    def setUpClass(cls):
        cls.stack = throwaway_scores.Stack()
        cls.pg = cls.stack.primary(FAST_PG)
        cls.service = cls.stack.service(BINARY, cls.pg, cls.service_args)
        cls.api = Client(cls.service.url)

    @classmethod
    def tearDownClass(cls):
        cls.stack.close()

    def sql(self, text):
        return self.pg.psql(text)

    def wait_for(self, condition, what, seconds=30):
        """Returns once `condition()` holds; fails naming `what` when it does not in time."""
        deadline = time.time() + seconds
        while not condition():
            if time.time() > deadline:
                self.fail(f"no sign of {what} after {seconds} s")
            time.sleep(0.02)

    def assertError(self, reply, status, code, **extra):
        self.assertEqual(reply.status, status, reply)
        self.assertIsNotNone(reply.json, reply)
        self.assertEqual(reply.json.get("error"), code, reply)
        self.assertIsInstance(reply.json.get("message"), str)
        for key, value in extra.items():
            self.assertEqual(reply.json.get(key), value, reply)


class Players(Stacked):
    def test_register_keeps_only_a_hash_of_the_secret(self):
        auth, body = self.api.register("볼마스터")
        self.assertEqual(body["nickname"], "볼마스터")
        self.assertEqual(len(body["secret"]), 43)
        stored = self.sql(f"SELECT encode(secret_hash, 'hex') FROM players "
                          f"WHERE id = '{body['player_id']}'")
        self.assertEqual(stored, hashlib.sha256(body["secret"].encode()).hexdigest())
        dump = self.sql("SELECT string_agg(t::text, ' ') FROM players t")
        self.assertNotIn(body["secret"], dump)
        me = self.api.call("GET", "/v1/players/me", auth=auth)
        self.assertEqual(me.status, 200)
        self.assertEqual(me.json["player_id"], body["player_id"])
        self.assertEqual(self.api.register()[1]["nickname"], None)

    def test_credentials_that_do_not_fit_are_refused(self):
        auth, body = self.api.register()
        pid, secret = body["player_id"], body["secret"]
        other_secret = ("A" if secret[0] != "A" else "B") + secret[1:]
        for bad in [None, "", f"Basic {pid}.{secret}", f"Bearer {pid}", f"Bearer {pid}.",
                    f"Bearer {pid}.{other_secret}",
                    f"Bearer 00000000-0000-0000-0000-000000000000.{secret}",
                    f"Bearer {pid}'--.{secret}", f"Bearer {pid}.{secret}' OR '1'='1",
                    "Bearer " + "x" * 5000]:
            with self.subTest(auth=bad and bad[:60]):
                self.assertError(self.api.call("GET", "/v1/players/me", auth=bad), 401,
                                 "unauthorized")
        self.assertEqual(self.api.call("GET", "/v1/players/me", auth=auth).status, 200)

    def test_nicknames_of_every_kind(self):
        auth, _ = self.api.register()
        cases = [
            ("볼마스터", 200, "볼마스터"),
            ("  spaced  ", 200, "spaced"),
            ("가" * 24, 200, "가" * 24),
            ("😀 emoji", 200, "😀 emoji"),
            ("Robert'); DROP TABLE players;--"[:24], 200, "Robert'); DROP TABLE pla"),
            ("%s %d \\ \" $1", 200, "%s %d \\ \" $1"),
            ("가" * 25, "too_long", None),
            ("", "empty", None),
            ("   ", "empty", None),
            ("a\tb", "control_character", None),
            ("a\u0000b", "control_character", None),
            ("bell\u0007", "control_character", None),
            ("a\u0085", "control_character", None),
            ("evil\u202etxt.exe", "direction_character", None),
            ("\u2066isolated", "direction_character", None),
            ("mark\u200f", "direction_character", None),
            ("\ufeffbom", "direction_character", None),
        ]
        for raw, expected, stored in cases:
            with self.subTest(nickname=raw):
                r = self.api.call("PUT", "/v1/players/me/nickname", {"nickname": raw}, auth=auth)
                if expected == 200:
                    self.assertEqual(r.status, 200, r)
                    self.assertEqual(r.json["nickname"], stored)
                    me = self.api.call("GET", "/v1/players/me", auth=auth)
                    self.assertEqual(me.json["nickname"], stored)
                else:
                    self.assertError(r, 400, "invalid_nickname", reason=expected)
        # Bytes that are not UTF-8, and an escaped lone surrogate: not JSON text at all.
        for raw in [b'{"nickname":"\xff\xfe"}', b'{"nickname":"\\ud800"}']:
            r = self.api.call("PUT", "/v1/players/me/nickname", raw=raw, auth=auth)
            self.assertError(r, 400, "malformed_json")
        # Registration checks the same rules.
        self.assertError(self.api.call("POST", "/v1/players", {"nickname": "a\u202eb"}), 400,
                         "invalid_nickname", reason="direction_character")

    def test_delete_removes_the_player_and_every_row(self):
        auth, body = self.api.register("gone")
        pid = body["player_id"]
        game = self.api.start_game(auth)
        self.sql(f"INSERT INTO bests VALUES (0, 0, 'epoch', '{pid}', 77, 'g', now())")
        self.sql(f"INSERT INTO submissions (game_id, player_id, mode, record_digest, accepted, "
                 f"score, issued_at) VALUES ('{game['game_id']}', '{pid}', 0, "
                 f"sha256('x'), true, 77, now())")
        r = self.api.call("DELETE", "/v1/players/me", auth=auth)
        self.assertEqual(r.status, 200, r)
        self.assertEqual(r.json, {"deleted": True})
        for table in ["players WHERE id", "bests WHERE player_id",
                      "submissions WHERE player_id"]:
            self.assertEqual(self.sql(f"SELECT count(*) FROM {table} = '{pid}'"), "0", table)
        self.assertError(self.api.call("GET", "/v1/players/me", auth=auth), 401, "unauthorized")
        self.assertError(self.api.call("DELETE", "/v1/players/me", auth=auth), 401,
                         "unauthorized")


class BadInput(Stacked):
    def test_bodies_that_break_the_rules(self):
        auth, _ = self.api.register()
        game = self.api.start_game(auth)["game_id"]
        cases = [
            ("POST", "/v1/games", b"", 400, "malformed_json"),
            ("POST", "/v1/games", b"{", 400, "malformed_json"),
            ("POST", "/v1/games", b"[\"Easy\"]", 400, "malformed_json"),
            ("POST", "/v1/games", b'{"mode":"Easy","mode":"Hard"}', 400, "malformed_json"),
            ("POST", "/v1/games", b'{"mode":"Easy","cheat":true}', 400, "unknown_field"),
            ("POST", "/v1/games", b'{"mode":3}', 400, "wrong_type"),
            ("POST", "/v1/games", b'{"mode":null}', 400, "wrong_type"),
            ("POST", "/v1/games", b'{"mode":"Easy\' OR 1=1--"}', 400, "invalid_mode"),
            ("POST", "/v1/games", b'{}', 400, "missing_field"),
            ("POST", "/v1/games", b"[" * 100000, 400, "malformed_json"),
            ("POST", "/v1/submissions",
             json.dumps({"game_id": game, "score": 2 ** 31, "record": ""}).encode(), 400,
             "wrong_type"),
            ("POST", "/v1/submissions",
             json.dumps({"game_id": game, "score": 10 ** 30, "record": ""}).encode(), 400,
             "wrong_type"),
            ("POST", "/v1/submissions",
             json.dumps({"game_id": game, "score": -5, "record": ""}).encode(), 400,
             "wrong_type"),
            ("POST", "/v1/submissions",
             json.dumps({"game_id": game, "score": "5", "record": ""}).encode(), 400,
             "wrong_type"),
            ("POST", "/v1/submissions",
             json.dumps({"game_id": game, "score": 5}).encode(), 400, "missing_field"),
            ("POST", "/v1/submissions",
             json.dumps({"game_id": "g1.'; DROP TABLE submissions;--.x", "score": 5,
                         "record": ""}).encode(), 400, "invalid_game_id"),
            ("POST", "/v1/submissions",
             json.dumps({"game_id": game[:-2] + ("AA" if game[-2:] != "AA" else "BB"),
                         "score": 5, "record": ""}).encode(), 400, "invalid_game_id"),
            ("POST", "/v1/submissions",
             json.dumps({"game_id": game, "score": 5, "record": "A" * 300000}).encode(), 413,
             "body_too_large"),
        ]
        for method, path, raw, status, code in cases:
            with self.subTest(path=path, body=raw[:70]):
                self.assertError(self.api.call(method, path, raw=raw, auth=auth), status, code)
        r = self.api.call("POST", "/v1/games", raw=b'{"mode":"Easy"}', auth=auth,
                          headers={"Content-Type": "text/plain"})
        self.assertError(r, 415, "unsupported_media_type")
        self.assertEqual(self.sql("SELECT count(*) FROM submissions"), "0")
        self.assertEqual(self.sql("SELECT count(*) FROM players"), "1")

    def test_paths_methods_and_queries(self):
        cases = [
            ("GET", "/v1/nothing", 404, "not_found"),
            ("GET", "/", 404, "not_found"),
            ("GET", "/v1/boards/Easy/extra", 404, "not_found"),
            ("GET", "/v1/boards/Easy';DROP%20TABLE%20bests;--", 400, "invalid_mode"),
            ("GET", "/v1/boards/Easy?span=all%27%20OR%201=1", 400, "invalid_span"),
            ("GET", "/v1/boards/Easy?span=week&span=all", 400, "wrong_type"),
            ("GET", "/v1/boards/Easy?limit=1000", 400, "unknown_field"),
            ("DELETE", "/v1/boards/Easy", 405, "method_not_allowed"),
            ("GET", "/v1/games", 405, "method_not_allowed"),
            ("PATCH", "/v1/players/me", 405, "method_not_allowed"),
        ]
        for method, path, status, code in cases:
            with self.subTest(method=method, path=path):
                self.assertError(self.api.call(method, path), status, code)
        self.assertIn("POST", self.api.call("GET", "/v1/games").headers.get("allow", ""))
        self.assertEqual(self.sql("SELECT count(*) FROM bests"), "0")

    def test_forged_and_foreign_game_ids(self):
        mine, _ = self.api.register()
        theirs, _ = self.api.register()
        game = self.api.start_game(theirs)["game_id"]
        r = self.api.call("POST", "/v1/submissions",
                          {"game_id": game, "score": 1, "record": "AAAA"}, auth=mine)
        self.assertError(r, 403, "wrong_player")
        for i in range(3, len(game), 7):
            forged = game[:i] + ("A" if game[i] != "A" else "B") + game[i + 1:]
            r = self.api.call("POST", "/v1/submissions",
                              {"game_id": forged, "score": 1, "record": "AAAA"}, auth=theirs)
            self.assertError(r, 400, "invalid_game_id")


class Games(Stacked):
    def test_issued_games_are_signed_and_distinct(self):
        auth, _ = self.api.register()
        seen = set()
        for mode in ["Easy", "Normal", "Hard", "Time"]:
            g = self.api.start_game(auth, mode)
            self.assertEqual(g["mode"], mode)
            self.assertIsInstance(g["seed"], int)
            self.assertTrue(0 <= g["seed"] < 2 ** 53)
            self.assertLessEqual(len(g["game_id"]), 200)
            self.assertRegex(g["game_id"], r"^[A-Za-z0-9._-]+$")
            self.assertTrue(g["issued_at"].endswith("Z"))
            seen.add(g["game_id"])
        self.assertEqual(len(seen), 4)
        self.assertError(self.api.call("POST", "/v1/games", {"mode": "Easy"}), 401,
                         "unauthorized")


    @needs_records
    def test_a_continued_and_resumed_game_counts_when_its_boards_follow(self):
        # (Picked seeds for them are refused: see Submissions.)
        auth, _ = self.api.register("continuer")
        for mode, later in [("Normal", "continue,resume,continue"), ("Time", "continue")]:
            with self.subTest(mode):
                game = self.api.start_game(auth, mode)
                record = make_record(game["seed"], mode=mode, seconds=1, later=later)
                r = self.api.call("POST", "/v1/submissions",
                                  {"game_id": game["game_id"], "record": record["record"],
                                   "score": record["score"]}, auth=auth)
                self.assertEqual(r.status, 200, r)
                self.assertEqual((r.json["status"], r.json["score"]),
                                 ("accepted", record["score"]))

class Boards(Stacked):
    def put_best(self, pid, mode, span, score, when, notify=True):
        start = {0: "'epoch'", 1: "date_trunc('week', now() AT TIME ZONE 'UTC') AT TIME ZONE "
                                  "'UTC'", 2: "date_trunc('day', now() AT TIME ZONE 'UTC') AT "
                                              "TIME ZONE 'UTC'"}[span]
        self.sql(f"INSERT INTO bests VALUES ({mode}, {span}, {start}, '{pid}', {score}, 'g', "
                 f"{when}) ON CONFLICT (mode, span, span_start, player_id) DO UPDATE "
                 f"SET score = EXCLUDED.score, achieved_at = EXCLUDED.achieved_at")
        if notify:
            self.sql(f"NOTIFY scores_board, '{mode}'")

    def test_one_row_per_player_in_score_then_time_order(self):
        players = []
        for name in ["A", "B", "C", "D"]:
            auth, body = self.api.register(name)
            players.append((auth, body["player_id"]))
        (_, a), (_, b), (_, c), (dauth, d) = players
        self.put_best(a, 1, 0, 300, "now() - interval '3 hours'")
        self.put_best(b, 1, 0, 300, "now() - interval '2 hours'")
        self.put_best(c, 1, 0, 100, "now() - interval '1 hour'")
        self.put_best(d, 1, 0, 500, "now() - interval '4 hours'")
        self.put_best(d, 1, 2, 500, "now()")
        board = self.api.call("GET", "/v1/boards/Normal")
        self.assertEqual(board.status, 200, board)
        self.assertEqual([(e["rank"], e["nickname"], e["score"]) for e in board.json["entries"]],
                         [(1, "D", 500), (2, "A", 300), (3, "B", 300), (4, "C", 100)])
        self.assertEqual(board.json["since"], "1970-01-01T00:00:00.000Z")
        today = self.api.call("GET", "/v1/boards/Normal?span=today")
        self.assertEqual([e["nickname"] for e in today.json["entries"]], ["D"])
        self.assertEqual(self.api.call("GET", "/v1/boards/Normal?span=week").json["entries"], [])
        self.assertEqual(self.api.call("GET", "/v1/boards/Easy").json["entries"], [])

        ranks = self.api.call("GET", "/v1/players/me/ranks?mode=Normal", auth=players[1][0])
        self.assertEqual(ranks.status, 200, ranks)
        by_span = {r["span"]: r for r in ranks.json["ranks"]}
        self.assertEqual((by_span["all"]["best"], by_span["all"]["rank"]), (300, 3))
        self.assertEqual(by_span["today"]["rank"], None)
        everything = self.api.call("GET", "/v1/players/me/ranks", auth=dauth)
        self.assertEqual(len(everything.json["ranks"]), 12)

        # A nickname change shows at once; a deleted player leaves the board.
        renamed = self.api.call("PUT", "/v1/players/me/nickname", {"nickname": "Dee"}, auth=dauth)
        self.assertEqual(renamed.status, 200, renamed)
        self.assertEqual(self.api.call("GET", "/v1/boards/Normal").json["entries"][0]["nickname"],
                         "Dee")
        self.api.call("DELETE", "/v1/players/me", auth=dauth)
        self.assertEqual([e["nickname"] for e in
                          self.api.call("GET", "/v1/boards/Normal").json["entries"]],
                         ["A", "B", "C"])

    def test_the_cache_follows_change_notices(self):
        auth, body = self.api.register("cached")
        pid = body["player_id"]
        # No notice of this first row: one still on its way could drop the body the read below
        # fills, whenever it arrives. Nothing has read this board yet, so the read loads it.
        self.put_best(pid, 3, 0, 10, "now()", notify=False)
        self.assertEqual(self.api.call("GET", "/v1/boards/Time").json["entries"][0]["score"], 10)
        # Without a notice the cached body stays (another writer would always notify) ...
        self.put_best(pid, 3, 0, 20, "now()", notify=False)
        self.assertEqual(self.api.call("GET", "/v1/boards/Time").json["entries"][0]["score"], 10)
        # ... and the notice drops it.
        self.sql("NOTIFY scores_board, '3'")
        deadline = time.time() + 5
        while time.time() < deadline:
            if self.api.call("GET", "/v1/boards/Time").json["entries"][0]["score"] == 20:
                break
            time.sleep(0.02)
        self.assertEqual(self.api.call("GET", "/v1/boards/Time").json["entries"][0]["score"], 20)

    def test_a_board_holds_the_best_hundred(self):
        values = []
        for i in range(120):
            values.append(f"(gen_random_uuid(), sha256('{i}'), 'p{i}')")
        self.sql("INSERT INTO players (id, secret_hash, nickname) VALUES " + ",".join(values))
        self.sql("INSERT INTO bests SELECT 2, 0, 'epoch', id, "
                 "substr(nickname, 2)::int * 10, 'g', now() FROM players "
                 "WHERE nickname ~ '^p[0-9]+$'")
        self.sql("NOTIFY scores_board, '2'")
        time.sleep(0.2)
        entries = self.api.call("GET", "/v1/boards/Hard").json["entries"]
        self.assertEqual(len(entries), 100)
        self.assertEqual(entries[0]["score"], 1190)
        self.assertEqual(entries[-1]["score"], 200)
        self.assertEqual([e["rank"] for e in entries], list(range(1, 101)))


class BoardsUnderReaders(Stacked):
    """A board that other players keep reading, in a cluster of its own."""

    def test_an_own_change_shows_next_while_others_read_the_board(self):
        # Other players reading the board keep a reload of it going most of the time; the body
        # from before a change must not stand in for the read that follows the change.
        auth, body = self.api.register("name0")
        self.sql(f"INSERT INTO bests VALUES (1, 0, 'epoch', '{body['player_id']}', 5, 'g', now())")
        stop = threading.Event()

        def read_on():
            while not stop.is_set():
                self.api.call("GET", "/v1/boards/Normal")

        readers = [threading.Thread(target=read_on) for _ in range(4)]
        for reader in readers:
            reader.start()
        try:
            for i in range(1, 41):
                renamed = self.api.call("PUT", "/v1/players/me/nickname",
                                        {"nickname": f"name{i}"}, auth=auth)
                self.assertEqual(renamed.status, 200, renamed)
                entries = self.api.call("GET", "/v1/boards/Normal").json["entries"]
                self.assertEqual(entries[0]["nickname"], f"name{i}")
        finally:
            stop.set()
            for reader in readers:
                reader.join()


@unittest.skipIf(RECORD_MAKER, "this build has the verifier")
class NoVerifier(Stacked):
    def test_submissions_are_refused_unseen(self):
        auth, _ = self.api.register()
        game = self.api.start_game(auth)
        r = self.api.call("POST", "/v1/submissions",
                          {"game_id": game["game_id"], "score": 10, "record": "Q0JSRA=="},
                          auth=auth)
        self.assertError(r, 503, "unavailable", reason="verifier")
        self.assertEqual(self.sql("SELECT count(*) FROM submissions"), "0")


@needs_records
class Submissions(Stacked):
    def submit(self, auth, game, record, score=None):
        return self.api.call("POST", "/v1/submissions",
                             {"game_id": game["game_id"], "record": record["record"],
                              "score": record["score"] if score is None else score}, auth=auth)

    def test_a_played_game_is_verified_ranked_and_counted_once(self):
        auth, body = self.api.register("first")
        # The middle one of nine games, so that the second player below finds games on both
        # sides of it (a single game was the lowest or the highest about one run in twenty).
        games = [self.api.start_game(auth, "Normal") for _ in range(9)]
        made = make_records([g["seed"] for g in games], mode="Normal")
        game, record = sorted(zip(games, made), key=lambda pair: pair[1]["score"])[4]
        self.assertGreater(record["score"], 0)
        first = self.submit(auth, game, record)
        self.assertEqual(first.status, 200, first)
        self.assertEqual(first.json["status"], "accepted")
        self.assertEqual(first.json["score"], record["score"])
        self.assertEqual(first.json["mode"], "Normal")
        self.assertEqual(first.json["place"], {"all": 1, "week": 1, "today": 1})
        # Compact JSON with its members in order, as every other answer is written.
        self.assertEqual(first.text, json.dumps(first.json, sort_keys=True, ensure_ascii=False,
                                                separators=(",", ":")))
        # Sent again after a lost answer: the same answer, counted once.
        again = self.submit(auth, game, record)
        self.assertEqual((again.status, again.text), (first.status, first.text))
        self.assertEqual(self.sql("SELECT count(*) FROM submissions WHERE game_id = "
                                  f"'{game['game_id']}'"), "1")
        # The same game id with another record: refused, the first one stands.
        other = make_record(game["seed"], mode="Normal", tap_every=9)
        self.assertNotEqual(other["record"], record["record"])
        self.assertError(self.submit(auth, game, other), 409, "game_already_submitted")
        for span in ["all", "week", "today"]:
            board = self.api.call("GET", f"/v1/boards/Normal?span={span}").json["entries"]
            self.assertEqual([(e["rank"], e["nickname"], e["score"]) for e in board],
                             [(1, "first", record["score"])])
        ranks = self.api.call("GET", "/v1/players/me/ranks?mode=Normal", auth=auth).json
        self.assertEqual({r["span"]: (r["best"], r["rank"]) for r in ranks["ranks"]},
                         {s: (record["score"], 1) for s in ["all", "week", "today"]})

        # A second player's lower game comes second; their better one later takes the lead,
        # and the board keeps one row per player, their best.
        auth2, _ = self.api.register("second")
        low_game = self.api.start_game(auth2, "Normal")
        low, high = None, None
        for seed_try in range(40):
            g = self.api.start_game(auth2, "Normal") if seed_try else low_game
            r = make_record(g["seed"], mode="Normal")
            if low is None and r["score"] < record["score"]:
                low = (g, r)
            elif high is None and r["score"] > record["score"]:
                high = (g, r)
            if low and high:
                break
        self.assertTrue(low and high, "no games scoring below and above the first")
        placed = self.submit(auth2, *low)
        self.assertEqual(placed.json["place"]["all"], 2)
        self.assertEqual(self.submit(auth2, *high).json["place"]["all"], 1)
        board = self.api.call("GET", "/v1/boards/Normal").json["entries"]
        self.assertEqual([(e["nickname"], e["score"]) for e in board],
                         [("second", high[1]["score"]), ("first", record["score"])])

    def test_a_player_deleted_through_another_instance_is_refused_here(self):
        # This instance holds the player's credential from their earlier requests; the player
        # is deleted through another one. Their games, replayed or not, are refused and
        # nothing of theirs is stored.
        other = Client(self.stack.service(BINARY, self.pg, OPEN_LIMITS).url)
        auth, body = self.api.register()
        games = [self.api.start_game(auth) for _ in range(2)]
        records = [make_record(games[0]["seed"]), make_record(games[1]["seed"], lie=5)]
        self.assertEqual(other.call("DELETE", "/v1/players/me", auth=auth).status, 200)
        for game, record in zip(games, records):
            self.assertError(self.submit(auth, game, record), 401, "unauthorized")
        self.assertEqual(self.sql("SELECT count(*) FROM submissions WHERE player_id = "
                                  f"'{body['player_id']}'"), "0")

    def test_records_that_do_not_prove_their_game_are_rejected(self):
        auth, body = self.api.register()
        mine = f"player_id = '{body['player_id']}'"

        def flip(text, at):
            raw = bytearray(base64.b64decode(text))
            raw[at] ^= 0x10
            return base64.b64encode(bytes(raw)).decode()

        cases = [
            ("claims more than it plays", lambda g: (make_record(g["seed"], lie=5), None),
             "score_mismatch"),
            ("another score than sent", lambda g: (make_record(g["seed"]),
                                                   make_record(g["seed"])["score"] + 1),
             "score_mismatch"),
            ("another seed", lambda g: (make_record(g["seed"] + 1), None), "seed_mismatch"),
            # Later boards whose seeds were picked (tried offline for the best), though the
            # record replays to its score with them.
            ("a continue from a picked seed",
             lambda g: (make_record(g["seed"], seconds=1, later="continue=99"), None),
             "seed_mismatch"),
            ("a resume from a picked seed",
             lambda g: (make_record(g["seed"], seconds=1, later="continue,resume=7"), None),
             "seed_mismatch"),
            ("another mode", lambda g: (make_record(g["seed"], mode="Hard"), None),
             "mode_mismatch"),
            ("a minute played in a moment",
             lambda g: (make_record(g["seed"], seconds=60, tap_every=30), None), "too_fast"),
            ("a changed byte", lambda g: (dict(make_record(g["seed"]),
                                               record=flip(make_record(g["seed"])["record"], 9)),
                                          None), "damaged_record"),
            ("cut short", lambda g: (dict(make_record(g["seed"]),
                                          record=base64.b64encode(base64.b64decode(
                                              make_record(g["seed"])["record"])[:-6]).decode()),
                                     None), "damaged_record"),
            ("not base64", lambda g: ({"record": "not base64!", "score": 1}, None),
             "damaged_record"),
            ("not a record", lambda g: ({"record": base64.b64encode(b"MZ\x90\x00" * 64)
                                         .decode(), "score": 1}, None), "damaged_record"),
        ]
        for what, make, reason in cases:
            with self.subTest(what):
                game = self.api.start_game(auth)
                record, score = make(game)
                r = self.submit(auth, game, record, score)
                self.assertError(r, 422, "record_rejected", reason=reason)
                # The game id stays used: the same answer again, another record refused.
                again = self.submit(auth, game, record, score)
                self.assertEqual((again.status, again.text), (r.status, r.text))
                good = make_record(game["seed"])
                if good["record"] != record["record"]:
                    self.assertError(self.submit(auth, game, good), 409,
                                     "game_already_submitted")
        self.assertEqual(self.sql(f"SELECT count(*) FROM submissions WHERE {mine}"),
                         str(len(cases)))
        self.assertEqual(self.sql(f"SELECT count(*) FROM submissions WHERE accepted AND {mine}"),
                         "0")
        self.assertEqual(self.sql(f"SELECT count(*) FROM bests WHERE {mine}"), "0")

    def test_the_same_submission_sent_at_once_counts_once(self):
        auth, _ = self.api.register("racer")
        game = self.api.start_game(auth, "Hard")
        record = make_record(game["seed"], mode="Hard")
        with concurrent.futures.ThreadPoolExecutor(8) as pool:
            replies = list(pool.map(lambda _: self.submit(auth, game, record), range(16)))
        self.assertEqual({(r.status, r.text) for r in replies}, {(replies[0].status,
                                                                 replies[0].text)})
        self.assertEqual(replies[0].status, 200)
        self.assertEqual(self.sql("SELECT count(*) FROM submissions WHERE mode = 2"), "1")


@needs_records
class Killed(Stacked):
    """SIGKILL under load: no acknowledged submission is lost or counted twice."""

    def kill_under_load(self, players, each, senders, kill_after):
        """Sends `each` games of each of `players` new players from `senders` threads, kills
        the service once `kill_after` are acknowledged, then sends every game again to a new
        instance and checks that each acknowledged game got its first answer again and that
        every game is stored once. Returns the games and the new instance."""
        self.sql("TRUNCATE players CASCADE")
        service = self.stack.service(BINARY, self.pg, OPEN_LIMITS)
        auths = [self.api.register(f"k{i}")[0] for i in range(players)]
        games = []
        for auth in auths:
            issued = [self.api.start_game(auth) for _ in range(each)]
            for g, r in zip(issued, make_records([g["seed"] for g in issued], tap_every=7)):
                games.append((auth, g, r))
        acknowledged = {}
        lock = threading.Lock()
        enough = threading.Event()

        def send(item, url):
            auth, g, r = item
            client = type(self.api)(url, timeout=5)
            try:
                reply = client.call("POST", "/v1/submissions",
                                    {"game_id": g["game_id"], "score": r["score"],
                                     "record": r["record"]}, auth=auth)
            except OSError:
                return None
            if reply.status == 200:
                with lock:
                    acknowledged.setdefault(g["game_id"], reply.text)
                    if len(acknowledged) >= kill_after:
                        enough.set()
            return reply

        with concurrent.futures.ThreadPoolExecutor(senders) as pool:
            futures = [pool.submit(send, item, service.url) for item in games]
            enough.wait(60)
            service.kill()
            concurrent.futures.wait(futures)
        self.assertGreaterEqual(len(acknowledged), kill_after)
        self.assertLess(len(acknowledged), len(games), "the kill came after every answer")
        acked_before = dict(acknowledged)

        # A new instance; every game is sent again, acknowledged or not.
        revived = self.stack.service(BINARY, self.pg, OPEN_LIMITS)
        with concurrent.futures.ThreadPoolExecutor(senders) as pool:
            replies = list(pool.map(lambda item: send(item, revived.url), games))
        self.assertTrue(all(r is not None and r.status == 200 for r in replies),
                        [r for r in replies if r is None or r.status != 200][:3])
        for game_id, text in acked_before.items():
            self.assertEqual(acknowledged[game_id], text)  # the very same answer
        self.assertEqual(self.sql("SELECT count(*), count(DISTINCT game_id) FROM submissions"
                                  " WHERE accepted"), f"{len(games)}|{len(games)}")
        # Each player's best is the best of their games.
        best = {}
        for auth, g, r in games:
            best[auth] = max(best.get(auth, 0), r["score"])
        board = type(self.api)(revived.url).call("GET", "/v1/boards/Easy").json["entries"]
        self.assertEqual(sorted(e["score"] for e in board), sorted(best.values()))
        return games, revived

    def test_no_acknowledged_game_is_lost_or_counted_twice(self):
        self.kill_under_load(players=4, each=15, senders=6, kill_after=15)

    def test_games_in_the_writers_batches_survive_whole(self):
        # 32 senders at once, so that the writer gathers several games per commit.
        self.kill_under_load(players=8, each=30, senders=32, kill_after=60)
        # Every best is the best stored game of its player and span, and every player with a
        # stored game has one.
        self.assertEqual(self.sql(
            "WITH s AS (SELECT player_id, mode, score, submitted_at FROM submissions"
            " WHERE accepted),"
            " want AS (SELECT player_id, mode, 0 AS span, 'epoch'::timestamptz AS start,"
            "  max(score) AS score FROM s GROUP BY 1, 2"
            "  UNION ALL SELECT player_id, mode, 1, date_trunc('week', submitted_at"
            "  AT TIME ZONE 'UTC') AT TIME ZONE 'UTC', max(score) FROM s GROUP BY 1, 2, 4"
            "  UNION ALL SELECT player_id, mode, 2, date_trunc('day', submitted_at"
            "  AT TIME ZONE 'UTC') AT TIME ZONE 'UTC', max(score) FROM s GROUP BY 1, 2, 4)"
            " SELECT count(*) FROM want w FULL JOIN bests b ON b.player_id = w.player_id AND"
            " b.mode = w.mode AND b.span = w.span AND b.span_start = w.start"
            " WHERE b.score IS DISTINCT FROM w.score"), "0")


class Browsers(Stacked):
    service_args = OPEN_LIMITS + ["--allow-origin", "http://page.example"]

    def test_only_allowed_origins_may_read_answers(self):
        preflight = {"Origin": "http://page.example", "Access-Control-Request-Method": "POST",
                     "Access-Control-Request-Headers": "authorization, content-type"}
        r = self.api.call("OPTIONS", "/v1/submissions", headers=preflight)
        self.assertEqual(r.status, 204)
        self.assertEqual(r.headers.get("access-control-allow-origin"), "http://page.example")
        self.assertIn("POST", r.headers.get("access-control-allow-methods", ""))
        self.assertIn("Authorization", r.headers.get("access-control-allow-headers", ""))
        other = self.api.call("OPTIONS", "/v1/submissions",
                              headers=dict(preflight, Origin="http://evil.example"))
        self.assertNotIn("access-control-allow-origin", other.headers)
        for origin, expected in [("http://page.example", "http://page.example"),
                                 ("http://evil.example", None), (None, None)]:
            with self.subTest(origin=origin):
                r = self.api.call("GET", "/v1/boards/Easy",
                                  headers={"Origin": origin} if origin else {})
                self.assertEqual(r.status, 200)
                self.assertEqual(r.headers.get("access-control-allow-origin"), expected)
                if expected:
                    self.assertIn("Retry-After",
                                  r.headers.get("access-control-expose-headers", ""))
        # Errors carry the header too, so that a page can read why.
        r = self.api.call("GET", "/v1/players/me", headers={"Origin": "http://page.example"})
        self.assertError(r, 401, "unauthorized")
        self.assertEqual(r.headers.get("access-control-allow-origin"), "http://page.example")


class Migrations(unittest.TestCase):
    def test_instances_starting_at_once_apply_each_migration_once(self):
        with throwaway_scores.Stack() as stack:
            pg = stack.primary(FAST_PG)
            with concurrent.futures.ThreadPoolExecutor(4) as pool:
                started = list(pool.map(lambda _: stack.service(BINARY, pg, OPEN_LIMITS),
                                        range(4)))
            for service in started:
                self.assertEqual(Client(service.url).call("GET", "/v1/health").status, 200)
            # Every migration in the tree, each applied once, by one of the four.
            n = len(glob.glob(os.path.join(ROOT, "server", "migrations", "*.sql")))
            self.assertEqual(pg.psql("SELECT count(*), count(DISTINCT version), min(version) "
                                     "FROM schema_migrations"), f"{n}|{n}|1")
            logs = "".join(open(s.log_path).read() for s in started)
            self.assertEqual(logs.count(f"applied {n} migration"), 1, logs)


class RateLimits(Stacked):
    service_args = ["--limit", "games=60/2", "--limit", "register=60/3",
                    "--limit", "address=6000/1000", "--limit", "nickname=60/1"]

    def test_limits_answer_429_with_a_retry_hint(self):
        auth, _ = self.api.register()
        other, _ = self.api.register()
        self.api.start_game(auth)
        self.api.start_game(auth)
        r = self.api.call("POST", "/v1/games", {"mode": "Easy"}, auth=auth)
        self.assertError(r, 429, "rate_limited", limit="games")
        self.assertGreaterEqual(int(r.headers["retry-after"]), 1)
        self.assertEqual(r.json["retry_after"], int(r.headers["retry-after"]))
        # Another player has a budget of their own.
        self.api.start_game(other)
        self.api.register()
        r = self.api.call("POST", "/v1/players", {})
        self.assertError(r, 429, "rate_limited", limit="register")
        # The refill: one a second for games.
        time.sleep(1.1)
        self.assertEqual(self.api.call("POST", "/v1/games", {"mode": "Easy"}, auth=auth).status,
                         201)


class SharedLimits(Stacked):
    """Two instances on one database: registering, starting games and nicknames have one
    budget for both, counted on the database's clock."""

    service_args = ["--limit", "games=60/2", "--limit", "register=60/3",
                    "--limit", "nickname=60/2", "--limit", "address=6000/1000"]

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.second = Client(cls.stack.service(BINARY, cls.pg, cls.service_args).url)

    def test_low_rate_limits_hold_across_instances(self):
        one, two = self.api, self.second
        auth, _ = one.register()
        other, _ = two.register()
        one.register()
        for api in (one, two):
            self.assertError(api.call("POST", "/v1/players", {}), 429, "rate_limited",
                             limit="register")
        one.start_game(auth)
        two.start_game(auth)
        for api in (two, one):
            r = api.call("POST", "/v1/games", {"mode": "Easy"}, auth=auth)
            self.assertError(r, 429, "rate_limited", limit="games")
            self.assertGreaterEqual(int(r.headers["retry-after"]), 1)
        for api, status in [(one, 200), (two, 200), (one, 429), (two, 429)]:
            r = api.call("PUT", "/v1/players/me/nickname", {"nickname": "공유"}, auth=auth)
            self.assertEqual(r.status, status, r)
        # One game a second comes back, for whichever instance asks first.
        time.sleep(1.1)
        self.assertEqual(two.call("POST", "/v1/games", {"mode": "Easy"}, auth=auth).status, 201)
        self.assertError(one.call("POST", "/v1/games", {"mode": "Easy"}, auth=auth), 429,
                         "rate_limited", limit="games")

        # Buckets full for over a minute go, a hundred for each new one.
        self.sql("INSERT INTO rate_buckets SELECT 'old:' || i, 2, now() - interval '1 hour', "
                 "now() - interval '2 minutes' FROM generate_series(1, 150) i")
        self.sql("INSERT INTO rate_buckets VALUES ('recent', 2, now(), now())")
        old = "SELECT count(*) FROM rate_buckets WHERE key LIKE 'old:%'"
        one.start_game(other)
        self.assertEqual(self.sql(old), "50")
        self.assertEqual(two.call("PUT", "/v1/players/me/nickname", {"nickname": "둘"},
                                  auth=other).status, 200)
        self.assertEqual(self.sql(old), "0")
        self.assertEqual(self.sql("SELECT count(*) FROM rate_buckets WHERE key = 'recent'"), "1")


class SlowClients(Stacked):
    service_args = OPEN_LIMITS + ["--threads", "16", "--read-timeout", "1"]

    def test_slow_clients_are_cut_off_and_do_not_block_others(self):
        slow = []
        for _ in range(8):
            s = socket.create_connection((self.api.host, self.api.port))
            s.sendall(b"POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{")
            slow.append(s)
        started = time.time()
        self.assertEqual(self.api.call("GET", "/v1/boards/Easy").status, 200)
        self.assertLess(time.time() - started, 1.0)
        # Past the read timeout each slow connection is closed by the service.
        for s in slow:
            s.settimeout(5)
            try:
                data = s.recv(4096)
            except ConnectionResetError:
                data = b""
            self.assertNotIn(b"201", data[:20])
            s.close()
        self.assertLess(time.time() - started, 4.0)
        self.assertEqual(self.sql("SELECT count(*) FROM players"), "0")


class DatabaseAway(Stacked):
    def test_503_while_the_database_is_away_then_recovery(self):
        auth, _ = self.api.register()
        shown = self.api.call("GET", "/v1/boards/Easy")
        self.pg.stop("immediate")
        try:
            for method, path, body in [("POST", "/v1/players", {}),
                                       ("GET", "/v1/boards/Hard?span=today", None),
                                       ("GET", "/v1/players/me", None),
                                       ("GET", "/v1/health", None)]:
                with self.subTest(path=path):
                    r = self.api.call(method, path, body, auth=auth)
                    self.assertError(r, 503, "unavailable", reason="database")
                    self.assertGreaterEqual(int(r.headers["retry-after"]), 1)
            # A board read a moment ago is still served, as it was.
            still = self.api.call("GET", "/v1/boards/Easy")
            self.assertEqual((still.status, still.text), (200, shown.text))
        finally:
            self.pg.start()
        deadline = time.time() + 10
        status = None
        while time.time() < deadline:
            status = self.api.call("GET", "/v1/players/me", auth=auth).status
            if status == 200:
                break
            time.sleep(0.1)
        self.assertEqual(status, 200)
        self.assertEqual(self.api.call("POST", "/v1/players", {}).status, 201)

    @needs_records
    def test_the_database_dying_under_a_request_in_flight(self):
        auth, _ = self.api.register()
        game = self.api.start_game(auth)
        record = make_record(game["seed"])
        body = {"game_id": game["game_id"], "score": record["score"],
                "record": record["record"]}
        # A session holds the table, so that the submission waits inside the database ...
        holder = subprocess.Popen(
            throwaway_scores._as_postgres_user() + [
                f"{throwaway_scores.PG_BIN}/psql", "-h", self.pg.sockets, "-U", "scores", "-d",
                "scores", "-X", "-q", "-c",
                "BEGIN; LOCK TABLE submissions IN ACCESS EXCLUSIVE MODE; SELECT pg_sleep(30);"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd="/")
        # The locks on the table: held in the holder's mode, and waited for.
        locks = ("SELECT count(*) FILTER (WHERE l.granted AND l.mode = 'AccessExclusiveLock'), "
                 "count(*) FILTER (WHERE NOT l.granted) FROM pg_locks l "
                 "JOIN pg_class c ON c.oid = l.relation WHERE c.relname = 'submissions'")
        try:
            self.wait_for(lambda: self.sql(locks).startswith("1|"), "the table held")
            with concurrent.futures.ThreadPoolExecutor(1) as pool:
                pending = pool.submit(self.api.call, "POST", "/v1/submissions", body, auth)
                self.wait_for(lambda: not self.sql(locks).endswith("|0"),
                              "the submission waiting for the table")
                self.assertFalse(pending.done())
                # ... when the database goes away under it.
                self.pg.stop("immediate")
                r = pending.result(timeout=10)
            self.assertError(r, 503, "unavailable", reason="database")
        finally:
            holder.kill()
            holder.wait()
            self.pg.start()
        deadline = time.time() + 10
        while time.time() < deadline:
            r = self.api.call("POST", "/v1/submissions", body, auth=auth)
            if r.status != 503:
                break
            time.sleep(0.1)
        self.assertEqual(r.status, 200, r)
        self.assertEqual(self.sql("SELECT count(*) FROM submissions WHERE game_id = "
                                  f"'{game['game_id']}'"), "1")

    def test_the_service_waits_for_the_database_at_start(self):
        self.pg.stop("immediate")
        starter = threading.Timer(1.0, self.pg.start)
        starter.start()
        try:
            late = self.stack.service(BINARY, self.pg, OPEN_LIMITS + ["--wait-db", "20"])
        finally:
            starter.join()
        self.assertEqual(Client(late.url).call("GET", "/v1/health").status, 200)


if __name__ == "__main__":
    if len(sys.argv) > 1 and os.path.isfile(sys.argv[1]):
        BINARY = sys.argv.pop(1)
    if not BINARY or not os.path.exists(BINARY):
        sys.exit("give the colorballs-scores binary (SCORES_BINARY or the first argument)")
    unittest.main(verbosity=2)
