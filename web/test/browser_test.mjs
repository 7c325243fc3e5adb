// The browser build in a real browser: serves the page folder on a loopback port and drives
// Debian's Chromium (headless, WebGL2 on SwiftShader) through the DevTools protocol as a
// phone would be used: touch taps on a portrait screen.
//
//   node browser_test.mjs PAGE_DIR [--shots DIR]
//
// Checks: the page loads with no console error; the title is drawn; taps go Start -> menu ->
// medal stage; a tap-tap swap takes exactly 3 coins; the page stands still while hidden; a
// reload keeps the bank; the time stage counts down; the menu's Daily plays the day's stage
// and stores a replay that the desktop game's verifier (SUFIA_DESKTOP, `sufia --verify`)
// passes. Exit code 0 when all pass.

import { spawnSync } from "node:child_process";
import http from "node:http";
import os from "node:os";
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";

const pageDir = path.resolve(process.argv[2] ?? "../../build/web/page");
const shotsAt = process.argv.indexOf("--shots");
const shots = shotsAt > 0 ? path.resolve(process.argv[shotsAt + 1]) : null;
const chromium = process.env.SUFIA_CHROMIUM ?? "/usr/bin/chromium";
const desktop = process.env.SUFIA_DESKTOP;  // the desktop build's game, for its verifier

// The daily stage's seed of a UTC day (YYYY-MM-DD): 64-bit FNV-1a of "sufia daily <day>".
function dailySeed(day) {
  let h = 0xcbf29ce484222325n;
  for (const b of Buffer.from(`sufia daily ${day}`)) h = ((h ^ BigInt(b)) * 0x100000001b3n) & 0xffffffffffffffffn;
  return h.toString();
}

// The game's portrait canvas (720 x 1280, y up) inside a phone's screen in CSS pixels.
const screen = { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true };
const kCanvas = { w: 720, h: 1280 };
function toPage(cx, cy) {
  const aspect = kCanvas.w / kCanvas.h;
  let w = screen.width, h = Math.round(screen.width / aspect);
  if (h > screen.height) { h = screen.height; w = Math.round(screen.height * aspect); }
  const bx = Math.floor((screen.width - w) / 2), by = Math.floor((screen.height - h) / 2);
  return { x: bx + (cx * w) / kCanvas.w, y: screen.height - 1 - (by + (cy * h) / kCanvas.h) };
}
// Places on the canvas, from the scenes' layout.
const kStart = [360, 620];                         // the title's Start button
const kMedal = [360, 930], kTime = [360, 740];     // the menu's two stages
const kDaily = [360, 612];                         // the menu's Daily button
const cell = (n) => { const r = Math.floor((n - 1) / 5), c = (n - 1) % 5; return [20 + 88 * (c + 0.5), 546 - 88 * (r + 0.5)]; };

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
function serve(dir) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(dir, name === "/" ? "index.html" : name);
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404); res.end(); return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream", "Cache-Control": "no-store" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((ok) => server.listen(0, "127.0.0.1", () => ok(server)));
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) failures.push(what);
}

async function waitFor(page, fn, arg, timeoutMs, what) {
  try {
    await page.waitForFunction(fn, { timeout: timeoutMs, polling: 100 }, arg);
    return true;
  } catch {
    check(false, `${what} (timed out)`);
    return false;
  }
}

async function tap(page, [cx, cy]) {
  const p = toPage(cx, cy);
  await page.touchscreen.tap(p.x, p.y);
}

// RGB at canvas places of a screenshot of the page (decoded by the browser itself).
async function pixelsAt(page, places) {
  const png = await page.screenshot({ encoding: "base64" });
  const points = places.map(([cx, cy]) => toPage(cx, cy));
  return page.evaluate(async ({ png, points, dpr }) => {
    const img = await createImageBitmap(await (await fetch("data:image/png;base64," + png)).blob());
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext("2d");
    g.drawImage(img, 0, 0);
    return points.map(({ x, y }) => Array.from(g.getImageData(Math.round(x * dpr), Math.round(y * dpr), 1, 1).data.slice(0, 3)));
  }, { png, points, dpr: screen.deviceScaleFactor });
}

async function shot(page, name) {
  if (shots) { fs.mkdirSync(shots, { recursive: true }); await page.screenshot({ path: path.join(shots, name) }); }
}

