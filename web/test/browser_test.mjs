// The browser build in a real browser: serves the page folder on a loopback port (web/serve.mjs,
// with its compressed copies) and drives Debian's Chromium (headless, WebGL2 on SwiftShader)
// through the DevTools protocol as a phone would be used: touch taps on a 390 x 844 portrait
// screen at density 3.
//
//   node browser_test.mjs PAGE_DIR [--shots DIR] [--time-stage]
//
// Checks: the page loads with no console error; the title is drawn; no sound before the first
// touch; double taps on the buttons that open a scene or a window act once; every place that
// takes a press is at least 44 x 44 CSS px (the board's cells and strips: the README's figure)
// and every text at least 12 CSS px, inside its box and on the screen, at 390 x 844 and at
// 320 x 568 (the title, the menu, each help page, both stages, the exit window and the time
// stage's result); a read of sufia.field never sets the kept field aside; a first visit
// downloads the page once; the stage fills a tall screen and landscape asks to turn the phone; a tap-tap swap
// takes exactly 3 coins; a second finger is ignored; the page stands still while hidden; a
// reload at a random moment keeps the bank and the field; the time stage counts down; the page
// is installable (manifest, icons), starts offline once visited and takes a new version when
// one is served; compressed copies are sent; a private window and a browser without storage
// are told; the menu's Daily plays the day's stage and stores a replay that the desktop game's
// verifier (SUFIA_DESKTOP, `sufia --verify`) passes. --time-stage instead plays a whole time stage at density 3 with the CPU slowed
// four times and checks that it lasts its 300 s of wall time.

import crypto from "node:crypto";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { serve } from "../serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const pageDir = path.resolve(process.argv[2] ?? path.join(here, "../../build/web/page"));
const shotsAt = process.argv.indexOf("--shots");
const shots = shotsAt > 0 ? path.resolve(process.argv[shotsAt + 1]) : null;
const timeStageOnly = process.argv.includes("--time-stage");
const chromium = process.env.SUFIA_CHROMIUM ?? "/usr/bin/chromium";
const desktop = process.env.SUFIA_DESKTOP;  // the desktop build's game, for its verifier

// The daily stage's seed of a UTC day (YYYY-MM-DD): 64-bit FNV-1a of "sufia daily <day>".
function dailySeed(day) {
  let h = 0xcbf29ce484222325n;
  for (const b of Buffer.from(`sufia daily ${day}`)) h = ((h ^ BigInt(b)) * 0x100000001b3n) & 0xffffffffffffffffn;
  return h.toString();
}

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const kCanvas = { w: 720, h: 1280 };
// A canvas point (720 x 1280, y up) on the page: the canvas fills the screen's width; in the
// stages it sits at the bottom (the field takes the extra height), elsewhere it is centred.
function toPage(cx, cy, stage, screen = phone) {
  const h = (screen.width * kCanvas.h) / kCanvas.w;
  const by = stage ? 0 : (screen.height - h) / 2;
  return { x: (cx * screen.width) / kCanvas.w, y: screen.height - (by + (cy * h) / kCanvas.h) };
}
const cell = (n) => { const r = Math.floor((n - 1) / 5), c = (n - 1) % 5; return [20 + 88 * (c + 0.5), 546 - 88 * (r + 0.5)]; };

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function waitFor(page, fn, arg, timeoutMs, what) {
  try {
    await page.waitForFunction(fn, { timeout: timeoutMs, polling: 100 }, arg);
    return true;
  } catch {
    check(false, `${what} (timed out)`);
    return false;
  }
}

// An expression read as the page sees it, with no user gesture (puppeteer's own evaluate
// counts as one, which would let the page start its sound).
async function plain(page, expression) {
  const cdp = await page.createCDPSession();
  const r = await cdp.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true, userGesture: false });
  await cdp.detach();
  return r.result.value;
}

const ui = (page) => page.evaluate(() => sufia.ui());
async function target(page, name) {
  const r = await ui(page);
  return r.targets.find((t) => t.name === name && t.interactable) ?? null;
}
async function tapTarget(page, name) {
  const t = await target(page, name);
  if (!t) { check(false, `${name} is on offer`); return false; }
  await page.touchscreen.tap(t.x + t.w / 2, t.y + t.h / 2);
  return true;
}
async function tapCanvas(page, [cx, cy], stage) {
  const p = toPage(cx, cy, stage, page.viewport());
  await page.touchscreen.tap(p.x, p.y);
}

