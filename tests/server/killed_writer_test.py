#!/usr/bin/env python3
"""The score service killed with SIGKILL while many submissions are in its batches: every game
it acknowledged is stored, none twice, and the bests are exactly the best of the stored games.

Like api_test.py, it starts a throwaway cluster and the service named by SCORES_BINARY, with
the record maker named by SCORES_RECORD_MAKER, and stops both when it ends.
"""

import concurrent.futures
import os
import sys
import threading
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from api_test import BINARY, RECORD_MAKER, Stacked, make_records  # noqa: E402
from scores_client import OPEN_LIMITS, Client  # noqa: E402


@unittest.skipUnless(RECORD_MAKER, "no record verifier in this build")
class KilledUnderLoad(Stacked):
    def test_acknowledged_games_survive_and_count_once(self):
        players = [self.api.register(f"w{i}")[0] for i in range(8)]
        games = []
        for auth in players:
            issued = [self.api.start_game(auth) for _ in range(30)]
            for g, r in zip(issued, make_records([g["seed"] for g in issued],
                                                 tap_every=7)):
                games.append((auth, g, r))
        acknowledged = {}
        lock = threading.Lock()
        enough = threading.Event()

        def send(item, url):
            auth, g, r = item
            try:
                reply = Client(url, timeout=5).call(
                    "POST", "/v1/submissions",
                    {"game_id": g["game_id"], "score": r["score"], "record": r["record"]},
                    auth=auth)
            except OSError:
                return None
            if reply.status == 200:
                with lock:
                    acknowledged.setdefault(g["game_id"], reply.text)
                    if len(acknowledged) >= 60:
                        enough.set()
            return reply

        # 32 senders at once, so that the writer gathers several games per commit.
        with concurrent.futures.ThreadPoolExecutor(32) as pool:
            futures = [pool.submit(send, item, self.service.url) for item in games]
            enough.wait(60)
            self.service.kill()
            concurrent.futures.wait(futures)
        self.assertGreaterEqual(len(acknowledged), 60)
        self.assertLess(len(acknowledged), len(games), "the kill came after every answer")
        before = dict(acknowledged)
        stored = int(self.sql("SELECT count(*) FROM submissions"))
        self.assertGreaterEqual(stored, len(before), "an acknowledged game is missing")

        # Another instance; every game is sent again, acknowledged or not.
        revived = self.stack.service(BINARY, self.pg, OPEN_LIMITS)
        with concurrent.futures.ThreadPoolExecutor(32) as pool:
            replies = list(pool.map(lambda item: send(item, revived.url), games))
        self.assertTrue(all(r is not None and r.status == 200 for r in replies),
                        [r for r in replies if r is None or r.status != 200][:3])
        for game_id, text in before.items():
            with self.subTest(game_id=game_id):
                self.assertEqual(acknowledged[game_id], text)  # the very same answer
        self.assertEqual(self.sql("SELECT count(*), count(DISTINCT game_id) FROM submissions"
                                  " WHERE accepted"), f"{len(games)}|{len(games)}")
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
        best = {}
        for auth, g, r in games:
            best[auth] = max(best.get(auth, 0), r["score"])
        board = Client(revived.url).call("GET", "/v1/boards/Easy").json["entries"]
        self.assertEqual(sorted(e["score"] for e in board), sorted(best.values()))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
