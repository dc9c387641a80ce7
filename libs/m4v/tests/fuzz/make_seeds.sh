#!/bin/sh
# Seed streams of the MPEG-4 decoder fuzz target, made at test time: 96x64
# pictures, one with each quantiser, 4MV and AC prediction, video packets.
set -e
out=$1
mkdir -p "$out"
enc() {
  name=$1
  shift
  ffmpeg -v error -y -f lavfi -i testsrc2=size=96x64:rate=25 -frames:v 4 -c:v mpeg4 -bf 0 -g 3 "$@" -f m4v "$out/$name"
}
enc h263.m4v -threads 1 -qscale:v 5
enc mpeg_quant.m4v -threads 1 -qscale:v 3 -mpeg_quant 1 -flags +mv4+aic
enc packets.m4v -threads 4 -qscale:v 8 -flags +mv4

# Seeds of the still-frame target: a 6-byte head (kind, width and height
# little-endian, flags) before one 48 x 32 frame of each kind.
still() {
  printf "$1\\060\\000\\040\\000\\000" >"$out/$2"
  cat "$3" >>"$out/$2"
}
ffmpeg -v error -y -f lavfi -i testsrc2=size=48x32:rate=1 -frames:v 1 -c:v mjpeg -f image2 "$out/frame.jpg"
ffmpeg -v error -y -f lavfi -i testsrc2=size=48x32:rate=1 -frames:v 1 -c:v png -f image2 "$out/frame.png"
# RLE8: a run per row of palette entries 0-31, each row ended by (0, 0).
i=0
: >"$out/frame.rle"
while [ $i -lt 32 ]; do
  printf "\\060\\$(printf %o $((i * 8)))\\000\\000" >>"$out/frame.rle"
  i=$((i + 1))
done
still '\000' still_mjpg.seed "$out/frame.jpg"
still '\001' still_png.seed "$out/frame.png"
still '\002' still_rle8.seed "$out/frame.rle"
