#!/usr/bin/env bash
# The browser build's test: installs the DevTools-protocol client from the lock file (no
# browser is downloaded: it drives Debian's Chromium), then plays the page in Chromium.
# The page's daily replay is checked by the desktop game's verifier: $SUFIA_DESKTOP, else the
# game of the newer of build/release and build/debug (built up to date first; a release build
# is made when there is neither).
#   scripts/web-test.sh [PAGE_DIR]   (default: build/web/page)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
page="$(realpath "${1:-$root/build/web/page}")"
if [ -z "${SUFIA_DESKTOP:-}" ]; then
  # The newest desktop build there is, brought up to date with the page's sources.
  build=""
  for b in "$root/build/release" "$root/build/debug"; do
    if [ -f "$b/build.ninja" ] && { [ -z "$build" ] || [ "$b/build.ninja" -nt "$build/build.ninja" ]; }; then build="$b"; fi
  done
  if [ -z "$build" ]; then
    echo "web-test: configuring the desktop game for its verifier (build/release)"
    (cd "$root" && cmake --preset release >/dev/null)
    build="$root/build/release"
  fi
  cmake --build "$build" --target sufia >/dev/null
  SUFIA_DESKTOP="$build/sufia"
fi
export SUFIA_DESKTOP
cd "$root/web/test"
if [ ! -d node_modules/puppeteer-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
fi
exec node browser_test.mjs "$page"
