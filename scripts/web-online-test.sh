#!/usr/bin/env bash
# The page online: players' names (names_test.mjs), then the page played in Chromium against a
# real sufia-server each test starts.
# The server is $SUFIA_SERVER, else the one of the newer of build/release and build/debug
# (built up to date first; a release build is made when there is neither).
#   scripts/web-online-test.sh [PAGE_DIR]   (default: build/web/page)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
page="$(realpath "${1:-$root/build/web/page}")"
if [ -z "${SUFIA_SERVER:-}" ]; then
  build=""
  for b in "$root/build/release" "$root/build/debug"; do
    if [ -f "$b/build.ninja" ] && { [ -z "$build" ] || [ "$b/build.ninja" -nt "$build/build.ninja" ]; }; then build="$b"; fi
  done
  if [ -z "$build" ]; then
    echo "web-online-test: configuring the desktop build for its server (build/release)"
    (cd "$root" && cmake --preset release >/dev/null)
    build="$root/build/release"
  fi
  cmake --build "$build" --target sufia-server >/dev/null
  SUFIA_SERVER="$build/sufia-server"
fi
export SUFIA_SERVER
cd "$root/web/test"
if [ ! -d node_modules/puppeteer-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
fi
node names_test.mjs "$page"
exec node online_test.mjs "$page"
