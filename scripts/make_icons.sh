#!/usr/bin/env bash
# Renders packaging/zemtar.svg into the PNG sizes that the desktop's icon theme uses; the
# results are committed, so that a build needs no SVG renderer. Run again after changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --window librsvg2-bin
for size in 16 22 24 32 48 64 128 256; do
  out=packaging/icons/zemtar-$size.png
  rsvg-convert -w "$size" -h "$size" packaging/zemtar.svg -o "$out.tmp"
  mv "$out.tmp" "$out"
done
echo "make_icons: packaging/icons/zemtar-{16,22,24,32,48,64,128,256}.png"