// RGB at page points of a screenshot (decoded by the browser itself).
async function pixelsAt(page, points) {
  const png = await page.screenshot({ encoding: "base64" });
  return page.evaluate(async ({ png, points, dpr }) => {
    const img = await createImageBitmap(await (await fetch("data:image/png;base64," + png)).blob());
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    return points.map(({ x, y }) => Array.from(g.getImageData(Math.round(x * dpr), Math.round(y * dpr), 1, 1).data.slice(0, 3)));
  }, { png, points, dpr: page.viewport().deviceScaleFactor });
}

async function shot(page, name) {
  if (shots) { fs.mkdirSync(shots, { recursive: true }); await page.screenshot({ path: path.join(shots, name) }); }
}

// The scene as it shows now, measured: every place that takes a press at least 44 x 44 CSS px
// (where presses land, as ui() reports it), every text drawn at least 12 CSS px high, with its
// letters inside the box it was given and on the screen. The board's cells and row strips are
// 88 canvas units apart, 44 CSS px from 360 px wide up: on a narrower screen they take the
// README's smaller figure, their spacing's width less a pixel. The smallest of each are printed.
const sizes = { targets: new Map(), texts: new Map() };
const kSlack = 1;  // CSS px: a font's rounding at the drawing density
const outside = (a, b, slack) => a.x < b.x - slack || a.y < b.y - slack || a.x + a.w > b.x + b.w + slack || a.y + a.h > b.y + b.h + slack;
const boardTarget = (name) => /^(Tap\d+|RowStrip\d)$/.test(name);
async function measure(page, where) {
  const r = await ui(page);
  const { width, height } = page.viewport();
  const least = (t) => (boardTarget(t.name) ? Math.min(44, (88 * width) / 720 - 1) : 44) - 0.5;
  const small = r.targets.filter((t) => t.w < least(t) || t.h < least(t));
  const tiny = r.texts.filter((t) => t.px < 12 - 0.05);
  const screen = { x: 0, y: 0, w: width, h: height };
  const over = r.texts.filter((t) => (t.box && outside(t.drawn, t.box, kSlack)) || outside(t.drawn, screen, 0.5));
  const minT = r.targets.reduce((m, t) => Math.min(m, t.w, t.h), Infinity);
  const minX = r.texts.reduce((m, t) => Math.min(m, t.px), Infinity);
  sizes.targets.set(`${where} @${width}`, minT);
  sizes.texts.set(`${where} @${width}`, minX);
  const rect = (b) => `${b.x.toFixed(0)},${b.y.toFixed(0)} ${b.w.toFixed(0)}x${b.h.toFixed(0)}`;
  check(r.targets.length > 0 && small.length === 0,
    `${where} at ${width} wide: ${r.targets.length} targets, the smallest side ${minT.toFixed(1)} px` +
    (small.length ? ` (small: ${small.map((t) => `${t.name} ${t.w.toFixed(1)}x${t.h.toFixed(1)}`).join(", ")})` : ""));
  check(tiny.length === 0 && over.length === 0, `${where} at ${width} wide: ${r.texts.length} texts, the smallest ${minX.toFixed(1)} px, each inside its box` +
    (tiny.length ? ` (small: ${tiny.map((t) => `"${t.text.slice(0, 24)}" ${t.px.toFixed(1)}`).join(", ")})` : "") +
    (over.length ? ` (over: ${over.map((t) => `"${t.text.slice(0, 24)}" drawn ${rect(t.drawn)}${t.box ? ` in ${rect(t.box)}` : ""}`).join(", ")})` : ""));
}
// The same scene on a small phone (320 x 568), then back.
const smallPhone = { width: 320, height: 568 };
async function measureBoth(page, where) {
  const was = page.viewport();
  await measure(page, where);
  await page.setViewport({ ...was, ...smallPhone });
  await sleep(600);
  await measure(page, where);
  await page.setViewport(was);
  await sleep(600);
}

// A double tap on a named button: two taps `gap` ms apart where it is. The first acts; the
// second must not act on what the first opened: `expect` checks the page a while later.
async function doubleTap(page, name, gap, expect, what) {
  const t = await target(page, name);
  if (!t) { check(false, `${name} is on offer for a double tap`); return false; }
  const x = t.x + t.w / 2, y = t.y + t.h / 2;
  await page.touchscreen.tap(x, y);
  await sleep(gap);
  await page.touchscreen.tap(x, y);
  await sleep(1500);
  const got = await page.evaluate(expect);
  check(got === true, `a double tap (${gap} ms) on ${name} ${what}${got === true ? "" : ` (${got})`}`);
  return got === true;
}

async function launch(extra = []) {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--disable-default-apps", "--autoplay-policy=user-gesture-required", ...extra];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  // A wait may last a whole time stage, past the client's default of three minutes.
  return puppeteer.launch({ executablePath: chromium, headless: true, args, defaultViewport: phone, protocolTimeout: 900000 });
}

