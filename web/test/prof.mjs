import puppeteer from "puppeteer-core";
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
const dir = process.argv[2];
const server = http.createServer((q, s) => { const f = path.join(dir, q.url === "/" ? "index.html" : q.url.split("?")[0]); if (!fs.existsSync(f)) { s.writeHead(404); s.end(); return; } s.writeHead(200, {"Content-Type": f.endsWith(".wasm") ? "application/wasm" : f.endsWith(".js") ? "text/javascript" : "text/html"}); fs.createReadStream(f).pipe(s); });
await new Promise(ok => server.listen(0, "127.0.0.1", ok));
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args: ["--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"], defaultViewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true } });
const page = await browser.newPage();
await page.goto(url);
await page.waitForFunction(() => window.sufia && sufia.ready && sufia.scene === "Top", { timeout: 60000 });
const cdp = await page.createCDPSession();
const tapAt = async (cx, cy) => { const w = 390, h = Math.round(390 / 0.5625); const by = Math.floor((844 - h) / 2); await page.touchscreen.tap(cx * w / 720, 844 - 1 - (by + cy * h / 1280)); };
await tapAt(360, 620); await page.waitForFunction(() => sufia.scene === "TopMenu", { timeout: 30000 });
await new Promise(ok => setTimeout(ok, 1500));
await tapAt(360, 930); await page.waitForFunction(() => sufia.scene === "MedalGame", { timeout: 30000 });
await new Promise(ok => setTimeout(ok, 3000));
await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
await cdp.send("Profiler.enable"); await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
await cdp.send("Profiler.start");
await new Promise(ok => setTimeout(ok, 6000));
const { profile } = await cdp.send("Profiler.stop");
const self = new Map(); const byId = new Map(profile.nodes.map(n => [n.id, n]));
const dt = profile.timeDeltas; let total = 0;
for (let i = 0; i < profile.samples.length; i++) { const n = byId.get(profile.samples[i]); const k = n.callFrame.functionName || "(" + n.callFrame.url.split("/").pop() + ")"; self.set(k, (self.get(k) ?? 0) + (dt[i] ?? 0)); total += dt[i] ?? 0; }
// inclusive for selected
const parent = new Map(); for (const n of profile.nodes) for (const c of n.children ?? []) parent.set(c, n.id);
const incl = new Map();
for (let i = 0; i < profile.samples.length; i++) { const seen = new Set(); let id = profile.samples[i]; while (id !== undefined) { const k = byId.get(id).callFrame.functionName; if (!seen.has(k)) { seen.add(k); incl.set(k, (incl.get(k) ?? 0) + (dt[i] ?? 0)); } id = parent.get(id); } }
console.log("total ms", total / 1000);
console.log([...self].sort((a, b) => b[1] - a[1]).slice(0, 30).map(([k, v]) => `${(v / total * 100).toFixed(1)}% ${k}`).join("\n"));
console.log("--- inclusive");
for (const k of [...incl.keys()].filter(k => /step_frame|WindowHost::frame|simulate|Renderer::draw|WorldPass|UiPass|UiPointer|ui_draw_list|collect_world|dWorld|Collide|prepare_new|refresh|SDL_GL_Swap|present|glDraw|_emscripten/.test(k)).sort((a,b)=>incl.get(b)-incl.get(a)).slice(0,30)) console.log(`${(incl.get(k) / total * 100).toFixed(1)}% ${k}`);
await browser.close(); server.close();
