// The page's service worker: keeps every file of one version of the page, so that the game
// starts with no network after its first visit, which downloads the page once. The build writes the version (a hash of the
// files) and the file list below; a page served with other files is another version, which
// the browser finds when it checks this script at a start: it is fetched whole, then takes
// over (the next start runs it) and the older copy is dropped.
"use strict";
const kVersion = "@VERSION@";
// Each file of the page with the SHA-256 of its contents.
const kFiles = @FILES@;
const kNames = Object.keys(kFiles);
const kCache = "sufia-" + kVersion;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

// One file of this version: as the browser has it (the page has just loaded most of them, so
// the HTTP cache answers, asking the server at most whether it changed), else, when that copy
// is not this version's, from the server itself. A file that is not this version's either
// way (a server half-way through taking a new version) fails the install; the next start
// tries again.
async function take(cache, name) {
  for (const mode of ["default", "reload"]) {
    const response = await fetch(new Request(name, { cache: mode }));
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    const body = await response.clone().arrayBuffer();
    if (hex(await crypto.subtle.digest("SHA-256", body)) === kFiles[name]) return cache.put(name, response);
  }
  throw new Error(`${name} is not the version ${kVersion} asks for`);
}

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(kCache)
      .then((cache) => Promise.all(kNames.map((name) => take(cache, name))))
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
  if (name === null || !kNames.includes(name)) return;
  event.respondWith(
    caches.open(kCache)
      .then((cache) => cache.match(name))
      .then((kept) => kept || fetch(request)));
});
