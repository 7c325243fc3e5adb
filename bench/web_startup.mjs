// The browser page's start-up: milliseconds from the page's navigation start to the title
// scene running (measured inside the page with performance.now() at the first
// look, every 10 ms or so, where the page's `sufia` object reports the title), over several cold loads with a
// fresh browser profile each, and the download size of the page's files.
//
//   node bench/web_startup.mjs [PAGE_DIR] [RUNS]     (default build/web/page, 5)
//
// Uses the browser test's npm client (run scripts/web-test.sh once to install it).

import { createRequire } from "node:module";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(path.join(root, "web/test/package.json"));
const puppeteer = require("puppeteer-core");
const pageDir = path.resolve(process.argv[2] ?? path.join(root, "build/web/page"));
const runs = Number(process.argv[3] ?? 5);

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm" };
const server = http.createServer((req, res) => {
  const name = new URL(req.url, "http://x").pathname;
  const file = path.join(pageDir, name === "/" ? "index.html" : name);
  if (!file.startsWith(pageDir + path.sep) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
  res.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
  fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const url = `http://127.0.0.1:${server.address().port}/`;

let total = 0, totalGz = 0;
for (const f of fs.readdirSync(pageDir)) {
  if (/\.(gz|br)$/.test(f)) continue;  // the build's compressed copies
  const bytes = fs.readFileSync(path.join(pageDir, f));
  const gz = zlib.gzipSync(bytes, { level: 9 }).length;
  total += bytes.length; totalGz += gz;
  console.log(`${f.padEnd(12)} ${String(bytes.length).padStart(9)} bytes, gzip -9 ${gz}`);
}
console.log(`${"all".padEnd(12)} ${String(total).padStart(9)} bytes, gzip -9 ${totalGz}`);

const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const times = [];
for (let i = 0; i < runs; ++i) {
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args,
    defaultViewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true } });
  const page = await browser.newPage();
  page.on("console", (m) => { if (m.type() === "error" || m.type() === "warning") console.log(`  [page] ${m.text()}`); });
  await page.goto(url, { waitUntil: "load" });
  let ms = null;
  for (const end = Date.now() + 60000; ms === null && Date.now() < end;) {
    ms = await page.evaluate(() => (window.sufia && sufia.ready && sufia.scene === "Top" ? performance.now() : null));
    if (ms === null) await new Promise((ok) => setTimeout(ok, 10));
  }
  if (ms === null) throw new Error("the title did not start within 60 s");
  times.push(ms);
  await browser.close();
}
times.sort((a, b) => a - b);
console.log(`start-up to the title over ${runs} cold loads: median ${times[times.length >> 1].toFixed(0)} ms, ` +
  `min ${times[0].toFixed(0)}, max ${times[times.length - 1].toFixed(0)}`);
server.close();
