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
     seen is stored too); continuing it shows the same board;
  4. after another reload, a game ended (the L key) offers to go on after an advertisement,
     and taking the offer shows the game's own;
  5. after one more reload the leaderboard lists the game that ended (the rankings are kept).
Then, at pixel densities 1, 2 and 3, a page played with real input (through the DevTools
protocol): its picture fills the viewport at the device's pixels, and taps land on the buttons
where they are drawn.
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
# How long one step of a page played live may take (a slow two-core machine at a density of 3).
STEP_TIMEOUT = TIMEOUT / 3
EASY = "Canvas/Menu/Frame/Modes/Content/Easy"
HOW_TO_PLAY_CLOSE = "Canvas/HowToPlay/Card/Close"
CONTINUE = "Canvas/Menu/Frame/Continue/Button"
GAME_OVER_CONTINUE = "Canvas/GameOver/Card/Continue"
LEADERBOARD = "Canvas/Menu/Frame/Leaderboard"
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
        # The game's own advertisements: once ready (3 s after the start) the game-over
        # screen's offer to go on shows one.
        # The rankings outlast the page: after one more reload (and the seconds the page takes
        # to store them) the leaderboard lists the game that ended.
        ranked = address("ranked", 45, script=[f"15 tap {LEADERBOARD}"])
        advert = address("advert", 240, script=[f"15 tap {CONTINUE}", "40 key l",
                                                f"130 tap {GAME_OVER_CONTINUE}"],
                         next_address=ranked)
        continued = address("continued", 60, script=[f"15 tap {CONTINUE}"],
                            next_address=advert)
        game = address("game", 60, seed=7, script=[f"25 tap {EASY}"],
                       next_address=continued)
        # The first start opens the how-to-play panel over the menu; it is closed first.
        menu = address("menu", 50, seed=7, script=[f"20 tap {HOW_TO_PLAY_CLOSE}"],
                       next_address=game)
        log = os.environ.get("COLORBALLS_WEB_TEST_LOG")
        started = time.monotonic()
        with browser.Browser(base + menu, log_path=log):
            while time.monotonic() - started < TIMEOUT:
                if "ranked/screenshot" in reports.snapshot():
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

    def test_going_on_after_game_over_shows_an_advertisement(self):
        advert = self.step("advert")
        self.assertTrue(advert.active("HouseAd"))
        self.assertTrue(advert.active("HouseAd/Frame/Close"))

    def test_the_rankings_outlast_a_reload(self):
        over = self.step("advert")
        ranked = self.step("ranked")
        self.assertTrue(ranked.active("Canvas/Leaderboard"))
        rows = [path for path in ranked.objects
                if path.startswith("Canvas/Leaderboard/Card/List/Content/Cell ")
                and path.count("/") == 5 and ranked.active(path)]
        self.assertGreaterEqual(len(rows), 1, sorted(ranked.objects)[:40])
        self.assertTrue(over.errors == [])


