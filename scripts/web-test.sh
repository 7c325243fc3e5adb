#!/usr/bin/env bash
# The browser build's test: installs the DevTools-protocol client from the lock file (no
# browser is downloaded: it drives Debian's Chromium), then plays the page in Chromium.
#   scripts/web-test.sh [PAGE_DIR] [--time-stage] [--shots DIR]   (default: build/web/page)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
page="$(realpath "${1:-$root/build/web/page}")"
shift || true
cd "$root/web/test"
if [ ! -d node_modules/puppeteer-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
fi
exec node browser_test.mjs "$page" "$@"
