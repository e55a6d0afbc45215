#!/usr/bin/env python3
"""The browser build against the real score service and a real PostgreSQL.

    online_test.py PAGE_FOLDER

Starts a throwaway cluster and service (scripts/lib/throwaway_scores.py) that lets the page's
origin in (CORS), serves the page and opens it in headless Chromium with the service in its
address (scores=URL): the player opts in in the settings, the page registers through the
browser's fetch and shows the nickname the service keeps; the leaderboard then shows the
service's board, and says so. Needs SCORES_BINARY (the service) in the environment.
"""
import json
import os
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))
import browser  # noqa: E402
import page_server  # noqa: E402
import smoke_test  # noqa: E402
import throwaway_scores  # noqa: E402

PAGE = None
SCORES = os.environ.get("SCORES_BINARY", "")
TIMEOUT = float(os.environ.get("COLORBALLS_WEB_TEST_TIMEOUT", "90"))
STATUS = "Canvas/Settings/Card/OnlineStatus"


@unittest.skipUnless(SCORES, "needs SCORES_BINARY")
class OnlinePage(unittest.TestCase):
    def test_opt_in_through_the_browsers_fetch(self):
        server, reports = page_server.start(PAGE)
        origin = f"http://127.0.0.1:{server.server_address[1]}"
        try:
            with throwaway_scores.Stack() as stack:
                pg = stack.primary()
                service = stack.service(SCORES, pg, ["--allow-origin", origin])
                # Frames run at the page's pace: the answers come in between them.
                board = smoke_test.address(
                    "board", 150, script=["15 tap Canvas/Menu/Frame/Leaderboard"])
                board += "&scores=" + service.url
                opted = smoke_test.address("opted", 300, script=[
                    f"20 tap {smoke_test.HOW_TO_PLAY_CLOSE}",
                    "50 tap Canvas/Menu/Frame/Bottom/Settings",
                    "80 tap Canvas/Settings/Card/Online/Toggle",
                ], next_address=board)
                opted += "&scores=" + service.url
                started = time.monotonic()
                with browser.Browser(origin + opted, log_path=os.environ.get(
                        "COLORBALLS_WEB_TEST_LOG")):
                    while time.monotonic() - started < TIMEOUT:
                        if "board/dump" in reports.snapshot():
                            break
                        time.sleep(0.2)
                got = reports.snapshot()
                players = pg.psql("SELECT count(*) FROM players")
                nickname = pg.psql("SELECT coalesce(nickname, '') FROM players")
        finally:
            server.shutdown()
            server.server_close()
        for step in ("opted", "board"):
            self.assertIn(step + "/dump", got, f"the page never reported '{step}': {sorted(got)}")
            self.assertEqual(got.get(step + "/error", []), [])
        labels = {o["path"]: o for o in json.loads(got["opted/dump"][0])["objects"]}
        self.assertEqual(players, "1")
        # The page speaks the browser's language: Korean, or English for any other.
        self.assertIn(labels[STATUS].get("text"),
                      ("닉네임: " + (nickname or "(없음)"), "Nickname: " + (nickname or "(none)")))
        labels = {o["path"]: o for o in json.loads(got["board/dump"][0])["objects"]}
        title = labels["Canvas/Leaderboard/Card/Mode"]["text"]
        self.assertTrue(title.endswith((" · 온라인 순위", " · Online rankings")), title)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: online_test.py PAGE_FOLDER")
    PAGE = sys.argv.pop(1)
    unittest.main(verbosity=2)
