// Players' names in the page, against a real sufia-server (no workers) that this test starts
// on a loopback port, with the page's origin allowed. In Debian's Chromium, as a phone: the
// first opening of the ranking asks for a name in a text box of the browser's own over the
// card's field (so a phone's keyboard shows), offering the default; the box sits on the field
// and stays inside the screen at 390 and 320 CSS px; what no name may hold is taken out as it
// is typed; Enter saves it on the server; a name another player holds is refused and the card
// stays open; Cancel closes it; and no request the page makes is logged as an error (a player
// not yet on a board is no 404).
//
//   node names_test.mjs PAGE_DIR   (SUFIA_SERVER: the server binary)

import { spawn } from "node:child_process";
import http from "node:http";
import os from "node:os";
import fs from "node:fs";
import path from "node:path";
import puppeteer from "puppeteer-core";
import { check, failures, servePage, sleep } from "./online_checks.mjs";

const pageDir = path.resolve(process.argv[2] ?? "../../build/web/page");
const chromium = process.env.SUFIA_CHROMIUM ?? "/usr/bin/chromium";
const serverBin = process.env.SUFIA_SERVER;

const phone = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const small = { ...phone, width: 320, height: 693 };
// A canvas point (720 x 1280, y up) on a screen where the canvas fills the width, centred.
function toPage(cx, cy, screen = phone) {
  const h = (screen.width * 1280) / 720, by = (screen.height - h) / 2;
  return { x: (cx * screen.width) / 720, y: screen.height - (by + (cy * h) / 1280) };
}
const kStart = [360, 620], kRanking = [360, 510], kName = [135, 198], kCancel = [215, 485];
const kField = { x: 90, y: 650, w: 540, h: 100 };

function startServer(dataDir, origin) {
  fs.mkdirSync(dataDir, { recursive: true });
  const child = spawn(serverBin, ["--listen", "127.0.0.1:0", "--data-dir", dataDir, "--workers", "0", "--cors-origin", origin],
    { stdio: ["ignore", "ignore", "pipe"] });
  return new Promise((ok, fail) => {
    let text = "";
    child.stderr.on("data", (d) => {
      text += d;
      const m = text.match(/"event":"listening".*?"port":([0-9]+)/);
      if (m && !child.listening) { child.listening = true; ok({ child, port: Number(m[1]), log: () => text }); }
    });
    child.on("exit", () => fail(new Error(`sufia-server ended: ${text}`)));
  });
}

function call(port, method, route, body, token) {
  return new Promise((ok, fail) => {
    const headers = { "Content-Type": "application/json" };
    if (token) headers.Authorization = `Bearer ${token}`;
    const req = http.request({ host: "127.0.0.1", port, method, path: route, headers }, (res) => {
      let text = "";
      res.on("data", (d) => (text += d));
      res.on("end", () => ok({ status: res.statusCode, body: text ? JSON.parse(text) : null }));
    });
    req.on("error", fail);
    req.end(body ? JSON.stringify(body) : undefined);
  });
}

const tap = (page, at, screen = phone) => page.touchscreen.tap(...Object.values(toPage(...at, screen)));
const field = (page) => page.$eval("#name-field", (b) => {
  const r = b.getBoundingClientRect();
  return { shown: getComputedStyle(b).display !== "none", value: b.value, x: r.x, y: r.y, w: r.width, h: r.height,
    font: parseFloat(getComputedStyle(b).fontSize), focused: document.activeElement === b };
});
async function until(page, fn, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) { if (await fn()) return true; await sleep(100); }
  return fn();
}

