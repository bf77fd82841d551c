#!/usr/bin/env bash
# Regenerates the program's icon files from resources/logo.svg:
#   resources/logo.png            256 x 256, beside the program at run time
#   resources/logo.ico            16 to 256 pixels, for Windows
#   resources/hicolor/<n>x<n>/tessoran.png   the desktop menu icons
# Needs rsvg-convert and icotool (Debian: apt-get install librsvg2-bin icoutils).
set -euo pipefail
res="$(cd "$(dirname "${BASH_SOURCE[0]}")/../resources" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

sizes=(16 24 32 48 64 128 256)
for n in "${sizes[@]}"; do
    rsvg-convert --width "$n" --height "$n" "$res/logo.svg" --output "$tmp/logo-$n.png"
done

cp "$tmp/logo-256.png" "$res/logo.png"
# The 256-pixel image is stored as PNG inside the .ico, the smaller ones as bitmaps.
icotool --create --output "$res/logo.ico" \
    "$tmp/logo-16.png" "$tmp/logo-24.png" "$tmp/logo-32.png" "$tmp/logo-48.png" \
    "$tmp/logo-64.png" "$tmp/logo-128.png" --raw="$tmp/logo-256.png"

for n in 16 32 48 64 128 256; do
    mkdir -p "$res/hicolor/${n}x${n}"
    cp "$tmp/logo-$n.png" "$res/hicolor/${n}x${n}/tessoran.png"
done
echo "Icons written to $res"
