#!/usr/bin/env python3
"""The game against the real score service and a real PostgreSQL, end to end.

Each step is one run of the game binary (offscreen, scripted input, a scene dump at its last
frame) on one data folder, against a throwaway cluster and service started here
(scripts/lib/throwaway_scores.py) and stopped when the test ends:

1. the player opts in to online rankings in the settings: the game registers and shows the
   nickname the service keeps;
2. a short ranked game: its seed came from the service, its record is verified there, and it
   stands on the board with the place the game-over screen shows;
3. the service goes away: a game is played all the same, ranked in the player's own list, and
   the screens say so;
4. the service is back: the waiting game arrives by itself;
5. the player deletes their online data (after a question) and the service forgets them.

Needs COLORBALLS_BINARY (the game) and SCORES_BINARY (the service) in the environment.
"""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))
import throwaway_scores  # noqa: E402

GAME = os.environ.get("COLORBALLS_BINARY", "")
SCORES = os.environ.get("SCORES_BINARY", "")

# Frames the scripts leave for the service's answers to show (offscreen runs wait for an answer
# of a request under way before each frame, so this is about frames, not about time).
WAIT = 300


def board_cells(rect):
    """Taps spread over the board (its rectangle in the dump: left, top, width, height): most
    land on a group of balls, some on a lone one."""
    left, top, width, height = rect
    taps = []
    for column in range(0, 11, 2):
        for row in range(1, 15, 3):
            taps.append((left + (column + 0.5) * width / 11, top + (row + 0.5) * height / 15))
    return taps