async function main() {
  if (!serverBin || !fs.existsSync(serverBin)) throw new Error(`no sufia-server at SUFIA_SERVER=${serverBin}`);
  const pageServer = await servePage(pageDir);
  const origin = `http://127.0.0.1:${pageServer.address().port}`;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "sufia-names-page-"));
  const server = await startServer(path.join(dir, "server"), origin);
  const url = `${origin}/?seed=11&online=${encodeURIComponent(`http://127.0.0.1:${server.port}`)}`;
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-default-apps"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, defaultViewport: phone });
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(url, { waitUntil: "load" });
    await page.waitForFunction(() => window.sufia && sufia.ready && sufia.scene === "Top", { timeout: 60000, polling: 100 });
    await sleep(1500);
    await tap(page, kStart);
    await page.waitForFunction(() => sufia.scene === "TopMenu", { timeout: 15000, polling: 100 });
    check(await until(page, () => page.evaluate(() => sufia.name.name !== ""), 15000), "the page signs up and has a name");
    const first = await page.evaluate(() => sufia.name);
    check(/^Player [0-9]+$/.test(first.name) && !first.chosen, `a new player's default name ("${first.name}")`);

    await sleep(1000);
    await tap(page, kRanking);
    check(await until(page, async () => (await field(page)).shown, 10000), "the first opening of the ranking asks for a name");
    let f = await field(page);
    check(f.value === first.name && f.focused, `the box offers the default, focused ("${f.value}")`);
    for (const screen of [phone, small]) {
      await page.setViewport(screen);
      await sleep(700);
      f = await field(page);
      const want = { x: (kField.x * screen.width) / 720, w: (kField.w * screen.width) / 720 };
      check(f.shown && Math.abs(f.x - want.x) < 2 && Math.abs(f.w - want.w) < 2 && f.x >= 0 && f.x + f.w <= screen.width &&
        f.y >= 0 && f.y + f.h <= screen.height && f.font >= 16,
        `at ${screen.width} wide the box lies on the card's field, inside the screen, its text ${f.font} px`);
    }
    await page.setViewport(phone);
    await sleep(500);

    await page.$eval("#name-field", (b) => b.select());
    await page.keyboard.type("<Mia> Page!");
    check(await until(page, async () => (await field(page)).value === "Mia Page", 3000),
      `what no name holds is taken out as it is typed ("${(await field(page)).value}")`);
    await page.keyboard.press("Enter");
    check(await until(page, async () => !(await field(page)).shown, 10000), "Enter saves and closes the card");
    const named = await page.evaluate(() => sufia.name);
    check(named.name === "Mia Page" && named.chosen, `the server took the name ("${named.name}")`);

    // Another player holds a name; the page tries to take it.
    const other = await call(server.port, "POST", "/v1/players", {});
    const taken = await call(server.port, "POST", "/v1/players/me/name", { name: "Taken Name" }, other.body.token);
    check(taken.status === 200, "another player takes a name");
    await tap(page, kName);
    check(await until(page, async () => (await field(page)).shown, 5000), "the ranking's Name button opens the card");
    check((await field(page)).value === "Mia Page", "on the current name");
    await page.$eval("#name-field", (b) => b.select());
    await page.keyboard.type("taken NAME");
    await sleep(300);
    await page.keyboard.press("Enter");
    await sleep(2000);
    f = await field(page);
    check(f.shown && (await page.evaluate(() => sufia.name.name)) === "Mia Page",
      "a name another player holds is refused: the card stays open and the name is kept");
    await sleep(400);
    await tap(page, kCancel);
    check(await until(page, async () => !(await field(page)).shown, 5000), "Cancel closes the card");
    check((await page.evaluate(() => sufia.name.name)) === "Mia Page", "and keeps the name");

    const notFound = errors.filter((e) => /404/.test(e));
    check(notFound.length === 0, `no request answered 404 (${notFound.join("; ")})`);
    const requests = server.log().split("\n").filter((l) => l.includes('"event":"request"') && l.includes('"status":404'));
    check(requests.length === 0, `the server logged no 404 (${requests.length})`);
  } finally {
    await browser.close();
    server.child.kill("SIGTERM");
    pageServer.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().then(() => {
  if (failures.length) { console.log(`${failures.length} check(s) failed`); process.exit(1); }
  console.log("all name page checks passed");
}, (e) => { console.error(e); process.exit(1); });