const errors = [];
function watch(page) {
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
    if (process.env.SUFIA_TEST_VERBOSE) console.log(`     [${m.type()}] ${m.text()}`);
  });
  page.on("pageerror", (e) => errors.push(String(e)));
}

// A whole time stage with the CPU slowed four times, at density 3: the game's clock keeps
// wall time (fixed steps made up each frame), so the stage lasts its 300 seconds.
async function timeStage(url) {
  const browser = await launch();
  try {
    const page = await browser.newPage();
    watch(page);
    await page.goto(url, { waitUntil: "load" });
    if (!(await waitFor(page, () => window.sufia && sufia.ready && sufia.scene === "Top", null, 60000, "the title starts"))) return;
    const cdp = await page.createCDPSession();
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    await sleep(1000);
    await tapTarget(page, "Start");
    if (!(await waitFor(page, () => sufia.scene === "TopMenu", null, 20000, "the menu opens"))) return;
    await sleep(1000);
    await tapTarget(page, "TimeGame");
    if (!(await waitFor(page, () => sufia.scene === "TimeGame" && sufia.timeLeft > 0, null, 20000, "the time stage opens"))) return;
    // From the first second counted to the last: 299 seconds of the stage's clock.
    if (!(await waitFor(page, () => sufia.timeLeft === 299, null, 20000, "the time stage starts counting"))) return;
    const t0 = Date.now(), g0 = await page.evaluate(() => sufia.seconds);
    const fps = [];
    const sampler = setInterval(() => {
      page.evaluate(() => [sufiaPage.fps, sufia.timeLeft, sufia.seconds, sufiaPage.density]).then(([f, left, now, d]) => {
        fps.push(f);
        if (fps.length % 6 === 0)
          console.log(`     ${((Date.now() - t0) / 1000).toFixed(0)} s: ${left} s left, game clock ${((now - g0) / ((Date.now() - t0) / 1000)).toFixed(3)} of wall time, ${f.toFixed(1)} frames a second at density ${d.toFixed(2)}`);
      }, () => {});
    }, 5000);
    const ended = await waitFor(page, () => sufia.timeLeft <= 0 || sufia.scene !== "TimeGame", null, 330000, "the time stage ends");
    clearInterval(sampler);
    if (!ended) return;
    const wall = (Date.now() - t0) / 1000, game = (await page.evaluate(() => sufia.seconds)) - g0;
    const density = await page.evaluate(() => sufiaPage.density);
    fps.sort((a, b) => a - b);
    console.log(`     density ${density} (device 3), CPU slowed 4x: ${fps.length ? fps[Math.floor(fps.length / 2)].toFixed(1) : "?"} frames a second (median of ${fps.length}), game clock ${(game / wall).toFixed(3)} of wall time`);
    check(Math.abs(wall - 299) <= 3, `299 counted seconds of the time stage last ${wall.toFixed(1)} s of wall time`);
  } finally {
    check(errors.length === 0, `no console error${errors.length ? ": " + errors.join(" | ") : ""}`);
    await browser.close();
  }
}

