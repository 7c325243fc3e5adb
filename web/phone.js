// The page on a phone: loaded before the game's code, as it changes what that code sees.
//
// - Drawing density: the canvas is drawn at the screen's density capped at kMaxDensity, and
//   lowered (then raised again) by the frame rate the page keeps: a weak GPU draws fewer
//   pixels rather than fewer frames. The game's code reads the density from
//   devicePixelRatio, so that is what this page answers; a resize event makes it look again.
// - Sound waits for the player's first touch, click or key, whatever the browser would allow.
// - Storage: asks to keep the saves (navigator.storage.persist) and says in one line when the
//   browser may drop them (a private window, a browser that evicts).
// - A service worker keeps the page for starts with no network.
// - Landscape on a phone shows "Turn your phone" over the game (the page's CSS).
//
// window.sufiaPage (read-only) shows what it does: density, fps, storage, offline.
"use strict";
(function () {
  var kMaxDensity = 2;       // sharp on any phone; density 3 costs 2.25x the pixels of 2
  var kMinDensity = 0.75;    // below this the field turns to mush
  var kLowFps = 40, kHighFps = 57;
  var device = window.devicePixelRatio || 1;
  var forced = Number(new URLSearchParams(location.search).get("density"));  // ?density=N: fixed
  var density = forced > 0 ? forced : Math.min(device, kMaxDensity);
  Object.defineProperty(window, "devicePixelRatio", { configurable: true, get: function () { return density; } });

  var page = { fps: 0, storage: "unknown", offline: false, touched: false, changes: 0 };
  Object.defineProperty(page, "density", { get: function () { return density; } });
  Object.defineProperty(page, "deviceDensity", { get: function () { return device; } });
  window.sufiaPage = page;

  // Frame rate over each second of a shown page; the density follows it, one step at most
  // every two seconds, lower at once when slow, higher only after three good seconds.
  var frames = 0, since = performance.now(), lastChange = since, good = 0;
  var setDensity = function (d) {
    d = Math.max(kMinDensity, Math.min(Math.min(device, kMaxDensity), d));
    if (Math.abs(d - density) < 0.01) return;
    density = d;
    page.changes++;
    lastChange = performance.now();
    window.dispatchEvent(new Event("resize"));  // the game's code reads the size again
  };
  var tick = function (now) {
    frames++;
    if (now - since >= 1000) {
      page.fps = frames * 1000 / (now - since);
      frames = 0;
      since = now;
      if (!(forced > 0) && !document.hidden && now - lastChange >= 2000) {
        if (page.fps < kLowFps) { good = 0; setDensity(density * 0.8); }
        else if (page.fps > kHighFps) { if (++good >= 3) { good = 0; setDensity(density * 1.15); } }
        else good = 0;
      }
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  document.addEventListener("visibilitychange", function () { frames = 0; since = performance.now(); });

  // Sound: every audio context the game makes stays suspended until a real touch, click or
  // key; then they all resume (and again when the page shows after being hidden).
  var contexts = [];
  var Real = window.AudioContext || window.webkitAudioContext;
  if (Real) {
    var Gated = function (options) {
      var c = options === undefined ? new Real() : new Real(options);
      contexts.push(c);
      if (!page.touched) c.suspend();
      return c;
    };
    Gated.prototype = Real.prototype;
    window.AudioContext = Gated;
    if (window.webkitAudioContext) window.webkitAudioContext = Gated;
  }
  var resume = function () {
    if (!page.touched || document.hidden) return;
    contexts.forEach(function (c) { if (c.state === "suspended") c.resume(); });
  };
  ["touchend", "mouseup", "keydown", "pointerup"].forEach(function (t) {
    document.addEventListener(t, function (e) {
      if (!e.isTrusted) return;
      page.touched = true;
      resume();
    }, { capture: true, passive: true });
  });
  document.addEventListener("visibilitychange", resume);

  // How long the last press waited before the page's code was given it (a long frame holds
  // the browser's events until it ends): the game times a press by when it came. By the wall
  // clock (a test may run the page's performance clock fast); an event stamped in epoch
  // milliseconds (older browsers) is read as such.
  page.pressLag = 0;
  ["touchstart", "mousedown"].forEach(function (t) {
    document.addEventListener(t, function (e) {
      var now = e.timeStamp > 1e12 ? Date.now() : Date.now() - performance.timeOrigin;
      page.pressLag = Math.max(0, Math.min(2000, Math.round(now - e.timeStamp))) || 0;
    }, { capture: true, passive: true });
  });
  // Until the first touch, nothing may start the contexts (the game's own audio code tries).
  if (Real) {
    var realResume = Real.prototype.resume;
    Real.prototype.resume = function () {
      return page.touched ? realResume.call(this) : Promise.resolve();
    };
  }

  // Storage: kept for good where the browser agrees; else one line says what may happen.
  var say = function (text) { if (window.Module && Module.sufiaNotice) Module.sufiaNotice(text); };
  page.checkStorage = function () {
    var s = navigator.storage;
    if (!s || !s.persist || !s.estimate) { page.storage = "unknown"; return Promise.resolve(page.storage); }
    return s.persist().then(function (kept) {
      return s.estimate().then(function (e) {
        // A private window gets a small quota that ends with the window.
        if (e.quota !== undefined && e.quota < 200 * 1024 * 1024) {
          page.storage = "private";
          say("Private window: progress is lost when it closes.");
        } else if (!kept) {
          page.storage = "best-effort";
          say("This browser may clear saved progress; install the game to keep it.");
        } else {
          page.storage = "persistent";
        }
        return page.storage;
      });
    }).catch(function () { page.storage = "unknown"; return page.storage; });
  };

  // Offline: the service worker (sw.js beside the page) keeps every file of the page.
  if ("serviceWorker" in navigator && window.isSecureContext) {
    window.addEventListener("load", function () {
      navigator.serviceWorker.register("sw.js").then(function (r) {
        page.offline = !!r.active;
        navigator.serviceWorker.ready.then(function () { page.offline = true; });
      }).catch(function (e) { console.warn("sufia: the page cannot be kept for offline starts (" + e.message + ")"); });
    });
  }
})();
