"use strict";
// Keeps the page's files of one build so the game starts and plays offline. The build writes
// its version and file list in place of the two names below. Every build has its own cache,
// filled whole before it is used (addAll fails as one); the files of a build carry their
// content's hash in their names, so a page of one build never loads another's wasm.
const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "colorballs-" + VERSION;

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    // Files named by their content may come from the browser's HTTP cache (the page just
    // loaded them); the others from the server.
    return cache.addAll(FILES.map(function (file) {
      return new Request(file, { cache: /\.[0-9a-f]{12}\.[a-z]+$/.test(file) ? "default" : "reload" });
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
  event.respondWith(caches.open(CACHE).then(function (cache) {
    return cache.match(navigation ? "./" : request, { ignoreSearch: navigation });
  }).then(function (found) {
    return found || fetch(request);
  }));
});
