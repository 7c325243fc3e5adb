// The page online, against a real sufia-server (its embedded database, one worker) that this
// test starts on a loopback port, with the page's origin allowed. In Debian's Chromium:
//   - a time stage played from the menu (its buttons and the board tapped where the page's
//     ui() says they are) takes the server's seed, and its result is posted,
//     re-run by the server and ranked;
//   - with the server stopped, the menu's Daily is played: its result waits in the outbox and
//     the page says it is offline; the page is closed and opened again, the server comes back
//     on its address, and the result is sent and ranked.
// The page's clock runs 8 times as fast (the fixed steps, and so the replays, stay as they are).
//
//   node online_test.mjs PAGE_DIR   (SUFIA_SERVER: the server binary)

import { spawn } from "node:child_process";
import os from "node:os";
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { check, failures, servePage, sleep } from "./online_checks.mjs";

const pageDir = path.resolve(process.argv[2] ?? "../../build/web/page");
const chromium = process.env.SUFIA_CHROMIUM ?? "/usr/bin/chromium";
const serverBin = process.env.SUFIA_SERVER;

const screen = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

// sufia-server on the given port (0: any), resolved with its port once it logs "listening".
// The page's clock runs fast, so a daily is posted sooner than a person could play it: the
// server's check of that pace is off here.
function startServer(dataDir, port, origin) {
  const child = spawn(serverBin, ["--listen", `127.0.0.1:${port}`, "--data-dir", dataDir, "--workers", "1", "--cors-origin", origin,
    "--daily-pace", "0"],
    { stdio: ["ignore", "ignore", "pipe"] });
  const log = fs.createWriteStream(path.join(dataDir, "..", "server.log"), { flags: "a" });
  child.stderr.on("data", (d) => log.write(d));
  return new Promise((ok, fail) => {
    let text = "";
    child.stderr.on("data", (d) => {
      text += d;
      const m = text.match(/"event":"listening".*?"port":([0-9]+)/);
      if (m && !child.listening) { child.listening = true; ok({ child, port: Number(m[1]) }); }
    });
    child.on("exit", () => fail(new Error(`sufia-server ended: ${text}`)));
  });
}
function stopServer(s) {
  return new Promise((ok) => {
    s.child.removeAllListeners("exit");
    if (s.child.exitCode !== null || s.child.signalCode !== null) { ok(); return; }
    s.child.on("exit", ok);
    s.child.kill("SIGTERM");
  });
}

// The outbox's rows of a board ("time", "daily-"): [{board, status, rank}].
async function rows(page, board) {
  const text = await page.evaluate(() => sufia.online);
  return text.split("\n").slice(1).filter((l) => l.startsWith(board))
    .map((l) => { const [b, status, rank] = l.split(" "); return { board: b, status, rank: Number(rank) }; });
}
async function waitRow(page, board, status, ms) {
  const until = Date.now() + ms;
  while (Date.now() < until) {
    const r = await rows(page, board);
    if (r.length && r[r.length - 1].status === status) return r[r.length - 1];
    await sleep(500);
  }
  return (await rows(page, board)).at(-1) ?? null;
}

async function open(context, url) {
  const page = await context.newPage();
  await page.setViewport(screen);
  await page.evaluateOnNewDocument(() => {
    const real = performance.now.bind(performance), t0 = real();
    performance.now = () => t0 + (real() - t0) * 8;
  });
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.sufia && sufia.ready && sufia.scene === "Top", { timeout: 60000, polling: 100 });
  return page;
}

// A tap on the middle of a named target, where the page's ui() says it is.
async function tapTarget(page, name) {
  const t = (await page.evaluate(() => sufia.ui())).targets.find((x) => x.name === name && x.interactable);
  if (!t) throw new Error(`${name} is not on offer in ${await page.evaluate(() => sufia.scene)}`);
  await page.touchscreen.tap(t.x + t.w / 2, t.y + t.h / 2);
}

