#!/usr/bin/env bash
# The browser test of the web build (make web-test): Debian's chromium as a
# phone against build-web/, then the download sizes. Without the web
# toolchain (scripts/bootstrap.sh --web) it is skipped with one line (in CI it fails).
set -euo pipefail
cd "$(dirname "$0")/../.."

# CI sets KEOBURST_WEB_TEST_REQUIRED=1: there a missing tool fails the run.
for tool in emcc chromium brotli node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "web-test: SKIPPED: $tool is not installed (scripts/bootstrap.sh --web installs the web toolchain)"
    [[ ${KEOBURST_WEB_TEST_REQUIRED:-0} == 1 ]] && exit 1
    exit 0
  fi
done
[[ -f build-web/keoburst.js ]] || { echo "web-test: build-web/ holds no web build: run make web" >&2; exit 1; }
# The page plays for the global board against the desktop build's server.
if [[ ! -x build/server/keoburst-server ]]; then
  cmake --preset default >/dev/null
  cmake --build build -j "$(nproc)" --target keoburst-server
fi

# puppeteer-core drives the installed chromium; it never downloads a browser.
if [[ ! -d web/test/node_modules/puppeteer-core ]]; then
  (cd web/test && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-package-lock --no-audit --no-fund --loglevel=error)
fi

out=build-web/phone-test
timeout 1200 node web/test/phone_test.js build-web "$out"

# What a phone downloads: the page, the script, the code and the packed data.
total_gz=0 total_br=0
for f in keoburst.html keoburst.js keoburst.wasm keoburst.data keoburst-later.js keoburst-later.data \
    keoburst-menu-music.js keoburst-menu-music.data keoburst-board-music.js keoburst-board-music.data; do
  raw=$(stat -c %s "build-web/$f")
  gz=$(gzip -9c "build-web/$f" | wc -c)
  br=$(brotli -c -q 11 "build-web/$f" | wc -c)
  total_gz=$((total_gz + gz)) total_br=$((total_br + br))
  printf 'web-test: %-14s %9d bytes, gzip %9d, brotli %9d\n' "$f" "$raw" "$gz" "$br"
done
awk -v gz="$total_gz" -v br="$total_br" \
  'BEGIN { printf "web-test: download %.2f MB with gzip, %.2f MB with brotli\n", gz / 1e6, br / 1e6 }'