async function dailyPlay(browser, url, watch) {
  const context = await browser.createBrowserContext();  // a save of its own
  const page = await context.newPage();
  watch(page);
  // The stage lasts 300 s of game time. The page's clock is run 8 times as fast, so that the
  // game steps as fast as this machine can (its fixed steps, and so the replay, stay as they
  // are), and drawn at one pixel per CSS pixel, which SwiftShader draws faster.
  await page.setViewport({ ...phone, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(() => {
    const real = performance.now.bind(performance), t0 = real();
    performance.now = () => t0 + (real() - t0) * 8;
  });
  try {
    await page.goto(url + "?seed=11", { waitUntil: "load" });
    if (!(await waitFor(page, () => window.sufia && sufia.ready && sufia.scene === "Top", null, 60000, "the daily page starts"))) return;
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1500)));
    await tapTarget(page, "Start");
    if (!(await waitFor(page, () => sufia.scene === "TopMenu", null, 15000, "the daily page's menu opens"))) return;
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1000)));
    const day = new Date().toISOString().slice(0, 10);
    await tapTarget(page, "Daily");
    if (!(await waitFor(page, () => sufia.scene === "TimeGame" && sufia.timeLeft > 0, null, 15000, "the menu's Daily opens the time stage"))) return;
    const seed = await page.evaluate(() => sufia.playSeed);
    check(seed === dailySeed(day), `the menu's Daily plays the day's seed (${seed} for ${day})`);
    // A swap now and then, so the replay holds inputs; then the stage plays out in real time.
    for (let i = 0; i < 5; ++i) {
      await page.evaluate(() => new Promise((ok) => setTimeout(ok, 4000)));
      await tapCanvas(page, cell(6 + i), true);
      await page.evaluate(() => new Promise((ok) => setTimeout(ok, 400)));
      await tapCanvas(page, cell(11 + i), true);
    }
    // Waits as long as the game's clock moves on (a loaded machine plays it slower), and gives
    // up when it stands still for a minute.
    const t0 = Date.now();
    let clock = -1, movedAt = Date.now(), lastSaid = Date.now();
    for (;;) {
      const [results, now, left] = await page.evaluate(() => [sufia.results, sufia.seconds, sufia.timeLeft]);
      if (results > 0) break;
      if (now !== clock) { clock = now; movedAt = Date.now(); }
      if (Date.now() - movedAt > 60000) { check(false, `the daily play's result is kept with its replay (the game stopped at ${now} s, ${left} s left)`); return; }
      if (Date.now() - lastSaid > 60000) { lastSaid = Date.now(); console.log(`     ${Math.round((Date.now() - t0) / 1000)} s: ${left} s left`); }
      await new Promise((ok) => setTimeout(ok, 500));
    }
    check(true, "the daily play's result is kept with its replay");
    console.log(`     the daily stage ended ${Math.round((Date.now() - t0) / 1000)} s after the last tap`);
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 2500)));  // the result board in place
    await measureBoth(page, "the time stage's result");
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 500)));
    const bytes = await page.evaluate(() => Array.from(FS.readFile("/save/progress.db")));
    if (!desktop || !fs.existsSync(desktop)) { check(false, `the desktop game to verify with (SUFIA_DESKTOP=${desktop})`); return; }
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sufia-daily-"));
    let passed = false;
    try {
      const data = path.join(dir, "data");
      fs.mkdirSync(data, { mode: 0o700 });
      fs.writeFileSync(path.join(data, "progress.db"), Buffer.from(bytes), { mode: 0o600 });
      const v = spawnSync(desktop, ["--verify", "--data-dir", data, "--config", path.join(dir, "none.toml")], { encoding: "utf8", timeout: 1200000 });
      const said = `${v.stdout}${v.stderr}`.trim().replace(/\n/g, " / ");
      passed = v.status === 0 && /^verified .*daily board/m.test(v.stdout) && /1 verified, 0 not/.test(v.stdout);
      check(passed, `the page's daily replay passes sufia --verify (exit ${v.status}: ${said})`);
    } finally {
      // A save that did not pass stays for a look (sufia --verify --data-dir <it>/data).
      if (passed) fs.rmSync(dir, { recursive: true, force: true });
      else console.log(`     the page's save is kept in ${dir}`);
    }
  } finally {
    await context.close();
  }
}

// A copy of the page folder that can be changed and served anew (a new version).
function pageCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sufia-page-"));
  for (const f of fs.readdirSync(pageDir)) fs.copyFileSync(path.join(pageDir, f), path.join(dir, f));
  return dir;
}

