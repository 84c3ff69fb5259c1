#!/usr/bin/env bash
# Makes the picture files the decoding tests read into the folder $1, each
# with a 24-bit BMP of its pixels as ImageMagick decodes them (NAME.bmp).
set -euo pipefail
out=$1
mkdir -p "$out"
cd "$out"
convert -size 37x23 xc: -sparse-color bilinear '0,0 red 36,0 yellow 0,22 blue 36,22 white' \
  -strip PNG24:colour.png
convert colour.png -interlace PNG -strip PNG24:interlaced.png
convert colour.png -alpha set -channel A -fx '0.5+0.5*i/w' +channel -strip PNG32:alpha.png
convert colour.png -colors 16 -strip PNG8:palette.png
convert colour.png -colorspace Gray -depth 8 -strip -define png:color-type=0 grey.png
convert colour.png -quality 92 -strip colour.jpg
convert grey.png -quality 92 -strip grey.jpg
convert colour.png -colors 32 colour.gif
convert colour.png -colors 32 -interlace GIF interlaced.gif
for name in colour.png interlaced.png alpha.png palette.png grey.png colour.jpg grey.jpg \
  colour.gif interlaced.gif; do
  convert "$name" -alpha off -type TrueColor "BMP3:$name.bmp"
done
