#!/bin/sh
# Seeds for the AC-3 frame fuzzer: single frames of streams ffmpeg encodes
# (stereo with coupling, 5.1 with LFE, 3/2 at 32 kHz).
set -e
out=$1
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
seed() {  # name layout rate kbps frame-bytes
  ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi \
    -i "aevalsrc=exprs=0.5*sin(2*PI*440*t)+0.1*random(0):s=$3:d=0.3:c=$2" -c:a ac3 -b:a "$4k" -f ac3 "$tmp/$1.ac3"
  dd if="$tmp/$1.ac3" of="$out/$1.seed" bs="$5" skip=2 count=1 2>/dev/null
}
seed stereo stereo 48000 96 384
seed surround 5.1 48000 384 1536
seed five 5.0 32000 192 1152
