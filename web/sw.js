// The page's service worker: keeps every file of one version of the page, so that the game
// starts with no network after its first visit. The build writes the version (a hash of the
// files) and the file list below; a page served with other files is another version, which
// the browser finds when it checks this script at a start: it is fetched whole, then takes
// over (the next start runs it) and the older copy is dropped.
"use strict";
const kVersion = "@VERSION@";
const kFiles = @FILES@;
const kCache = "sufia-" + kVersion;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(kCache)
      .then((cache) => cache.addAll(kFiles.map((f) => new Request(f, { cache: "reload" }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("sufia-") && n !== kCache).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

// The page's own files from the kept copy (the address's query, ?seed=N, does not matter);
// anything else, or a copy gone missing, from the network.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  let name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (name === "") name = "index.html";
  if (name === null || !kFiles.includes(name)) return;
  event.respondWith(
    caches.open(kCache)
      .then((cache) => cache.match(name))
      .then((kept) => kept || fetch(request)));
});
