#!/bin/bash
# Renders the program's icon (the mark of our logo) at the hicolor sizes; the
# same drawing as orlavi.svg, in ImageMagick's primitives, supersampled 4x.
set -euo pipefail
cd "$(dirname "$0")"
for s in 16 24 32 48 64 128 256 512; do
  k=$(echo "scale=6; $s * 4 / 256" | bc)
  f() { echo "scale=2; $1 * $k" | bc; }
  big=$((s * 4))
  convert -size ${big}x${big} xc:none \
    -fill '#1D47B0' -draw "roundrectangle 0,0 $((big - 1)),$((big - 1)) $(f 52),$(f 52)" \
    -fill none -stroke '#FFFFFF' -strokewidth "$(f 34)" -draw "circle $(f 128),$(f 128) $(f 200),$(f 128)" \
    -stroke none -fill '#E3121B' -draw "circle $(f 191),$(f 64) $(f 219),$(f 64)" \
    -resize ${s}x${s} "orlavi-$s.png"
done
