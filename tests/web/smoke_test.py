#!/usr/bin/env python3
"""End-to-end check of the browser build in headless Chromium.

    smoke_test.py PAGE_FOLDER

One browser visits three addresses in turn, each reporting its scene dump and a picture of its
canvas to this test's server before going on to the next:
  1. the menu: it shows (once the how-to-play panel of the first start is closed), with its
     colours where they belong;
  2. a tap on Easy (an input script in the address) starts a game; the page is then reloaded,
     which is the application quitting: the game in progress is saved;
  3. after the reload the menu offers the saved game (and no how-to-play panel: that it was
     seen is stored too); continuing it shows the same board.
"""
import base64
import json
import os
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import page_server  # noqa: E402
import png  # noqa: E402

PAGE = None
TIMEOUT = float(os.environ.get("COLORBALLS_WEB_TEST_TIMEOUT", "90"))
EASY = "Canvas/Menu/Frame/Modes/Content/Easy"
HOW_TO_PLAY_CLOSE = "Canvas/HowToPlay/Card/Close"
CONTINUE = "Canvas/Menu/Frame/Continue/Button"
BALL_COLOURS = {"red": (0xEF, 0x4B, 0x3F), "blue": (0x2E, 0x6B, 0xE6),
                "green": (0x19, 0xB2, 0x7A), "yellow": (0xF7, 0xC8, 0x33),
                "purple": (0xC5, 0x53, 0xC3), "sky": (0x7A, 0xDC, 0xF5)}


def address(step, report, seed=None, script=None, next_address=None):
    query = {"step": step, "report": str(report)}
    if seed is not None:
        query["seed"] = str(seed)
    if script:
        query["input"] = "\n".join(script)
    if next_address:
        query["next"] = next_address
    return "/?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote)


class Step:
    """What one address reported: its dump (objects by path) and its canvas picture."""

    def __init__(self, reports, name):
        self.errors = reports.get(name + "/error", [])
        self.dump = json.loads(reports[name + "/dump"][0])
        self.objects = {}
        for entry in self.dump["objects"]:
            self.objects.setdefault(entry["path"], []).append(entry)
        data = reports[name + "/screenshot"][0].split(",", 1)[1]
        self.picture = png.decode(base64.b64decode(data))

    def one(self, path):
        return self.objects[path][0]

    def active(self, path):
        return path in self.objects and self.one(path)["active"]

    # Canvas units (top-left origin, as in the dump) to picture pixels: the canvas is scaled
    # uniformly into the picture and centred (letterbox).
    def to_pixel(self, x, y):
        width, height, _ = self.picture
        canvas_w, canvas_h = self.dump["canvas"]
        scale = min(width / canvas_w, height / canvas_h)
        return ((width - canvas_w * scale) / 2 + x * scale,
                (height - canvas_h * scale) / 2 + y * scale)

    def colour_at(self, x, y):
        return png.pixel(self.picture, *self.to_pixel(x, y))

    def ball_colours(self):
        """The colour of every ball on the board, by its place, from the picture."""
        grid = {}
        for ball in self.objects.get("Canvas/Game/Board/Ball", []):
            if not ball["active"]:
                continue
            x, y, w, h = ball["rect"]
            # Left of the centre: the ball's own colour, clear of its mark.
            r, g, b = self.colour_at(x + w * 0.22, y + h * 0.5)
            grid[(round(x), round(y))] = min(
                BALL_COLOURS, key=lambda n: sum((a - c) ** 2 for a, c in
                                                zip((r, g, b), BALL_COLOURS[n])))
        return grid


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        server, reports = page_server.start(PAGE)
        base = f"http://127.0.0.1:{server.server_address[1]}"
        continued = address("continued", 60, script=[f"15 tap {CONTINUE}"])
        game = address("game", 60, seed=7, script=[f"25 tap {EASY}"],
                       next_address=continued)
        # The first start opens the how-to-play panel over the menu; it is closed first.
        menu = address("menu", 50, seed=7, script=[f"20 tap {HOW_TO_PLAY_CLOSE}"],
                       next_address=game)
        log = os.environ.get("COLORBALLS_WEB_TEST_LOG")
        started = time.monotonic()
        with browser.Browser(base + menu, log_path=log):
            while time.monotonic() - started < TIMEOUT:
                if "continued/screenshot" in reports.snapshot():
                    break
                time.sleep(0.2)
        server.shutdown()
        server.server_close()
        cls.reports = reports.snapshot()
        cls.seconds = time.monotonic() - started

    def step(self, name):
        if name + "/dump" not in self.reports or name + "/screenshot" not in self.reports:
            self.fail(f"the page never reported step '{name}' (within {TIMEOUT:.0f} s); "
                      f"reports: {sorted(self.reports)}")
        step = Step(self.reports, name)
        self.assertEqual(step.errors, [])
        return step

    def test_menu_shows_with_its_colours(self):
        menu = self.step("menu")
        self.assertTrue(menu.active("Canvas/Menu"))
        self.assertFalse(menu.active("Canvas/HowToPlay"))
        self.assertFalse(menu.active("Canvas/Game"))
        self.assertFalse(menu.active("Canvas/Menu/Frame/Continue"))
        # The Easy button is green, the Hard one red, the background deep blue.
        x, y, w, h = menu.one(EASY)["rect"]
        r, g, b = menu.colour_at(x + 12, y + h / 2)
        self.assertTrue(g > r + 60 and g > b + 30, (r, g, b))
        x, y, w, h = menu.one("Canvas/Menu/Frame/Modes/Content/Hard")["rect"]
        r, g, b = menu.colour_at(x + 12, y + h / 2)
        self.assertTrue(r > g + 80 and r > b + 60, (r, g, b))
        r, g, b = menu.colour_at(20, menu.dump["canvas"][1] / 2)
        self.assertTrue(b > r + 20 and b > g + 20 and r + g + b < 400, (r, g, b))

    def test_a_tap_on_easy_starts_a_game(self):
        game = self.step("game")
        self.assertTrue(game.active("Canvas/Game"))
        self.assertFalse(game.active("Canvas/Menu"))
        colours = game.ball_colours()
        self.assertGreaterEqual(len(colours), 11 * 15)
        # Easy has four colours, and the picture shows them on the balls.
        self.assertEqual(len(set(colours.values())), 4, colours)

    def test_a_reload_offers_the_game_and_continuing_restores_its_board(self):
        game = self.step("game")
        continued = self.step("continued")
        self.assertTrue(continued.active("Canvas/Game"))
        self.assertEqual(continued.ball_colours(), game.ball_colours())


def main():
    global PAGE
    if len(sys.argv) != 2 or not os.path.isfile(os.path.join(sys.argv[1], "index.html")):
        sys.exit("usage: smoke_test.py PAGE_FOLDER (the folder with index.html)")
    if browser.find_chromium() is None:
        sys.exit("smoke_test.py: no chromium on PATH (or in $CHROMIUM)")
    PAGE = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
