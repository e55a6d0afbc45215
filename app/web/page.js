"use strict";
// Starts the game in the page: picks the shape it is laid out in, starts sound on the first
// tap or key, turns the browser's back gesture into the back key, and runs the quit path when
// the page is left. For tests the address may carry:
//   seed=N       the random seed
//   scores=URL   the score service for online rankings
//   input=TEXT   an input script, one event per line, as the desktop's --input takes it
//   report=N     after frame N, post the scene dump and a picture of the canvas to ./report
//                (and, at once, when the first picture was shown); Module._colorballs_report_again()
//                reports once more after the next frame
//   step=NAME    a name the reports carry
//   next=URL     after reporting, go on to this address of the same site (a reload, say)
(function () {
  // The build names the game's files by their content (see index.html).
  const files = {
    "colorballs.js": document.currentScript.dataset.js || "colorballs.js",
    "colorballs.wasm": document.currentScript.dataset.wasm || "colorballs.wasm",
    "colorballs.data": document.currentScript.dataset.data || "colorballs.data",
  };
  const params = new URLSearchParams(window.location.search);
  const canvas = document.getElementById("canvas");
  const loading = document.getElementById("loading");

  // The shape the game is laid out in, from the canvas's box (the viewport inside the safe
  // area) when the game starts: the screen's own when it is a portrait phone's, 9:16 on anything
  // wider, 9:21 on anything narrower. It is read when the game starts, not when this script
  // runs: a browser may still be settling its viewport then (headless Chromium gives a page
  // opened from its command line a taller one for its first few milliseconds).
  function layoutShape() {
    const box = canvas.getBoundingClientRect();
    const height = 1920;
    let ratio = box.width / Math.max(1, box.height);
    if (!(ratio >= 9 / 21)) {
      ratio = 9 / 21;
    } else if (ratio > 3 / 4) {
      ratio = 9 / 16;
    }
    return [Math.round(height * ratio), height];
  }

  // The canvas's size in device pixels, kept up to date: the game draws at that resolution,
  // so it is sharp at any pixel density, and hears of every change.
  let pixels = null;
  function measurePixels(entry) {
    const box = canvas.getBoundingClientRect();
    const density = window.devicePixelRatio || 1;
    const rounded = [Math.round(box.width * density), Math.round(box.height * density)];
    // The exact device pixels where the browser tells them; an emulated density (DevTools)
    // leaves them at the real screen's, so they are used only when they agree.
    const size = entry && entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    if (size && Math.abs(size.inlineSize - rounded[0]) <= 1 &&
        Math.abs(size.blockSize - rounded[1]) <= 1) {
      return [size.inlineSize, size.blockSize];
    }
    return rounded;
  }
  function canvasResized(entry) {
    const next = measurePixels(entry);
    if (pixels && next[0] === pixels[0] && next[1] === pixels[1]) {
      return;
    }
    pixels = next;
    if (window.Module._colorballs_canvas_resized && pixels[0] > 0 && pixels[1] > 0) {
      window.Module._colorballs_canvas_resized(pixels[0], pixels[1]);
    }
  }
  if (typeof ResizeObserver === "function") {
    const observer = new ResizeObserver(function (entries) {
      canvasResized(entries[entries.length - 1]);
    });
    try {
      observer.observe(canvas, { box: "device-pixel-content-box" });
    } catch (e) {
      observer.observe(canvas);
    }
  } else {
    window.addEventListener("resize", function () { canvasResized(null); });
  }

  const args = [];
  if (params.has("seed")) {
    args.push("--seed", params.get("seed"));
  }
  // The score service for online rankings (the game checks it is a plain http(s) address; the
  // player still opts in in the settings, and a credential goes only to the service it came from).
  if (params.has("scores")) {
    args.push("--scores-url", params.get("scores"));
  }
  const input = params.get("input");
  const report = params.get("report");
  if (input !== null) {
    args.push("--input", "/input.txt");
  }
  if (report !== null) {
    args.push("--frames", report, "--dump", "page");
  } else if (input !== null) {
    args.push("--frames", "100000000");
  }

  function post(kind, body) {
    const step = encodeURIComponent(params.get("step") || "");
    return fetch("report?step=" + step + "&kind=" + kind, { method: "POST", body: body })
      .catch(function () {});
  }

  // Only an address of this page's own site: a link cannot send the player elsewhere.
  function sameOriginAddress(text) {
    if (!text) {
      return null;
    }
    try {
      const url = new URL(text, window.location.href);
      return url.origin === window.location.origin ? url.href : null;
    } catch (e) {
      return null;
    }
  }

  function show(id) {
    loading.hidden = true;
    document.getElementById(id).hidden = false;
  }

  window.Module = {
    canvas: canvas,
    locateFile: function (path, prefix) { return prefix + (files[path] || path); },
    arguments: args,
    // Runs once colorballs.js has run, while the wasm still compiles and the data file still
    // loads: the database of the kept files (below) is opened meanwhile, not after them.
    preInit: [function () {
      try {
        window.Module.FS.filesystems.IDBFS.getDB("/kept", function () {});
      } catch (e) {
        // no IndexedDB: the mount below finds out again
      }
    }],
    preRun: [function () {
      const module = window.Module;
      if (input !== null) {
        module.FS.writeFile("/input.txt", input);
      }
      // The rankings' database lives in /kept, kept in IndexedDB between visits: read back
      // before the game starts (the game stores it back as it changes).
      try {
        module.FS.mkdir("/kept");
        module.FS.mount(module.FS.filesystems.IDBFS, {}, "/kept");
      } catch (e) {
        return;  // no IndexedDB file system: the rankings last as long as the page
      }
      module.addRunDependency("kept-files");
      module.FS.syncfs(true, function (error) {
        module.colorballsFilesMounted = !error;
        if (error) {
          console.warn("the kept files could not be read: " + error);
        }
        module.removeRunDependency("kept-files");
      });
    }],
    // [layout width, layout height, pixel width, pixel height], read by the game as it starts.
    colorballsCanvas: function () {
      if (!pixels) {
        pixels = measurePixels(null);
      }
      return layoutShape().concat(pixels);
    },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    onAbort: function (what) {
      document.getElementById("failed-reason").textContent = String(what || "");
      show("failed");
      if (report !== null) {
        post("error", "aborted: " + what);
      }
    },
    colorballsEvent: function (name) {
      if (name === "first-frame") {
        loading.hidden = true;
        // When the browser shows the first picture, in ms since the navigation began (a mark
        // the page bench reads).
        window.requestAnimationFrame(function () {
          const mark = performance.mark("colorballs-first-frame");
          if (report !== null) {
            post("timing", JSON.stringify({ firstFrame: mark.startTime }));
          }
        });
      } else if (name === "keep-awake" || name === "may-sleep") {
        wantAwake = name === "keep-awake";
        holdWakeLock();
      } else if (name === "quit") {
        wantAwake = false;
        holdWakeLock();
        show("ended");
        document.getElementById("ended").addEventListener("click", function () {
          window.location.reload();
        });
      }
    },
    colorballsReport: function (kind, text) {
      if (report === null) {
        return;
      }
      if (kind !== "dump") {
        post(kind, text);
        return;
      }
      Promise.all([post("dump", text), post("screenshot", canvas.toDataURL("image/png"))])
        .then(function () {
          const next = sameOriginAddress(params.get("next"));
          if (next) {
            window.location.replace(next);
          }
        });
    },
  };

  // The game asks to keep the screen on while it runs: a screen wake lock while the page shows
  // (the browser drops it whenever the page is hidden, so it is asked for again).
  let wantAwake = false;
  let wakeLock = null;
  function holdWakeLock() {
    if (!("wakeLock" in navigator)) {
      return;
    }
    if (!wantAwake) {
      if (wakeLock) {
        wakeLock.release().catch(function () {});
        wakeLock = null;
      }
      return;
    }
    if ((wakeLock && !wakeLock.released) || document.visibilityState !== "visible") {
      return;
    }
    navigator.wakeLock.request("screen").then(function (lock) {
      wakeLock = lock;
    }).catch(function () {});  // refused (power saving, no permission): the screen may sleep
  }
  document.addEventListener("visibilitychange", holdWakeLock);

  // The service worker keeps this build's files for offline starts; registered once the page
  // has loaded, so it does not compete with the first load.
  if ("serviceWorker" in navigator && window.isSecureContext) {
    window.addEventListener("load", function () {
      navigator.serviceWorker.register("sw.js").catch(function (error) {
        console.warn("no offline copy: " + error);
      });
    });
  }

  // Browsers start sound only after the player did something; any tap or key resumes it (and
  // wakes the game's loop). The audio context is made at the first one, not as the page
  // starts: making one takes the main thread for a long moment, which would delay the first
  // picture; SDL takes the context it finds instead of making its own.
  function resumeSound() {
    if (window.Module._colorballs_wake) {
      window.Module._colorballs_wake();  // an idle loop waits on a slow timer
    }
    const sdl = window.Module.SDL2 || (window.Module.SDL2 = {});
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!sdl.audioContext && Context) {
      try {
        sdl.audioContext = new Context();
      } catch (e) {
        return;  // no sound output
      }
    }
    if (sdl.audioContext && sdl.audioContext.state === "suspended") {
      sdl.audioContext.resume().catch(function () {});
    }
  }
  for (const type of ["pointerdown", "pointerup", "touchstart", "touchend", "keydown"]) {
    window.addEventListener(type, resumeSound, { capture: true, passive: true });
  }

  // The back gesture (or button) is the game's back key: one history entry stands in front of
  // the page, and going back from it presses Escape and puts it back.
  window.history.pushState({ colorballs: true }, "");
  window.addEventListener("popstate", function () {
    if (window.Module._colorballs_back_key) {
      window.Module._colorballs_back_key();
    }
    window.history.pushState({ colorballs: true }, "");
  });

  canvas.addEventListener("contextmenu", function (event) { event.preventDefault(); });
  // No double-tap zoom or page scrolling on touch screens.
  document.addEventListener("touchmove", function (event) { event.preventDefault(); },
                            { passive: false });
  document.addEventListener("dblclick", function (event) { event.preventDefault(); });

  // The game's files are asked for once the loading notice has been painted (in a task after
  // the next animation frame), so the notice shows at once however long the files take; the
  // wasm and the data file are asked for beside the script that uses them, not after it.
  function loadGame() {
    for (const name of ["colorballs.wasm", "colorballs.data"]) {
      const link = document.createElement("link");
      link.rel = "preload";
      link.as = "fetch";
      link.crossOrigin = "anonymous";
      link.href = files[name];
      document.head.appendChild(link);
    }
    const script = document.createElement("script");
    script.src = files["colorballs.js"];
    script.async = true;
    document.body.appendChild(script);
  }
  // A page its service worker serves has the files at hand: it loads them at once. So does a
  // hidden page (no frames are painted for it).
  if (document.visibilityState === "visible" &&
      !("serviceWorker" in navigator && navigator.serviceWorker.controller)) {
    window.requestAnimationFrame(function () { window.setTimeout(loadGame, 0); });
  } else {
    loadGame();
  }

  // Leaving the page (reload, navigation, closing the tab) is the application quitting: the
  // game in progress is saved. A page brought back from the back-forward cache starts afresh.
  window.addEventListener("pagehide", function () {
    if (window.Module._colorballs_page_leaving) {
      window.Module._colorballs_page_leaving();
    }
  });
  window.addEventListener("pageshow", function (event) {
    if (event.persisted) {
      window.location.reload();
    }
  });
})();
