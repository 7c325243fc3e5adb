// The page's last build step (node finish_page.mjs PAGE_DIR WEB_SOURCE_DIR): copies the
// page's own files beside the game's, writes the service worker with this version's hash
// and its files' own hashes, and lays a gzip (-9) and a brotli (quality 11, when this node has it) copy
// beside every file that compresses, for static hosts and serve.mjs to send as they are.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const [pageDir, webDir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!pageDir || !webDir) {
  console.error("usage: node finish_page.mjs PAGE_DIR WEB_SOURCE_DIR");
  process.exit(2);
}
for (const f of ["phone.js", "manifest.webmanifest"]) fs.copyFileSync(path.join(webDir, f), path.join(pageDir, f));

// Every file the page needs, the service worker itself aside.
const files = ["index.html", "index.js", "index.wasm", "phone.js", "manifest.webmanifest",
  "icon-192.png", "icon-512.png", "icon-maskable-512.png"];
const hash = crypto.createHash("sha256");
const digests = {};
for (const f of files) {
  const p = path.join(pageDir, f);
  if (!fs.existsSync(p)) { console.error(`finish_page: ${p} is missing`); process.exit(1); }
  const body = fs.readFileSync(p);
  hash.update(f).update("\0").update(body);
  digests[f] = crypto.createHash("sha256").update(body).digest("hex");
}
const version = hash.digest("hex").slice(0, 16);
const sw = fs.readFileSync(path.join(webDir, "sw.js"), "utf8")
  .replace("@VERSION@", version).replace("@FILES@", JSON.stringify(digests));
fs.writeFileSync(path.join(pageDir, "sw.js"), sw);

const brotli = typeof zlib.brotliCompressSync === "function";
let plain = 0, gz = 0, br = 0;
for (const f of [...files, "sw.js"]) {
  if (f.endsWith(".png")) continue;  // already compressed
  const p = path.join(pageDir, f);
  const body = fs.readFileSync(p);
  plain += body.length;
  const g = zlib.gzipSync(body, { level: 9 });
  fs.writeFileSync(p + ".gz", g);
  gz += g.length;
  if (brotli) {
    const b = zlib.brotliCompressSync(body, { params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: body.length } });
    fs.writeFileSync(p + ".br", b);
    br += b.length;
  } else {
    fs.rmSync(p + ".br", { force: true });
  }
}
console.log(`page ${version}: ${plain} bytes, gzip ${gz}` + (brotli ? `, brotli ${br}` : " (no brotli in this node)"));