function request(url, headers) {
  return new Promise((ok, fail) => {
    http.get(url, { headers }, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on("error", fail);
  });
}

async function main() {
  if (!fs.existsSync(path.join(pageDir, "index.html"))) throw new Error(`no page in ${pageDir}: build the web preset first`);
  const dir = pageCopy();
  let server = await serve(dir);
  const port = server.address().port;
  const url = `http://127.0.0.1:${port}/`;
  const stop = () => new Promise((ok) => { server.closeAllConnections(); server.close(ok); });
  if (timeStageOnly) {
    try { await timeStage(url); } finally { await stop(); fs.rmSync(dir, { recursive: true, force: true }); }
    return;
  }
  const browser = await launch();
  if (process.env.SUFIA_TEST_ONLY_DAILY) {
    try { await dailyPlay(browser, url, watch); } finally { await browser.close(); await stop(); }
    return;
  }
  try {
    // Compressed copies, as a static host sends them.
    const br = await request(url + "index.wasm", { "Accept-Encoding": "gzip, br" });
    const gz = await request(url + "index.wasm", { "Accept-Encoding": "gzip" });
    const raw = fs.statSync(path.join(dir, "index.wasm")).size;
    check(br.headers["content-encoding"] === "br" && gz.headers["content-encoding"] === "gzip" && br.body.length < gz.body.length && gz.body.length < raw,
      `the module goes out compressed (brotli ${br.body.length}, gzip ${gz.body.length}, plain ${raw} bytes)`);

    const page = await browser.newPage();
    watch(page);
    const t0 = Date.now();
    // Drawn at density 2 (a phone's density, capped): the sizes measured below do not hang on
    // how far this machine's frame rate lowered it (a lowered density rounds the least text up
    // to 12.7 px, which the help's last page and a three-line hint do not fit at 320 px).
    await page.goto(url + "?density=2", { waitUntil: "load" });
    if (!(await waitFor(page, () => window.sufia && sufia.ready && sufia.scene === "Top", null, 60000, "the title scene starts"))) return;
    console.log(`     start-up to the title: ${Date.now() - t0} ms`);
    const seed = await page.evaluate(() => sufia.seed);
    check(Number.isInteger(seed) && seed > 0, `a page without ?seed takes a fresh run seed (${seed})`);
    await sleep(1500);
    // No sound before the player touches the page, whatever the browser allows.
    const before = await plain(page, "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'");
    check(before === "suspended", `no sound before the first touch (${before})`);
    await shot(page, "title.png");

    // The title fills the screen: Start green where it is offered, Credits blue, gold coins
    // along the bottom, the sky up to the top edge of a screen taller than the canvas.
    const start = await target(page, "Start"), credits = await target(page, "Credits");
    const places = [{ x: start.x + 20, y: start.y + start.h / 2 }, { x: credits.x + 20, y: credits.y + credits.h / 2 },
      toPage(360, 90, false), { x: 30, y: 4 }, { x: 30, y: phone.height - 4 }];
    const [green, blue, coinA, coinB, coinC, top, bottom] = await pixelsAt(page, [...places.slice(0, 2), toPage(250, 90, false), toPage(470, 90, false), ...places.slice(2)]);
    const gold = (p) => p[0] > 140 && p[1] > 90 && p[2] < p[0] - 80;
    const coins = [coinA, coinB, coinC].find(gold) ?? coinA;
    check(green[1] > green[0] + 40 && green[1] > green[2] + 30, `the Start button is drawn green (${green})`);
    check(blue[2] > blue[0] + 80 && blue[2] > blue[1] + 30, `the Credits button is drawn blue (${blue})`);
    check(gold(coins), `gold coins lie along the bottom (${coins})`);
    check(top[2] > top[1] + 20 && top[0] + top[1] + top[2] > 40, `the sky reaches the top edge, no bar (${top})`);
    check(bottom[0] + bottom[1] + bottom[2] > 30, `the bottom edge is drawn, no bar (${bottom})`);
    await measureBoth(page, "the title");

    const audio = () => plain(page, "Module.SDL2.audioContext.state");
    if (!(await doubleTap(page, "Start", 150, () => sufia.scene === "TopMenu" || sufia.scene, "opens the menu once (not the Daily button under it)"))) return;
    check((await audio()) === "running", `sound plays after the first touch (${await audio()})`);
    await shot(page, "menu.png");
    await measureBoth(page, "the menu");
    // The help window: its Close button lies under nothing the first tap hit.
    await doubleTap(page, "Help", 300, () => !!sufia.ui().targets.find((t) => t.name === "Close") || JSON.stringify(sufia.ui().targets.map((t) => t.name)), "opens the help window, which stays open");
    for (let k = 1; k <= 8; k++) {
      await measureBoth(page, `help page ${k}`);
      if (!(await target(page, "Next"))) break;
      await tapTarget(page, "Next");
      await sleep(700);
    }
    await doubleTap(page, "Close", 150, () => !sufia.ui().targets.find((t) => t.name === "Close") && sufia.scene === "TopMenu" || sufia.scene, "closes the help window and nothing under it acts");
    await doubleTap(page, "Title", 150, () => sufia.scene === "Top" || sufia.scene, "goes back to the title once");
    await doubleTap(page, "Credits", 150, () => sufia.scene === "Credit" || sufia.scene, "opens the credits once");
    await measure(page, "the credits");
    await page.keyboard.press("Escape");
    await waitFor(page, () => sufia.scene === "Top" || sufia.scene === "TopMenu", null, 10000, "the back key leaves the credits");
    await sleep(800);
    if ((await page.evaluate(() => sufia.scene)) === "Top") {
      await tapTarget(page, "Start");
      await waitFor(page, () => sufia.scene === "TopMenu", null, 15000, "the menu opens");
      await sleep(800);
    }
    if (!(await doubleTap(page, "MedalGame", 150, () => sufia.scene === "MedalGame" || sufia.scene, "opens the medal stage once"))) return;
    await sleep(1500);
    await shot(page, "medal.png");
    await measureBoth(page, "the medal stage");
    // The stage fills the tall screen: the field's cabinet to the top edge.
    const [fieldTop] = await pixelsAt(page, [{ x: phone.width / 2, y: 3 }]);
    check(fieldTop[0] + fieldTop[1] + fieldTop[2] > 30, `the field reaches the top edge (${fieldTop})`);

    // Every change of the bank, frame by frame: a swap shows as one step of -3.
    await page.evaluate(() => {
      window.bankSteps = [];
      let last = sufia.bank;
      const look = () => { const b = sufia.bank; if (b !== last) { window.bankSteps.push(b - last); last = b; } requestAnimationFrame(look); };
      requestAnimationFrame(look);
    });
    const bankBefore = await page.evaluate(() => sufia.bank);
    const stepsBefore = await page.evaluate(() => window.bankSteps.filter((d) => d < 0).length);
    check(stepsBefore === 0, `the double tap that opened the stage took nothing (${stepsBefore})`);
    await tapCanvas(page, cell(7), true);
    await sleep(500);
    const afterFirst = await page.evaluate(() => window.bankSteps.filter((d) => d < 0));
    check(afterFirst.length === 0, `the first tap is free (${afterFirst})`);
    await tapCanvas(page, cell(19), true);
    await sleep(1000);
    const drops = await page.evaluate(() => window.bankSteps.filter((d) => d < 0));
    check(drops.length === 1 && drops[0] === -3, `a tap-tap swap takes exactly 3 from the bank of ${bankBefore} (drops: ${drops})`);

    // Two fingers at once: only the first is the pointer.
    const cdp = await page.createCDPSession();
    const a = toPage(...cell(2), true), b = toPage(...cell(24), true);
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: a.x, y: a.y, id: 1 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ x: a.x, y: a.y, id: 1 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 3 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await sleep(1000);
    const drops2 = await page.evaluate(() => window.bankSteps.filter((d) => d < 0));
    check(drops2.length === 1, `a second finger is ignored (drops: ${drops2})`);

    // The exit window: opened once by a double tap on Menu, closed once by one on No.
    await doubleTap(page, "ExitButton", 150, () => !!sufia.ui().targets.find((t) => t.name === "ExitNo") || JSON.stringify(sufia.ui().targets.map((t) => t.name)), "opens the exit window, which stays open");
    await measureBoth(page, "the exit window");
    const windowNames = (await ui(page)).targets.map((t) => t.name);
    if (windowNames.includes("ExitNo")) {
      await doubleTap(page, "ExitNo", 150, () => !sufia.ui().targets.find((t) => t.name === "ExitNo") && sufia.scene === "MedalGame" && window.bankSteps.filter((d) => d < 0).length === 1 || sufia.scene, "closes the exit window and nothing under it acts");
    } else {
      check(false, `the exit window offers ExitNo (${windowNames})`);
    }

    // Landscape on a phone: the page asks to be turned.
    await page.setViewport({ ...phone, width: 844, height: 390 });
    await sleep(500);
    const turn = await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display !== "none" && document.getElementById("turn").textContent);
    check(!!turn && /turn your phone/i.test(turn), `landscape says "${turn}"`);
    await page.setViewport(phone);
    await sleep(800);
    check(await page.evaluate(() => getComputedStyle(document.getElementById("turn")).display === "none"), "portrait again: the game shows");

    // Hidden behind another tab the game stands still.
    const other = await browser.newPage();
    await other.bringToFront();
    await sleep(300);
    const hidden = await page.evaluate(() => document.hidden);
    const clock = await page.evaluate(() => sufia.seconds);
    await sleep(1500);
    const clockLater = await page.evaluate(() => sufia.seconds);
    check(hidden && clockLater === clock, `the hidden page stands still (hidden ${hidden}, clock ${clock} -> ${clockLater})`);
    await page.evaluate(() => Module.SDL2.audioContext.suspend());  // as a phone's browser does in the background
    await page.bringToFront();
    await sleep(500);
    check((await audio()) === "running" && (await page.evaluate(() => sufia.seconds)) > clockLater,
      `shown again, the page plays on with sound (${await audio()})`);
    await other.close();

    // A reload at a random moment of play, the page in sight: the bank of a second before
    // and the field of a few seconds before come back.
    await sleep(2000 + crypto.randomInt(6000));
    let field = await page.evaluate(() => sufia.field);
    // Not within the moment a write is under way (it takes a few frames to reach storage).
    for (let i = 0; i < 40 && !(field.keptAgo >= 0.5 && field.keptAgo <= 2.5); i++) { await sleep(100); field = await page.evaluate(() => sufia.field); }
    const bankAtReload = await page.evaluate(() => sufia.bank);
    await sleep(1000);  // the bank's writes come at most twice a second
    check(field.kept > 0 && field.keptAgo <= 3.5, `in play the field is kept every few seconds (${field.kept} coins kept ${field.keptAgo.toFixed(2)} s ago, ${field.coins} on the field)`);
    await page.reload({ waitUntil: "load" });
    if (!(await waitFor(page, () => window.sufia && sufia.ready && sufia.scene === "Top", null, 60000, "the title starts again after a reload"))) return;
    check(await page.evaluate(() => sufia.persistent), "saved progress is kept in the browser");
    const reloaded = await page.evaluate(() => sufia.bank), keptAfter = (await page.evaluate(() => sufia.field)).kept;
    check(reloaded >= bankAtReload && reloaded <= bankAtReload + 30, `a reload keeps the bank (${bankAtReload} a second before, ${reloaded} after)`);
    check(keptAfter === field.kept, `a reload keeps the field (${field.kept} coins kept before, ${keptAfter} after)`);

    // The medal stage entered on that kept field, sufia.field read all through its first
    // seconds (while the field is on trial): a read never sets the field aside.
    await sleep(1000);
    await tapTarget(page, "Start");
    if (!(await waitFor(page, () => sufia.scene === "TopMenu", null, 15000, "the menu opens again"))) return;
    await sleep(1000);
    const warnings = [];
    const onWarning = (m) => { if (/set aside|stopped the game/.test(m.text())) warnings.push(m.text()); };
    page.on("console", onWarning);
    await tapTarget(page, "MedalGame");
    if (!(await waitFor(page, () => sufia.scene === "MedalGame", null, 15000, "the medal stage opens again"))) return;
    const reads = [];
    for (const until = Date.now() + 2500; Date.now() < until;) { reads.push((await page.evaluate(() => sufia.field)).kept); await sleep(50); }
    await sleep(1500);
    page.off("console", onWarning);
    check(warnings.length === 0 && reads.length > 10 && reads.every((k) => k >= 0),
      `${reads.length} reads of sufia.field in a medal stage's first seconds leave its kept field alone (kept ${[...new Set(reads)].join(", ")}${warnings.length ? `; ${warnings.join(" / ")}` : ""})`);
    await doubleTap(page, "ExitButton", 150, () => !!sufia.ui().targets.find((t) => t.name === "ExitYes") || sufia.scene, "opens the exit window again");
    await tapTarget(page, "ExitYes");
    if (!(await waitFor(page, () => sufia.scene === "TopMenu", null, 15000, "the exit window's Yes leads to the menu"))) return;
    await sleep(1000);
    await tapTarget(page, "TimeGame");
    if (!(await waitFor(page, () => sufia.scene === "TimeGame" && sufia.timeLeft > 0, null, 15000, "a tap on the time stage opens it"))) return;
    const first = await page.evaluate(() => sufia.timeLeft);
    if (await waitFor(page, (t) => sufia.timeLeft > 0 && sufia.timeLeft <= t - 2, first, 15000, "the time stage counts down"))
      check(true, `the time stage counts down (${first} -> ${await page.evaluate(() => sufia.timeLeft)})`);
    await measureBoth(page, "the time stage");
    await shot(page, "time.png");

    // Installable: a manifest with a name, portrait, standalone, and its icons.
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector("link[rel=manifest]");
      const m = await (await fetch(link.href)).json();
      const icons = await Promise.all(m.icons.map(async (i) => {
        const r = await fetch(new URL(i.src, link.href));
        const img = await createImageBitmap(await r.blob());
        return `${i.sizes}=${img.width}x${img.height}`;
      }));
      return { name: m.name, display: m.display, orientation: m.orientation, icons };
    });
    check(manifest.name === "sufia" && manifest.display === "standalone" && manifest.orientation === "portrait" &&
      manifest.icons.length >= 2 && manifest.icons.every((i) => i.split("=")[0] === i.split("=")[1]),
      `the manifest: ${JSON.stringify(manifest)}`);

    // A first visit downloads the page once: the service worker takes the files the page has
    // just loaded from the browser's cache (the server says they have not changed).
    {
      const fresh = await browser.createBrowserContext();
      const fp = await fresh.newPage();
      const files = Object.keys(JSON.parse(fs.readFileSync(path.join(dir, "sw.js"), "utf8").match(/const kFiles = (\{.*\});/)[1]));
      const sent = (f) => fs.statSync(path.join(dir, fs.existsSync(path.join(dir, f + ".br")) ? f + ".br" : f)).size;
      const pageBytes = [...files, "sw.js"].reduce((n, f) => n + sent(f), 0);
      server.bytesSent = 0;
      await fp.goto(url, { waitUntil: "load" });
      const kept = await waitFor(fp, () => window.sufia && sufia.ready && navigator.serviceWorker.controller !== null && sufiaPage.offline, null, 60000, "a first visit's page is kept for offline starts");
      await sleep(1000);
      const bytes = server.bytesSent;
      if (kept) check(bytes <= pageBytes * 1.2, `a first visit downloads ${bytes} bytes for a page of ${pageBytes} (${(bytes / pageBytes).toFixed(2)} times its size)`);
      await fresh.close();
    }

    // Offline: once visited the page starts with no network at all.
    await waitFor(page, () => navigator.serviceWorker.controller !== null, null, 20000, "the service worker takes the page");
    await stop();
    await page.reload({ waitUntil: "load" });
    const offline = await waitFor(page, () => window.sufia && sufia.ready && sufia.scene === "Top", null, 60000, "the page starts offline");
    if (offline) check(true, "with the server gone the page starts (from its kept copy)");
    // A new version served: taken at the next start.
    const marker = crypto.randomUUID();
    const index = path.join(dir, "index.html");
    fs.writeFileSync(index, fs.readFileSync(index, "utf8").replace("<title>", `<meta name="version" content="${marker}"><title>`));
    execFileSync(process.execPath, [path.join(here, "..", "finish_page.mjs"), dir, path.join(here, "..")], { stdio: "ignore" });
    server = await serve(dir, { port });
    await page.reload({ waitUntil: "load" });  // the browser finds the new worker; it takes over
    await waitFor(page, () => window.sufia && sufia.ready, null, 60000, "the page starts with a new version served");
    await sleep(3000);
    await page.reload({ waitUntil: "load" });
    await waitFor(page, () => window.sufia && sufia.ready, null, 60000, "the new version starts");
    const served = await page.evaluate(() => document.querySelector("meta[name=version]")?.content ?? null);
    check(served === marker, `a new version served is taken at the next start (${served})`);

    // A private window: a small quota that ends with the window; the page says so.
    const priv = await browser.createBrowserContext();
    const pp = await priv.newPage();
    watch(pp);
    // This headless Chromium gives every context the same large quota (and ignores
    // Storage.overrideQuotaForOrigin), so the page is handed what a private window reports.
    await pp.evaluateOnNewDocument(() => {
      const real = navigator.storage.estimate.bind(navigator.storage);
      navigator.storage.estimate = () => real().then((e) => ({ usage: e.usage, quota: 100 * 1024 * 1024 }));
    });
    await pp.goto(url + "?seed=3", { waitUntil: "load" });
    if (await waitFor(pp, () => window.sufia && sufia.ready && sufiaPage.storage !== "unknown", null, 60000, "a private window starts")) {
      const told = await pp.evaluate(() => ({ storage: sufiaPage.storage, notice: document.getElementById("notice").style.display !== "none" && document.getElementById("notice").textContent }));
      check(told.storage === "private" && /private/i.test(told.notice), `a private window is told in one line (${told.storage}: "${told.notice}")`);
      // The line covers nothing that takes a press.
      const [box, targets] = await pp.evaluate(() => [JSON.parse(JSON.stringify(document.getElementById("notice").getBoundingClientRect())), sufia.ui().targets]);
      const covered = targets.filter((t) => t.x < box.right && box.left < t.x + t.w && t.y < box.bottom && box.top < t.y + t.h);
      check(box.height > 0 && covered.length === 0, `the notice covers no target (${covered.map((t) => t.name).join(", ") || "none"})`);
    }
    await priv.close();

    // A browser that keeps nothing (no IndexedDB): a store in memory, one line, a notice.
    const bare = await browser.newPage();
    watch(bare);
    const lines = [];
    bare.on("console", (m) => { if (m.text().startsWith("sufia:")) lines.push(m.text()); });
    await bare.evaluateOnNewDocument(() => Object.defineProperty(window, "indexedDB", { value: undefined }));
    await bare.goto(url + "?seed=7", { waitUntil: "load" });
    if (await waitFor(bare, () => window.sufia && sufia.ready && sufia.scene === "Top", null, 60000, "without IndexedDB the title starts")) {
      const notice = await bare.evaluate(() => getComputedStyle(document.getElementById("notice")).display !== "none" && document.getElementById("notice").textContent);
      check(!(await bare.evaluate(() => sufia.persistent)) && lines.length === 1 && !!notice,
        `without IndexedDB: one console line, a notice, play in memory (${lines.join(" / ")}; "${notice}")`);
      check((await bare.evaluate(() => sufia.seed)) === 7, "?seed=7 plays run seed 7");
    }
    await bare.close();

    await dailyPlay(browser, url, watch);
    console.log(`     smallest target side by scene: ${[...sizes.targets].map(([k, v]) => `${k} ${v.toFixed(1)}`).join("; ")}`);
    console.log(`     smallest text by scene: ${[...sizes.texts].map(([k, v]) => `${k} ${v.toFixed(1)}`).join("; ")}`);
  } finally {
    check(errors.length === 0, `no console error${errors.length ? ": " + errors.join(" | ") : ""}`);
    await browser.close();
    await stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().then(() => {
  if (failures.length) { console.log(`${failures.length} check(s) failed`); process.exit(1); }
  console.log("all browser checks passed");
}, (e) => { console.error(e); process.exit(1); });