class LivePage:
    """A page played with real input through the DevTools protocol; its scene is reported on
    demand (Module._colorballs_report_again) to the test's server under `step`."""

    def __init__(self, chromium, reports, step):
        self.page = chromium.page
        self.reports = reports
        self.step = step

    def _dumps(self):
        return self.reports.snapshot().get(self.step + "/dump", [])

    def first_dump(self):
        deadline = time.monotonic() + TIMEOUT
        while not self._dumps():
            if time.monotonic() > deadline:
                raise AssertionError(f"the page never reported step '{self.step}'")
            time.sleep(0.1)
        return self._scene(self._dumps()[0])

    def _scene(self, text):
        dump = json.loads(text)
        objects = {}
        for entry in dump["objects"]:
            objects.setdefault(entry["path"], []).append(entry)
        return dump, objects

    def dump(self):
        count = len(self._dumps())
        self.page.evaluate("Module._colorballs_report_again()")
        deadline = time.monotonic() + STEP_TIMEOUT
        while len(self._dumps()) <= count:
            if time.monotonic() > deadline:
                raise AssertionError("the page did not report again")
            time.sleep(0.05)
        return self._scene(self._dumps()[count])

    def wait_until(self, what, condition, timeout=STEP_TIMEOUT):
        """Reports again until `condition(objects)` holds; the last (dump, objects)."""
        deadline = time.monotonic() + timeout
        while True:
            dump, objects = self.dump()
            if condition(objects):
                return dump, objects
            if time.monotonic() > deadline:
                raise AssertionError(f"never {what}")
            time.sleep(0.2)

    def geometry(self):
        """The canvas's box in CSS pixels, its backing store's size and the viewport."""
        return self.page.evaluate(
            "(() => { const c = document.getElementById('canvas');"
            " const b = c.getBoundingClientRect();"
            " return {box: [b.left, b.top, b.width, b.height], backing: [c.width, c.height],"
            " viewport: [innerWidth, innerHeight], density: devicePixelRatio}; })()")

    def to_backing(self, dump, x, y):
        """Canvas units (top-left origin) to the backing store's pixels (letterboxed)."""
        width, height = self.geometry()["backing"]
        canvas_w, canvas_h = dump["canvas"]
        scale = min(width / canvas_w, height / canvas_h)
        return ((width - canvas_w * scale) / 2 + x * scale,
                (height - canvas_h * scale) / 2 + y * scale)

    def to_css(self, dump, x, y):
        geometry = self.geometry()
        bx, by = self.to_backing(dump, x, y)
        left, top, width, height = geometry["box"]
        return (left + bx * width / geometry["backing"][0],
                top + by * height / geometry["backing"][1])

    def centre(self, dump, objects, path):
        x, y, w, h = objects[path][0]["rect"]
        return self.to_css(dump, x + w / 2, y + h / 2)

    def colour(self, x, y):
        """The picture's colour at a pixel of the backing store (RGBA)."""
        return tuple(self.page.evaluate(
            f"Array.from(Module.SDL2.ctx.getImageData({int(x)}, {int(y)}, 1, 1).data)"))

    def colours(self, points):
        """The picture's colours (RGB) at pixels of the backing store."""
        found = self.page.evaluate(
            "JSON.stringify(" + json.dumps([[int(x), int(y)] for x, y in points]) +
            ".map(p => Array.from(Module.SDL2.ctx.getImageData(p[0], p[1], 1, 1).data)))")
        return [tuple(c[:3]) for c in json.loads(found)]


def active(objects, path):
    return path in objects and objects[path][0]["active"]


class DensityTest(unittest.TestCase):
    """The page at pixel densities 1, 2 and 3, with real taps (a mouse at 1, touches else)."""

    def run_at(self, density):
        server, reports = page_server.start(PAGE)
        base = f"http://127.0.0.1:{server.server_address[1]}"
        step = f"density{density}"
        try:
            with browser.Browser(base + address(step, 30, seed=7), density=density,
                                 protocol=True) as chromium:
                live = LivePage(chromium, reports, step)
                dump, objects = live.first_dump()
                self.check_fills_viewport(live, dump, density)
                tap = chromium.page.click if density == 1 else chromium.page.touch
                # The first start shows how to play; its close button closes it.
                self.assertTrue(active(objects, HOW_TO_PLAY_CLOSE))
                tap(*live.centre(dump, objects, HOW_TO_PLAY_CLOSE))
                dump, objects = live.wait_until(
                    "closed how to play", lambda o: not active(o, "Canvas/HowToPlay"))
                self.assertTrue(active(objects, "Canvas/Menu"))
                tap(*live.centre(dump, objects, EASY))
                dump, objects = live.wait_until(
                    "started a game", lambda o: active(o, "Canvas/Game"))
                self.assertFalse(active(objects, "Canvas/Menu"))
                # Easy: the board full, in four colours, drawn where the balls are (once the
                # balls have rolled in).
                deadline = time.monotonic() + STEP_TIMEOUT
                while True:
                    balls = [b["rect"] for b in objects.get("Canvas/Game/Board/Ball", [])
                             if b["active"]]
                    colours = live.colours([live.to_backing(dump, x + w * 0.22, y + h * 0.5)
                                            for x, y, w, h in balls])
                    names = {min(BALL_COLOURS, key=lambda n: sum(
                        (a - c) ** 2 for a, c in zip(rgb, BALL_COLOURS[n]))) for rgb in colours}
                    if len(names) == 4 or time.monotonic() > deadline:
                        break
                    time.sleep(0.3)
                    dump, objects = live.dump()
                self.assertGreaterEqual(len(balls), 11 * 15)
                self.assertEqual(len(names), 4, names)
        finally:
            server.shutdown()
            server.server_close()

    def check_fills_viewport(self, live, dump, density):
        geometry = live.geometry()
        self.assertEqual(geometry["density"], density)
        # The canvas covers the viewport, its backing store at the device's pixels.
        self.assertEqual(geometry["box"], [0, 0, *geometry["viewport"]])
        for css, backing in zip(geometry["viewport"], geometry["backing"]):
            self.assertLessEqual(abs(css * density - backing), 1, geometry)
        # The picture reaches every corner of the game's canvas: the menu's deep blue there.
        canvas_w, canvas_h = dump["canvas"]
        for x, y in ((8, 8), (canvas_w - 8, 8), (8, canvas_h - 8), (canvas_w - 8, canvas_h - 8)):
            r, g, b, a = live.colour(*live.to_backing(dump, x, y))
            self.assertTrue(a == 255 and b > r + 10 and b > g + 10, ((x, y), (r, g, b, a)))

    def test_density_1(self):
        self.run_at(1)

    def test_density_2(self):
        self.run_at(2)

    def test_density_3(self):
        self.run_at(3)