// The menu's Daily on a fresh save: the day's seed, played out to its result, which the page
// keeps with its replay; the page's save, handed to the desktop game, passes `sufia --verify`.
async function dailyPlay(browser, url, watch) {
  const context = await browser.createBrowserContext();  // a save of its own
  const page = await context.newPage();
  watch(page);
  // The stage lasts 300 s of game time. The page's clock is run 8 times as fast, so that the
  // game steps as fast as this machine can (its fixed steps, and so the replay, stay as they
  // are), and drawn at one pixel per CSS pixel, which SwiftShader draws faster.
  await page.setViewport({ ...screen, deviceScaleFactor: 1 });
  await page.evaluateOnNewDocument(() => {
    const real = performance.now.bind(performance), t0 = real();
    performance.now = () => t0 + (real() - t0) * 8;
  });
  try {
    await page.goto(url + "?seed=11", { waitUntil: "load" });
    if (!(await waitFor(page, () => window.sufia && sufia.ready && sufia.scene === "Top", null, 60000, "the daily page starts"))) return;
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1500)));
    await tap(page, kStart);
    if (!(await waitFor(page, () => sufia.scene === "TopMenu", null, 15000, "the daily page's menu opens"))) return;
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1000)));
    const day = new Date().toISOString().slice(0, 10);
    await tap(page, kDaily);
    if (!(await waitFor(page, () => sufia.scene === "TimeGame" && sufia.timeLeft > 0, null, 15000, "the menu's Daily opens the time stage"))) return;
    const seed = await page.evaluate(() => sufia.playSeed);
    check(seed === dailySeed(day), `the menu's Daily plays the day's seed (${seed} for ${day})`);
    // A swap now and then, so the replay holds inputs; then the stage plays out in real time.
    for (let i = 0; i < 5; ++i) {
      await page.evaluate(() => new Promise((ok) => setTimeout(ok, 4000)));
      await tap(page, cell(6 + i));
      await page.evaluate(() => new Promise((ok) => setTimeout(ok, 400)));
      await tap(page, cell(11 + i));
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

async function main() {
  if (!fs.existsSync(path.join(pageDir, "index.html"))) throw new Error(`no page in ${pageDir}: build the web preset first`);
  const server = await serve(pageDir);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--disable-default-apps", "--autoplay-policy=user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, defaultViewport: screen });
  const errors = [];
  const watch = (page) => {
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); if (process.env.SUFIA_TEST_VERBOSE) console.log(`     [${m.type()}] ${m.text()}`); });
    page.on("pageerror", (e) => errors.push(String(e)));
  };
  try {
    const page = await browser.newPage();
    watch(page);
    const t0 = Date.now();
    await page.goto(url, { waitUntil: "load" });
    if (!(await waitFor(page, () => window.sufia && sufia.ready && sufia.scene === "Top", null, 60000, "the title scene starts"))) return;
    const startup = Date.now() - t0;
    console.log(`     start-up to the title: ${startup} ms`);
    const seed = await page.evaluate(() => sufia.seed);
    check(Number.isInteger(seed) && seed > 0, `a page without ?seed takes a fresh run seed (${seed})`);
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1500)));
    await shot(page, "title.png");
    // The title: a green Start button where its layout puts it, on a background that is not green.
    // The title: a green Start button, a blue Credits button and gold coins along the bottom,
    // where the title's layout puts them, on a dark purple sky.
    const [start, credits, coins, sky] = await pixelsAt(page, [[kStart[0] - 120, kStart[1] + 30], [220, 470], [360, 90], [60, 1000]]);
    check(start[1] > start[0] + 40 && start[1] > start[2] + 30, `the Start button is drawn green (${start})`);
    check(credits[2] > credits[0] + 80 && credits[2] > credits[1] + 30, `the Credits button is drawn blue (${credits})`);
    check(coins[0] > 140 && coins[1] > 90 && coins[2] < coins[0] - 80, `gold coins lie along the bottom (${coins})`);
    check(sky[2] > sky[1] + 30 && sky[0] < 120 && sky[1] < 80, `the sky is dark purple (${sky})`);

    const audio = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : "none"));
    const silent = await audio();
    await tap(page, kStart);
    if (!(await waitFor(page, () => sufia.scene === "TopMenu", null, 15000, "a tap on Start opens the menu"))) return;
    check(true, "a tap on Start opens the menu");
    check((await audio()) === "running", `sound plays after the first touch (${silent} -> ${await audio()})`);
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1000)));
    await shot(page, "menu.png");
    await tap(page, kMedal);
    if (!(await waitFor(page, () => sufia.scene === "MedalGame", null, 15000, "a tap on the medal stage opens it"))) return;
    check(true, "a tap on the medal stage opens it");
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 3000)));
    await shot(page, "medal.png");

    // Every change of the bank, frame by frame: a swap shows as one step of -3 (coins only
    // ever add to the bank).
    await page.evaluate(() => {
      window.bankSteps = [];
      let last = sufia.bank;
      const look = () => { const b = sufia.bank; if (b !== last) { window.bankSteps.push(b - last); last = b; } requestAnimationFrame(look); };
      requestAnimationFrame(look);
    });
    const before = await page.evaluate(() => sufia.bank);
    await tap(page, cell(7));
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 500)));
    const afterFirst = await page.evaluate(() => window.bankSteps.filter((d) => d < 0));
    check(afterFirst.length === 0, `the first tap is free (${afterFirst})`);
    await tap(page, cell(19));
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1000)));
    const drops = await page.evaluate(() => window.bankSteps.filter((d) => d < 0));
    check(drops.length === 1 && drops[0] === -3, `a tap-tap swap takes exactly 3 from the bank of ${before} (drops: ${drops})`);
    await shot(page, "swap.png");

    // Two fingers at once: only the first is the pointer. The second, on another cell, must
    // not complete a swap with the first (no second drop of 3).
    const cdp = await page.createCDPSession();
    const a = toPage(...cell(2)), b = toPage(...cell(24));
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: a.x, y: a.y, id: 1 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [{ x: a.x, y: a.y, id: 1 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 3 }] });
    await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1000)));
    const drops2 = await page.evaluate(() => window.bankSteps.filter((d) => d < 0));
    check(drops2.length === 1, `a second finger is ignored (drops: ${drops2})`);

    // Hidden behind another tab the game stands still; the bank it shows is then saved.
    const other = await browser.newPage();
    await other.bringToFront();
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 300)));
    const hidden = await page.evaluate(() => document.hidden);
    const clock = await page.evaluate(() => sufia.seconds);
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1500)));
    const clockLater = await page.evaluate(() => sufia.seconds);
    check(hidden && clockLater === clock, `the hidden page stands still (hidden ${hidden}, clock ${clock} -> ${clockLater})`);
    const bank = await page.evaluate(() => sufia.bank);
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 500)));  // the write reaches IndexedDB
    const suspended = await page.evaluate(() => Module.SDL2.audioContext.suspend());
    void suspended;  // as a phone's browser does to a page in the background

    await page.bringToFront();
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 500)));
    check((await audio()) === "running" && (await page.evaluate(() => sufia.seconds)) > clockLater,
      `shown again, the page plays on with sound (${await audio()})`);
    // The field pays on while shown: hidden once more, the page stands still and saves what
    // it shows; that bank must come back after the reload.
    await other.bringToFront();
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 800)));  // the write reaches IndexedDB
    const bankAtReload = await page.evaluate(() => sufia.bank);
    await page.reload({ waitUntil: "load" });
    await other.close();
    if (!(await waitFor(page, () => window.sufia && sufia.ready && sufia.scene === "Top", null, 60000, "the title starts again after a reload"))) return;
    check(await page.evaluate(() => sufia.persistent), "saved progress is kept in the browser");
    const reloaded = await page.evaluate(() => sufia.bank);
    check(reloaded === bankAtReload && bankAtReload >= bank, `a reload keeps the bank (${bankAtReload} before, ${reloaded} after)`);

    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1500)));
    await tap(page, kStart);
    if (!(await waitFor(page, () => sufia.scene === "TopMenu", null, 15000, "the menu opens again"))) return;
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1000)));
    await tap(page, kTime);
    if (!(await waitFor(page, () => sufia.scene === "TimeGame" && sufia.timeLeft > 0, null, 15000, "a tap on the time stage opens it"))) return;
    check(true, "a tap on the time stage opens it");
    const first = await page.evaluate(() => sufia.timeLeft);
    const counted = await waitFor(page, (t) => sufia.timeLeft > 0 && sufia.timeLeft <= t - 2, first, 15000, "the time stage counts down");
    if (counted) check(true, `the time stage counts down (${first} -> ${await page.evaluate(() => sufia.timeLeft)})`);
    await shot(page, "time.png");

    // A browser that keeps nothing (no IndexedDB): the game starts on a store in memory, says
    // so once on the console and in a notice, and the page works.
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
  } finally {
    check(errors.length === 0, `no console error${errors.length ? ": " + errors.join(" | ") : ""}`);
    await browser.close();
    server.close();
  }
}

main().then(() => {
  if (failures.length) { console.log(`${failures.length} check(s) failed`); process.exit(1); }
  console.log("all browser checks passed");
}, (e) => { console.error(e); process.exit(1); });
