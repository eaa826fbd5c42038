#!/usr/bin/env bash
# The web app's icons from the game's icon (packaging/keoburst.svg), drawn by
# the native build's keoburst-iconrender: icon-192.png and icon-512.png for
# the manifest (the sizes phones ask for), icon-180.png for the home screens
# that read apple-touch-icon, and favicon.ico (one 32x32 PNG inside).
#   scripts/web-icons.sh ICONRENDER OUT_DIR
set -euo pipefail
render=$1 out=$2
svg=$(cd "$(dirname "$0")/.." && pwd)/packaging/keoburst.svg
mkdir -p "$out"
for size in 32 180 192 512; do
  "$render" "$svg" "$out/icon-$size.png" "$size"
done
# An ICO file: its header (reserved 0, type 1 = icon, one image), one
# directory entry (32x32, no palette, 1 plane, 32 bits, the PNG's byte count
# and its offset 22, all little-endian), then the PNG itself.
le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))\\x$(printf %02x $(($1 >> 24 & 255)))"; }
png="$out/icon-32.png"
{
  printf '\x00\x00\x01\x00\x01\x00'
  printf '\x20\x20\x00\x00\x01\x00\x20\x00'
  le32 "$(stat -c %s "$png")"
  le32 22
  cat "$png"
} > "$out/favicon.ico"
rm "$png"
