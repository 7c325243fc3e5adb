// Serves the page folder as a static host would, sending the pre-compressed copy of a file
// (.br, else .gz, as the build lays them beside it) to a browser that accepts it.
//   node web/serve.mjs [PAGE_DIR] [PORT] [HOST]   (default build/web/page, 8000, 127.0.0.1)
// Also imported by the browser test (serve, with a port of 0 for any free one).
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8", ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json", ".png": "image/png", ".json": "application/json",
};

export function serve(dir, { port = 0, host = "127.0.0.1", log = false } = {}) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let name;
    try { name = decodeURIComponent(new URL(req.url, "http://x").pathname); } catch { name = "\0"; }
    const file = path.join(root, name.endsWith("/") ? name + "index.html" : name);
    if ((req.method !== "GET" && req.method !== "HEAD") || !file.startsWith(root + path.sep) ||
        !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const accepts = String(req.headers["accept-encoding"] ?? "");
    let body = file, encoding = null;
    if (/\bbr\b/.test(accepts) && fs.existsSync(file + ".br")) { body = file + ".br"; encoding = "br"; }
    else if (/\bgzip\b/.test(accepts) && fs.existsSync(file + ".gz")) { body = file + ".gz"; encoding = "gzip"; }
    const stat = fs.statSync(body);
    // The copy sent, by its size and time: a browser asking again with it gets "not modified".
    const etag = `"${encoding ?? "plain"}-${stat.size.toString(36)}-${Math.floor(stat.mtimeMs).toString(36)}"`;
    const headers = {
      "Content-Type": types[path.extname(file)] ?? "application/octet-stream",
      // Always asked again, so a new build is seen at once (the service worker keeps copies).
      "Cache-Control": "no-cache",
      "ETag": etag,
      "Vary": "Accept-Encoding",
    };
    if (encoding) headers["Content-Encoding"] = encoding;
    if (log) console.log(`${req.method} ${name} ${encoding ?? "plain"}`);
    const known = String(req.headers["if-none-match"] ?? "").split(",").map((t) => t.trim().replace(/^W\//, ""));
    if (known.includes(etag)) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    headers["Content-Length"] = stat.size;
    res.writeHead(200, headers);
    if (req.method === "HEAD") { res.end(); return; }
    server.bytesSent += stat.size;
    fs.createReadStream(body).pipe(res);
  });
  server.bytesSent = 0;  // the bodies sent so far (tests measure a visit's download with it)
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => ok(server));
  });
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const dir = process.argv[2] ?? path.join(here, "..", "build", "web", "page");
  const port = Number(process.argv[3] ?? 8000), host = process.argv[4] ?? "127.0.0.1";
  if (!fs.existsSync(path.join(dir, "index.html"))) {
    console.error(`serve: no page in ${dir}; build it with cmake --workflow --preset web`);
    process.exit(1);
  }
  serve(dir, { port, host }).then((s) => console.log(`sufia at http://${host}:${s.address().port}/ (Ctrl+C stops)`),
    (e) => { console.error(`serve: ${e.message}`); process.exit(1); });
}
