#!/usr/bin/env bash
# Redraws the PNG icons from icons/washer.svg (rsvg-convert, Debian's librsvg2-bin).
# The PNGs are committed, so building needs neither this script nor the tool.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert -w "$size" -h "$size" washer.svg -o "${size}x${size}/washer.png"
done