// From the title through the menu into a time stage (Daily or not), a few swaps, to its result.
async function playStage(page, daily) {
  await sleep(1500);
  await tapTarget(page, "Start");
  await page.waitForFunction(() => sufia.scene === "TopMenu", { timeout: 15000, polling: 100 });
  await sleep(3000);  // the server's seed of the next ranked play arrives meanwhile
  const before = await page.evaluate(() => sufia.results);
  await tapTarget(page, daily ? "Daily" : "TimeGame");
  await page.waitForFunction(() => sufia.scene === "TimeGame" && sufia.timeLeft > 0, { timeout: 15000, polling: 100 });
  // Every change of the bank, frame by frame: only a swap takes from it (3 coins; with the
  // clock run fast a frame may also hold coins banked, so a swap shows as a step down).
  await page.evaluate(() => {
    window.bankSteps = [];
    let last = sufia.stageBank;
    const look = () => { const b = sufia.stageBank; if (b !== last) { window.bankSteps.push(b - last); last = b; } requestAnimationFrame(look); };
    requestAnimationFrame(look);
  });
  for (let i = 0; i < 3; ++i) {
    await sleep(3000);
    await tapTarget(page, `Tap${6 + i}`);
    await sleep(400);
    await tapTarget(page, `Tap${11 + i}`);
  }
  await sleep(1500);
  const swaps = await page.evaluate(() => window.bankSteps.filter((d) => d < 0).length);
  check(swaps >= 2, `the taps on the board swap spheres (${swaps} steps down of the bank for 3 swaps)`);
  let clock = -1, movedAt = Date.now();
  while ((await page.evaluate(() => sufia.results)) <= before) {
    const now = await page.evaluate(() => sufia.seconds);
    if (now !== clock) { clock = now; movedAt = Date.now(); }
    if (Date.now() - movedAt > 60000) throw new Error(`the stage stopped at ${now} s`);
    await sleep(500);
  }
}

async function main() {
  if (!serverBin || !fs.existsSync(serverBin)) throw new Error(`no sufia-server at SUFIA_SERVER=${serverBin}`);
  const pageServer = await servePage(pageDir);
  const origin = `http://127.0.0.1:${pageServer.address().port}`;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sufia-online-page-"));
  let server = await startServer(path.join(dir, "server"), 0, origin);
  const url = `${origin}/?seed=11&online=${encodeURIComponent(`http://127.0.0.1:${server.port}`)}`;
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-default-apps"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, defaultViewport: screen });
  const context = await browser.createBrowserContext();
  try {
    let page = await open(context, url);
    await playStage(page, false);
    const sent = await waitRow(page, "time", "verified", 240000);
    check(sent && sent.status === "verified" && sent.rank === 1,
      `the page's time stage is posted, re-run and ranked (${JSON.stringify(sent)})`);

    await stopServer(server);
    await page.close();
    page = await open(context, url);
    await playStage(page, true);
    const waiting = await waitRow(page, "daily-", "waiting", 20000);
    await sleep(3000);
    const line = (await page.evaluate(() => sufia.online)).split("\n")[0];
    check(waiting && waiting.status === "waiting" && /Offline.*1 result waiting/.test(line),
      `with the server stopped the daily result waits and the page says so ("${line}")`);
    await sleep(1000);  // its row reaches the browser's storage
    await page.close();

    server = await startServer(path.join(dir, "server"), server.port, origin);
    page = await open(context, url);
    const daily = await waitRow(page, "daily-", "verified", 240000);
    check(daily && daily.status === "verified" && daily.rank === 1,
      `after the page and the server came back the daily result is sent and ranked (${JSON.stringify(daily)})`);
    check((await page.evaluate(() => sufia.online)).split("\n")[0] === "", "nothing is left waiting");
  } finally {
    await browser.close();
    await stopServer(server).catch(() => {});
    pageServer.close();
    // A run that failed keeps the server's database and log for a look.
    if (failures.length) console.log(`     the server's folder is kept in ${dir}`);
    else fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().then(() => {
  if (failures.length) { console.log(`${failures.length} check(s) failed`); process.exit(1); }
  console.log("all online page checks passed");
}, (e) => { console.error(e); process.exit(1); });
