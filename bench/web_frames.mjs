// The page's frame rate and game clock in the medal stage, by screen density and CPU
// slowdown (Chromium's Emulation.setCPUThrottlingRate: 4 stands for a mid-range phone), on a
// 390 x 844 phone screen with touch, WebGL2 on SwiftShader (drawing on the CPU).
// "adaptive" is the page as shipped (density capped at 2, lowered while frames run under
// 40 a second); "fixed N" pins the drawing density (?density=N) to show what each costs.
//
//   node bench/web_frames.mjs [PAGE_DIR] [SECONDS]     (default build/web/page, 15)
//
// Prints one row per case: frames a second (over the last SECONDS of 5 + SECONDS in the
// stage), the game clock's seconds per wall second, the density drawn at the end.
// Uses the browser test's npm client (run scripts/web-test.sh once to install it).

import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serve } from "../web/serve.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(path.join(root, "web/test/package.json"));
const puppeteer = require("puppeteer-core");
const pageDir = path.resolve(process.argv[2] ?? path.join(root, "build/web/page"));
const seconds = Number(process.argv[3] ?? 15);
const server = await serve(pageDir);
const url = `http://127.0.0.1:${server.address().port}/`;
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function run(deviceDensity, throttle, fixed) {
  const args = ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--no-first-run"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: process.env.SUFIA_CHROMIUM ?? "/usr/bin/chromium", headless: true, args,
    defaultViewport: { width: 390, height: 844, deviceScaleFactor: deviceDensity, isMobile: true, hasTouch: true } });
  try {
    const page = await browser.newPage();
    await page.goto(url + (fixed ? `?density=${fixed}` : ""), { waitUntil: "load" });
    await page.waitForFunction(() => window.sufia && sufia.ready && sufia.scene === "Top", { timeout: 60000 });
    const tap = async (name) => {
      const t = (await page.evaluate(() => sufia.ui())).targets.find((x) => x.name === name);
      await page.touchscreen.tap(t.x + t.w / 2, t.y + t.h / 2);
    };
    await sleep(1000);
    await tap("Start");
    await page.waitForFunction(() => sufia.scene === "TopMenu", { timeout: 30000 });
    await sleep(1000);
    await tap("MedalGame");
    await page.waitForFunction(() => sufia.scene === "MedalGame", { timeout: 30000 });
    const cdp = await page.createCDPSession();
    if (throttle > 1) await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
    await sleep(5000);
    return await page.evaluate((ms) => new Promise((ok) => {
      let frames = 0;
      const t0 = performance.now(), g0 = sufia.seconds;
      const tick = () => {
        frames++;
        const t = performance.now() - t0;
        if (t < ms) requestAnimationFrame(tick);
        else ok({ fps: (frames * 1000) / t, clock: (sufia.seconds - g0) / (t / 1000), density: sufiaPage.density });
      };
      requestAnimationFrame(tick);
    }), seconds * 1000);
  } finally {
    await browser.close();
  }
}

console.log("| device density | CPU slowdown | drawing | frames/s | game s per wall s | density drawn |");
console.log("|---|---|---|---|---|---|");
// The page as shipped at density 1 and 3, and density 3 pinned at 3 (uncapped) and at 1.
const cases = [[1, null], [3, null], [3, 3], [3, 1]];
for (const throttle of [1, 4]) {
  for (const [device, fixed] of cases) {
    const r = await run(device, throttle, fixed);
    console.log(`| ${device} | ${throttle}x | ${fixed ? `fixed ${fixed}` : "adaptive"} | ${r.fps.toFixed(1)} | ${r.clock.toFixed(3)} | ${r.density.toFixed(2)} |`);
  }
}
server.close();
