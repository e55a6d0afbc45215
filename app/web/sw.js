"use strict";
// Keeps the page's files of one build so the game starts and plays offline. The build writes
// its version and file lists in place of the names below. Every build has its own cache,
// filled whole before it is used (addAll fails as one); the files of a build carry their
// content's hash in their names, so a page of one build never loads another's wasm.
const VERSION = "@VERSION@";
// What the game needs to start, kept at install.
const FILES = @FILES@;
// What the browser asks for only now and then (the big app icons, the font's licence): kept
// when first fetched, so a first visit does not download them all for nothing.
const LATER = @LATER@;
const CACHE = "colorballs-" + VERSION;
const HASHED = /\.[0-9a-f]{12}\.[a-z]+$/;

let opened = null;
function cache() {
  opened = opened || caches.open(CACHE);
  return opened;
}

self.addEventListener("install", function (event) {
  // The game's own files (named by their content, never changed) and the page at its plain
  // address (where the installed app starts) are answered from this build's cache by the
  // browser itself, without starting this worker's script, where the browser can (static
  // routes): a second start does not wait for the worker. Other addresses of the page (a
  // query), and a browser that refuses the routes, go through the fetch handler below.
  if (event.addRoutes && typeof URLPattern === "function") {
    const scope = new URL(self.registration.scope).pathname;
    const routes = FILES.filter(function (file) { return HASHED.test(file); }).map(function (file) {
      return { condition: { urlPattern: new URLPattern({ pathname: scope + file }) },
               source: { cacheName: CACHE } };
    });
    routes.push({ condition: { urlPattern: new URLPattern({ pathname: scope, search: "" }),
                               requestMode: "navigate" },
                  source: { cacheName: CACHE } });
    try {
      event.addRoutes(routes).catch(function () {});
    } catch (e) {
      // not this form of routes: the fetch handler answers
    }
  }
  event.waitUntil(cache().then(function (kept) {
    // Files named by their content may come from the browser's HTTP cache (the page just
    // loaded them); the others are checked with the server (which answers "not modified" for
    // the copy the page just loaded).
    return kept.addAll(FILES.map(function (file) {
      return new Request(file, { cache: HASHED.test(file) ? "default" : "no-cache" });
    }));
  }).then(function () {
    // The next page loaded is this build's; pages already open keep the files they loaded.
    return self.skipWaiting();
  }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith("colorballs-") && name !== CACHE;
    }).map(function (name) { return caches.delete(name); }));
  }));
});

self.addEventListener("fetch", function (event) {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) {
    return;
  }
  // The page itself whatever its query (a test's seed, say); other files as they are named.
  const navigation = request.mode === "navigate" && url.pathname.endsWith("/");
  const later = LATER.indexOf(url.pathname.slice(url.pathname.lastIndexOf("/") + 1)) >= 0;
  event.respondWith(cache().then(function (kept) {
    return kept.match(navigation ? "./" : request, { ignoreSearch: navigation }).then(
      function (found) {
        if (found || !later) {
          return found || fetch(request);
        }
        return fetch(request).then(function (response) {
          if (response.ok) {
            kept.put(request, response.clone()).catch(function () {});
          }
          return response;
        });
      });
  }));
});