class PhoneTest(unittest.TestCase):
    """The page as a phone shows it: 390 x 844 CSS pixels at a density of 3, touch only. It can
    be installed, and once loaded it starts again with its server gone (the service worker),
    reloaded and at its plain address."""

    def test_a_phone_plays_installs_and_reloads_offline(self):
        server, reports = page_server.start(PAGE)
        base = f"http://127.0.0.1:{server.server_address[1]}"
        stopped = False
        try:
            with browser.Browser("about:blank", protocol=True) as chromium:
                page = chromium.page
                page.send("Emulation.setDeviceMetricsOverride", {
                    "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True,
                    "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
                page.send("Emulation.setTouchEmulationEnabled", {"enabled": True,
                                                                 "maxTouchPoints": 5})
                page.send("Page.enable")
                page.send("Page.navigate", {"url": base + address("phone", 30, seed=7)})
                live = LivePage(chromium, reports, "phone")
                dump, objects = live.first_dump()
                geometry = live.geometry()
                self.assertEqual(geometry["viewport"], [390, 844])
                self.assertEqual(geometry["backing"], [1170, 2532])
                # Laid out in the phone's own shape, not a letterboxed 9:16.
                self.assertEqual(dump["canvas"][0], 1080)
                self.assertAlmostEqual(dump["canvas"][1], 1080 * 844 / 390, delta=2)
                page.touch(*live.centre(dump, objects, HOW_TO_PLAY_CLOSE))
                dump, objects = live.wait_until(
                    "closed how to play", lambda o: not active(o, "Canvas/HowToPlay"))
                page.touch(*live.centre(dump, objects, EASY))
                live.wait_until("started a game", lambda o: active(o, "Canvas/Game"))

                # Installable: Chromium finds nothing missing (manifest, icons, worker).
                errors = page.send("Page.getInstallabilityErrors")["installabilityErrors"]
                self.assertEqual(errors, [])
                manifest = page.send("Page.getAppManifest")
                self.assertEqual(manifest.get("errors"), [])
                # The worker has kept this build's files.
                page.wait_for("navigator.serviceWorker.ready.then(r => !!r.active)",
                              STEP_TIMEOUT)
                page.wait_for("caches.keys().then(k => k.some(n => n.startsWith('colorballs-')))"
                              " && navigator.serviceWorker.ready.then(r => r.active.state"
                              " === 'activated')", STEP_TIMEOUT)

                # The server goes; a reload still starts the game.
                server.shutdown()
                server.server_close()
                stopped = True
                page.evaluate("window.beforeReload = true")
                page.send("Page.reload", {"ignoreCache": False})
                self.check_started_offline(page, "window.beforeReload")
                # So does the page at its plain address, where the installed app starts.
                page.evaluate("window.beforeStart = true")
                page.send("Page.navigate", {"url": base + "/"})
                self.check_started_offline(page, "window.beforeStart")
        finally:
            if not stopped:
                server.shutdown()
                server.server_close()

    def check_started_offline(self, page, old_page):
        """The page that replaced the one where `old_page` was true draws the game, served by
        the worker."""
        page.wait_for(f"!{old_page} && window.Module && Module.SDL2 && Module.SDL2.ctx &&"
                      " document.getElementById('loading').hidden", TIMEOUT)
        self.assertTrue(page.evaluate("!!navigator.serviceWorker.controller"))
        # The game draws: the menu's deep blue at the canvas's bottom corner.
        r, g, b, a = page.evaluate(
            "Array.from(Module.SDL2.ctx.getImageData(8, Module.canvas.height - 8, 1, 1)"
            ".data)")
        self.assertTrue(a == 255 and b > r + 10 and b > g + 10, (r, g, b, a))


def main():
    global PAGE
    if len(sys.argv) < 2 or not os.path.isfile(os.path.join(sys.argv[1], "index.html")):
        sys.exit("usage: smoke_test.py PAGE_FOLDER [TEST...] (the folder with index.html)")
    if browser.find_chromium() is None:
        sys.exit("smoke_test.py: no chromium on PATH (or in $CHROMIUM)")
    PAGE = sys.argv[1]
    unittest.main(argv=sys.argv[:1] + sys.argv[2:], verbosity=2)


if __name__ == "__main__":
    main()