class Game:
    def __init__(self, data, url):
        self.data = data
        self.url = url
        self.runs = 0

    def run(self, lines, frames, url=None):
        """Runs the game over `frames` frames with the script `lines`; returns the dump's labels
        by path and the run's standard error."""
        self.runs += 1
        script = os.path.join(self.data, f"script{self.runs}.txt")
        dump = os.path.join(self.data, f"dump{self.runs}.json")
        with open(script, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        args = [GAME, "--data-dir", os.path.join(self.data, "game"), "--frames", str(frames),
                "--input", script, "--dump", dump, "--ads", "none", "--verbose",
                "--scores-url", url or self.url]
        done = subprocess.run(args, capture_output=True, text=True, timeout=240,
                              env=dict(os.environ, SDL_VIDEODRIVER="offscreen",
                                       SDL_AUDIODRIVER="dummy", LANGUAGE="ko"))
        if done.returncode != 0:
            raise AssertionError(f"the game failed ({done.returncode}):\n{done.stderr}")
        with open(dump, encoding="utf-8") as f:
            objects = json.load(f)["objects"]
        labels = {o["path"]: o for o in objects}
        return labels, done.stderr

    @staticmethod
    def text(labels, path):
        return labels[path].get("text", "")


def get_json(url):
    with urllib.request.urlopen(url, timeout=10) as answer:
        return json.loads(answer.read().decode("utf-8"))


def post_json(url, body, credential=None):
    """POSTs `body`; returns (status, answer)."""
    request = urllib.request.Request(url, data=json.dumps(body).encode("utf-8"), method="POST",
                                     headers={"Content-Type": "application/json"})
    if credential:
        request.add_header("Authorization", "Bearer " + credential)
    try:
        with urllib.request.urlopen(request, timeout=10) as answer:
            return answer.status, json.loads(answer.read().decode("utf-8"))
    except urllib.error.HTTPError as error:
        return error.code, json.loads(error.read().decode("utf-8") or "{}")


def verifies_records(url):
    """Whether the service replays records: a damaged one is refused as such (422), not answered
    503 for want of a verifier. Leaves a throwaway player behind (deleted at once)."""
    _, player = post_json(url + "/v1/players", {})
    credential = player["player_id"] + "." + player["secret"]
    _, issued = post_json(url + "/v1/games", {"mode": "Easy"}, credential)
    status, answer = post_json(url + "/v1/submissions",
                               {"game_id": issued["game_id"], "score": 0, "record": "AAAA"},
                               credential)
    request = urllib.request.Request(url + "/v1/players/me", method="DELETE",
                                     headers={"Authorization": "Bearer " + credential})
    urllib.request.urlopen(request, timeout=10).close()
    return not (status == 503 and answer.get("reason") == "verifier")


def first_start():
    # A fresh data folder shows the guide first; it is closed before anything else.
    return ["40 tap Canvas/HowToPlay/Card/Close"]


def clear_nickname():
    """Opens the settings and the nickname's edit, and takes every character back (by frame
    100)."""
    return ["30 tap Canvas/Menu/Frame/Bottom/Settings", "60 tap Canvas/Settings/Card/Nickname"] + [
        f"{70 + i} key backspace" for i in range(30)]


def play_easy(start, board):
    """Starts an Easy game at frame `start`, taps the board, ends it with the L key."""
    lines = [f"{start} tap Canvas/Menu/Frame/Modes/Content/Easy"]
    frame = start + 45
    for x, y in board_cells(board):
        lines.append(f"{frame} tap {x:.0f} {y:.0f}")
        frame += 4
    lines.append(f"{frame + 10} key l")
    time.sleep((frame + 10) / 30)
    return lines, frame + 10


@unittest.skipUnless(GAME and SCORES, "needs COLORBALLS_BINARY and SCORES_BINARY")
class OnlineRankings(unittest.TestCase):
    def test_opt_in_play_go_offline_and_come_back(self):
        with throwaway_scores.Stack() as stack, tempfile.TemporaryDirectory() as data:
            pg = stack.primary()
            service = stack.service(SCORES, pg)
            url = service.url
            port = int(url.rsplit(":", 1)[1])
            game = Game(data, url)
            if not verifies_records(url):
                self.skipTest("this build of the score service has no record verifier")

            # 1. Rankings are local until the player opts in; then the game registers.
            labels, _ = game.run(first_start() + [
                "70 tap Canvas/Menu/Frame/Bottom/Settings",
            ], 150)
            self.assertEqual(game.text(labels, "Canvas/Settings/Card/OnlineStatus"),
                             "켜면 다른 사람들과 순위를 겨뤄요")
            self.assertEqual(pg.psql("SELECT count(*) FROM players"), "0")
            board_rect = labels["Canvas/Game/Board"]["rect"]
            labels, _ = game.run([
                "30 tap Canvas/Menu/Frame/Bottom/Settings",
                "60 tap Canvas/Settings/Card/Online/Toggle",
            ], 60 + WAIT)
            status = game.text(labels, "Canvas/Settings/Card/OnlineStatus")
            self.assertTrue(status.startswith("닉네임: "), status)
            nickname = status[len("닉네임: "):]
            self.assertEqual(pg.psql("SELECT count(*) FROM players"), "1")
            self.assertEqual(pg.psql("SELECT coalesce(nickname, '') FROM players"), nickname)

            # The nickname is typed in the settings and kept by the service; one it refuses
            # (nothing at all) leaves the stored one.
            labels, _ = game.run(clear_nickname() + ["110 key enter"], 110 + WAIT)
            self.assertEqual(game.text(labels, "Canvas/Settings/Card/OnlineStatus"),
                             "쓸 수 없는 닉네임이에요")
            self.assertEqual(pg.psql("SELECT coalesce(nickname, '') FROM players"), nickname)
            labels, _ = game.run(clear_nickname() + [
                "110 type 볼 마스터",
                "120 tap Canvas/Settings/Card/Nickname",
            ], 120 + WAIT)
            nickname = "볼 마스터"
            self.assertEqual(game.text(labels, "Canvas/Settings/Card/OnlineStatus"),
                             "닉네임: " + nickname)
            self.assertEqual(pg.psql("SELECT nickname FROM players"), nickname)

            # The leaderboard screen shows the service's board, and says so.
            labels, _ = game.run([
                "30 tap Canvas/Menu/Frame/Leaderboard",
                f"{30 + WAIT // 3} tap Canvas/Leaderboard/Card/Spans/Today",
            ], 30 + WAIT)
            self.assertTrue(game.text(labels, "Canvas/Leaderboard/Card/Mode").endswith(
                " · 온라인 순위"), game.text(labels, "Canvas/Leaderboard/Card/Mode"))

            # 2. A ranked game: verified by the service and on its board with its place.
            lines, end = play_easy(30, board_rect)
            labels, log = game.run(lines, end + WAIT)
            score = game.text(labels, "Canvas/GameOver/Card/Score")
            rank = game.text(labels, "Canvas/GameOver/Card/Rank")
            self.assertEqual(rank, "1위", log + pg.psql("SELECT reason, detail FROM submissions"))
            self.assertEqual(pg.psql("SELECT count(*) FROM submissions WHERE accepted"), "1",
                             pg.psql("SELECT reason FROM submissions"))
            board = get_json(url + "/v1/boards/Easy?span=today")["entries"]
            self.assertEqual(len(board), 1)
            self.assertEqual(board[0]["rank"], 1)
            self.assertEqual(board[0]["nickname"], nickname)
            self.assertEqual(f"Score: {board[0]['score']}", score)

            # 3. Offline: the game starts at once and is ranked in the player's own list.
            service.stop()
            lines, end = play_easy(30, board_rect)
            labels, log = game.run(lines, end + WAIT)
            rank = game.text(labels, "Canvas/GameOver/Card/Rank")
            self.assertTrue(rank.endswith(" · 내 기록"), rank)
            labels, _ = game.run(["30 tap Canvas/Menu/Frame/Leaderboard"], 30 + WAIT // 3)
            self.assertTrue(game.text(labels, "Canvas/Leaderboard/Card/Mode").endswith(
                "내 기록 (연결 안 됨)"), game.text(labels, "Canvas/Leaderboard/Card/Mode"))

            # 4. Back: the game that waited arrives without the player doing anything.
            service.start(port=port)
            # The pause screen lists the service's board of the mode being played.
            labels, _ = game.run([
                "30 tap Canvas/Menu/Frame/Modes/Content/Easy",
                f"{30 + WAIT} tap Canvas/Game/Top/Frame/Pause",
            ], 60 + WAIT)
            self.assertEqual(game.text(labels, "Canvas/Pause/Card/RankingTitle"), "이 모드 순위")
            rows = [o.get("text", "") for path, o in labels.items()
                    if path.startswith("Canvas/Pause/Card/Ranking/") and
                    path.endswith("/Nickname") and o.get("active")]
            self.assertEqual(rows, [nickname], [(p, o.get("text"), o.get("active"))
                                                for p, o in labels.items()
                                                if p.startswith("Canvas/Pause/Card/Ranking")])
            deadline = time.monotonic() + 20
            while (pg.psql("SELECT count(*) FROM submissions") != "2" and
                   time.monotonic() < deadline):
                game.run([], WAIT)
            self.assertEqual(pg.psql("SELECT count(*) FROM submissions"), "2")
            self.assertEqual(pg.psql("SELECT count(*) FROM submissions WHERE accepted"), "2",
                             pg.psql("SELECT reason FROM submissions"))

            # 5. Deleting the online data asks first; "no" keeps everything, "yes" deletes the
            # player and their rows on the service, and the switch goes off.
            labels, _ = game.run([
                "30 tap Canvas/Menu/Frame/Bottom/Settings",
                "60 tap Canvas/Settings/Card/DeleteOnline",
                "90 tap Canvas/Dialogs/DialogWindow1/No",
            ], 90 + WAIT // 3)
            self.assertEqual(pg.psql("SELECT count(*) FROM players"), "1")
            labels, _ = game.run([
                "30 tap Canvas/Menu/Frame/Bottom/Settings",
                "60 tap Canvas/Settings/Card/DeleteOnline",
                "90 tap Canvas/Dialogs/DialogWindow1/Yes",
            ], 90 + WAIT)
            self.assertEqual(pg.psql("SELECT count(*) FROM players"), "0")
            self.assertEqual(pg.psql("SELECT count(*) FROM bests"), "0")
            self.assertEqual(get_json(url + "/v1/boards/Easy")["entries"], [])
            self.assertEqual(game.text(labels, "Canvas/Settings/Card/OnlineStatus"),
                             "켜면 다른 사람들과 순위를 겨뤄요")
            self.assertEqual(game.text(labels, "Canvas/Dialogs/DialogWindow1/Notice"),
                             "온라인 기록을 지웠어요.")


if __name__ == "__main__":
    unittest.main(verbosity=2)
