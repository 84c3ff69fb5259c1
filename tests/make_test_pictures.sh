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
# One picture of 40 colours in three files that each hold it with a colour
# table of its own: a palette PNG, a GIF and an 8-bit BMP.
convert colour.png -colors 40 -strip PNG8:eight.png
convert eight.png eight.gif
convert eight.png -type Palette BMP3:eight.bmp
# A palette PNG and a GIF with a transparent corner.
convert colour.png -colors 16 -alpha set -region 8x5+0+0 -alpha transparent +region \
  -strip PNG8:clear.png
convert clear.png clear.gif
for name in colour.png interlaced.png alpha.png palette.png grey.png colour.jpg grey.jpg \
  colour.gif interlaced.gif eight.png eight.gif clear.png clear.gif; do
  convert "$name" -alpha off -type TrueColor "BMP3:$name.bmp"
done
